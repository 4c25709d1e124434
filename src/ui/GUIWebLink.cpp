// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUIWebLink.h"

#include "PanelLayout.h"
#include "platform/DesktopServices.h"

// Tries the default browser first and falls back to showing the same address as text that can be
// copied. GUIPushButton calls clicked() for each press, so every press tries the browser afresh.
GUIWebLink::GUIWebLink()
    : GUIPushButton (PanelButton::Kind::webLink, "Check update", "Opens the product page in the web browser",
                     PanelLayout::FocusOrder::webLinkButton)
{
}

void GUIWebLink::clicked()
{
    auto& desktop = DesktopServices::current();
    // A true result ends the click here, so the message shows only after a failed launch.
    if (desktop.launchInDefaultBrowser (juce::URL (ZELPHORAN_PRODUCT_URL)))
        return;

    // Nothing here opens web pages: the address, for a browser elsewhere.
    desktop.showCopyableText (
        MessageIcon::info, "Check update",
        "No web browser could be opened on this computer. The product page, with the latest "
        "firmware, is at this address:",
        ZELPHORAN_PRODUCT_URL);
}
