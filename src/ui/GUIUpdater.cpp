// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUIUpdater.h"

#include "PanelLayout.h"

// Builds a titled button whose click only broadcasts a request and updates nothing itself.
GUIUpdater::GUIUpdater()
    : GUIPushButton (PanelButton::Kind::pushButton, "Update firmware", {}, PanelLayout::FocusOrder::updateButton)
{
}

void GUIUpdater::clicked()
{
    sendActionMessage ("FIRM ");
}
