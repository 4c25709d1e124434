// SPDX-License-Identifier: GPL-3.0-or-later
// The main window drawn for a display scaled by 2: a screenshot of each tab for people
// to look at, beside the ones at scale 1, and the pictures in it taken from the twins.

#include "UiTestSupport.h"

#include "ZelphoranArt.h"
#include "ui/GUIEditorWindow.h"
#include "ui/MainAppWindow.h"
#include "ui/PanelLayout.h"
#include "ui/TabbedComponentWarp.h"

#include <gtest/gtest.h>

namespace
{
// Renders the main window at twice its size, writes one PNG for each of its two tabs, and compares
// parts of the picture with the embedded double-size images. The window's state is set first,
// because the expected lever picture has to match it. Layout boxes are in unscaled units and are
// doubled before use.
juce::Image picture (const juce::String& file)
{
    return UiTest::embeddedPicture (file);
}

TEST (UiHighDensityWindow, LeavesAScreenshotOfEachTabAtScaleTwo)
{
    const juce::File folder (ZELPHORAN_TEST_OUTPUT_DIR);
    ASSERT_TRUE (folder.createDirectory());

    MainAppWindow window;
    auto* editor = &window.getEditor();
    auto* tabs = UiTest::find<TabbedComponentWarp> (*editor);
    ASSERT_NE (tabs, nullptr);

    window.SetFirmwareVersion (1, 0, 2, 1);
    window.setConnectedState (true);
    window.setAudioGateThreshold (1);
    window.setLegatoState (1);
    // Value 1 is the middle position, which the expected centre picture of the velocity lever
    // relies on.
    window.setVelocityCurbNum (1);
    window.setAftertouchCurbNum (2);
    window.setChannelIn (16);

    const struct
    {
        const char* file;
        const char* background;
        PanelLayout::Box lever; // a lever or button of the tab, in the tab
        const char* leverPicture;
    } shots[] = {
        {"ui-configuration-tab@2x.png", "mainPanel_backGround@2x.jpg", PanelLayout::velocity,
         "toggleSwith3_center@2x.png"},
        {"ui-firmware-update-tab@2x.png", "updatePanel_backGround@2x.jpg", PanelLayout::updateButton,
         "pushButton_down@2x.png"},
    };

    // The index picks both the tab and its table row, so the rows must stay in tab order.
    for (int index = 0; index < 2; ++index)
    {
        const auto& s = shots[index];
        tabs->setCurrentTabIndex (index);
        const auto shot = editor->createComponentSnapshot (editor->getLocalBounds(), true, 2.0f);
        ASSERT_EQ (shot.getWidth(), 2 * 793);
        ASSERT_EQ (shot.getHeight(), 2 * 433);

        const auto file = folder.getChildFile (s.file);
        // A FileOutputStream appends to an existing file, so an old picture has to go first.
        file.deleteFile();
        {
            // The block closes the stream before the file is read back.
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (shot, out));
        }
        EXPECT_EQ (juce::ImageFileFormat::loadFrom (file).getWidth(), 2 * 793) << file.getFullPathName();

        // The printed header and a control, pixel for pixel from the twins.
        const auto origin =
            editor->getLocalPoint (tabs->getTabContentComponent (index), juce::Point<int>()) * 2;
        const auto background = picture (s.background);
        // 1400 by 100 pixels of the doubled picture.
        const juce::Rectangle<int> header (0, 0, 2 * 700, 2 * 50);
        EXPECT_TRUE (
            UiTest::samePixels (shot.getClippedImage (header + origin), background.getClippedImage (header)))
            << s.file;

        const juce::Rectangle<int> control (2 * s.lever.x, 2 * s.lever.y, 2 * s.lever.w, 2 * s.lever.h);
        juce::Image expected (juce::Image::ARGB, control.getWidth(), control.getHeight(), true);
        {
            juce::Graphics g (expected);
            // Shifted by the control's negative position, so the background behind the control
            // lands at 0, 0 and the lever picture can be drawn over it.
            g.drawImageAt (background, -control.getX(), -control.getY());
            g.drawImageAt (picture (s.leverPicture), 0, 0);
        }
        EXPECT_TRUE (UiTest::samePixels (shot.getClippedImage (control + origin), expected)) << s.file;
    }
}
} // namespace
