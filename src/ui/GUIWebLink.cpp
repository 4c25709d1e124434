// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUIWebLink.h"

#include "PanelLayout.h"
#include "platform/DesktopServices.h"

// Builds the link button; each click makes a URL from ZELPHORAN_PRODUCT_URL and hands it to the
// DesktopServices current at that moment.
GUIWebLink::GUIWebLink()
    : GUIPushButton (PanelButton::Kind::webLink, "Check update", "Opens the product page in the web browser",
                     PanelLayout::FocusOrder::webLinkButton)
{
}

void GUIWebLink::clicked()
{
    DesktopServices::current().launchInDefaultBrowser (juce::URL (ZELPHORAN_PRODUCT_URL));
}
