// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUIUpdater.h"

#include "PanelLayout.h"
#include "protocol/ActionCode.h"

// A click only posts the action code: ActionBroadcaster delivers it later from the message loop,
// so clicked() has returned before a listener acts.
GUIUpdater::GUIUpdater()
    : GUIPushButton (PanelButton::Kind::pushButton, "Update firmware",
                     "Updates the Zelphoran's firmware from the firmware file; its settings are saved first "
                     "and put back",
                     PanelLayout::FocusOrder::updateButton)
{
}

void GUIUpdater::clicked()
{
    sendActionMessage (ActionCode::firmwareUpdate);
}
