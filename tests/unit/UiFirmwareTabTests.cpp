// SPDX-License-Identifier: GPL-3.0-or-later
// The firmware tab: version text, the update button's message, the web link.

#include "UiTestSupport.h"

#include "ZelphoranArt.h"
#include "ScriptedDesktopServices.h"
#include "ui/GUIFirmwareTab.h"
#include "ui/GUIUpdater.h"
#include "ui/GUIWebLink.h"

#include <gtest/gtest.h>

namespace
{
// Works the firmware tab through its child controls and watches the results from outside: the text
// of the version label, the action messages a collector receives, and the pages and boxes the
// scripted desktop records. Controls are looked up by type or by exact bounds, so a label that
// moves in the layout is no longer found here. Messages are waited for before they are drained,
// while the web link must leave the collector empty.
juce::Label* versionLabel (GUIFirmwareTab& tab)
{
    return UiTest::find<juce::Label> (tab, { 260, 238, 60, 26 });
}

TEST (UiFirmwareTab, VersionReadsUnknownUntilSetThenTheFourNumbers)
{
    GUIFirmwareTab tab;
    auto* label = versionLabel (tab);
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "Unknown");
    EXPECT_EQ (UiTest::find<juce::Label> (tab, { 122, 238, 128, 24 })->getText(), "Firmware Version:");

    // 255 shows that the bytes are taken as unsigned, and 10 and 7 that they are printed as
    // numbers and not as characters. Four zeros are a version like any other and do not read
    // Unknown.
    const struct { unsigned char a, b, c, d; const char* text; } cases[] = {
        { 1, 0, 2, 1, "1.0.2.1" },
        { 255, 0, 10, 7, "255.0.10.7" },
        { 0, 0, 0, 0, "0.0.0.0" },
    };

    for (const auto& k : cases)
    {
        tab.SetFirmwareVersion (k.a, k.b, k.c, k.d);
        EXPECT_EQ (label->getText(), k.text);
    }
}

TEST (UiFirmwareTab, UpdateButtonSendsExactlyFirm)
{
    GUIFirmwareTab tab;
    UiActionCollector collector;
    tab.registerListener (&collector);
    // The collector is attached in two ways, yet one click must still bring it one message.
    tab.addActionListener (&collector);

    UiTest::click (*UiTest::onlyButton (*UiTest::find<GUIUpdater> (tab)));
    ASSERT_TRUE (collector.waitFor (1));
    EXPECT_EQ (collector.drain(), juce::StringArray ("FIRM "));
}

TEST (UiFirmwareTab, WebLinkOpensTheProductPageAndSendsNothing)
{
    // Declared before the tab, so it is in place for the tab's whole life and is destroyed after
    // it.
    ScriptedDesktopServices desktop;
    GUIFirmwareTab tab;
    UiActionCollector collector;
    tab.registerListener (&collector);
    auto* webLink = UiTest::find<GUIWebLink> (tab);
    // Listening to the link itself also catches a message that the tab would not pass on.
    webLink->addActionListener (&collector);

    UiTest::click (*UiTest::onlyButton (*webLink));

    EXPECT_EQ (desktop.launchedUrls, juce::StringArray (ZELPHORAN_PRODUCT_URL));
    EXPECT_TRUE (desktop.boxes.empty());
    EXPECT_TRUE (collector.drain().isEmpty());

    // No browser on this computer: a box with the address, to select and copy.
    desktop.browserOpens = false;
    UiTest::click (*UiTest::onlyButton (*webLink));
    // Has to hold before the first box is read below.
    ASSERT_EQ (desktop.titles(), juce::StringArray ("Check update"));
    EXPECT_EQ (desktop.boxes[0].text, ZELPHORAN_PRODUCT_URL);
    EXPECT_EQ (desktop.boxes[0].icon, MessageIcon::info);
    EXPECT_TRUE (desktop.boxes[0].message.startsWith ("No web browser could be opened"))
        << desktop.boxes[0].message;
    EXPECT_TRUE (collector.drain().isEmpty());
}

TEST (UiFirmwareTab, PushButtonsShowRestingHoverAndPressedFaces)
{
    GUIFirmwareTab tab;
    // The picture names run opposite to the states: the resting face is the one named down, and
    // the pressed face the one named up.
    const auto resting = UiTest::decode (ZelphoranArt::pushButton_down_png, ZelphoranArt::pushButton_down_pngSize);
    const auto hover = UiTest::decode (ZelphoranArt::pushButton_over_png, ZelphoranArt::pushButton_over_pngSize);
    const auto pressed = UiTest::decode (ZelphoranArt::pushButton_up_png, ZelphoranArt::pushButton_up_pngSize);

    // The casts give the list a single element type.
    for (auto* owner : { (juce::Component*) UiTest::find<GUIUpdater> (tab), (juce::Component*) UiTest::find<GUIWebLink> (tab) })
    {
        auto* button = UiTest::onlyButton (*owner);
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (0, 0, 70, 55));
        EXPECT_TRUE (UiTest::samePixels (button->getNormalImage(), resting));
        EXPECT_TRUE (UiTest::samePixels (button->getOverImage(), hover));
        EXPECT_TRUE (UiTest::samePixels (button->getDownImage(), pressed));
    }

    EXPECT_EQ (UiTest::find<GUIUpdater> (tab)->getBounds(), juce::Rectangle<int> (581, 228, 70, 55));
    EXPECT_EQ (UiTest::find<GUIWebLink> (tab)->getBounds(), juce::Rectangle<int> (421, 228, 70, 55));
}
} // namespace
