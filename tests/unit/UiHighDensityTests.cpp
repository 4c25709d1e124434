// SPDX-License-Identifier: GPL-3.0-or-later
// The panels on a high-density display: drawn at scale 2, every picture comes from
// its 2x twin, one picture pixel to each device pixel; at scale 1, from the picture
// itself, as ever.

#include "UiTestSupport.h"

#include "ZelphoranArt.h"
#include "ui/ButtonPictures.h"
#include "ui/GUIEditorWindow.h"
#include "ui/GUIFirmwareTab.h"
#include "ui/GUIInputGain.h"
#include "ui/GUIKeyboard.h"
#include "ui/GUIMIDIChooser.h"
#include "ui/GUIParametersTab.h"
#include "ui/GUIUpdater.h"
#include "ui/GUIWebLink.h"
#include "ui/PanelLayout.h"
#include "ui/SwitchButton.h"

#include <gtest/gtest.h>

namespace
{
// Compares snapshots of components with embedded pictures, pixel by pixel. The expected image is
// fetched by file name, the actual one is rendered by drawn, and scaled converts a logical area
// into the matching area of a 2x picture. One test exercises the ButtonPictures lookup alone; the
// others build a tab or an editor and, where the picture depends on a setting, set that first.
juce::Image picture (const juce::String& file) { return UiTest::embeddedPicture (file); }

/** What the component draws (with its children) at the scale, in device pixels. */
juce::Image drawn (juce::Component& c, float scale, juce::Rectangle<int> area = {})
{
    // The area is in logical units and the image comes out scale times as large: a 29 x 65 lever
    // at scale 2 gives 58 x 130 pixels. An empty area, the default, means the whole component.
    return c.createComponentSnapshot (area.isEmpty() ? c.getLocalBounds() : area, true, scale);
}

juce::Rectangle<int> scaled (juce::Rectangle<int> r, int scale)
{
    // Position grows along with size: (10, 20, 30, 40) at scale 2 becomes (20, 40, 60, 80).
    return { r.getX() * scale, r.getY() * scale, r.getWidth() * scale, r.getHeight() * scale };
}

TEST (UiHighDensity, APictureGivesItsTwinAboveScaleOne)
{
    const auto lever = ButtonPictures::load (ZelphoranArt::toggleSwith3_high_png, ZelphoranArt::toggleSwith3_high_pngSize);
    const auto twin = picture ("toggleSwith3_high@2x.png");
    ASSERT_TRUE (twin.isValid());

    // Comparing juce::Image objects with == asks whether they share the same pixel data, not
    // whether they look alike, so this demands the very picture that was passed in.
    EXPECT_EQ (ButtonPictures::forScale (lever, 1.0f), lever);
    EXPECT_EQ (ButtonPictures::forScale (lever, 0.5f), lever);
    EXPECT_TRUE (UiTest::samePixels (ButtonPictures::forScale (lever, 2.0f), twin));
    // 1.25 is nearer to 1 than to 2 and still takes the twin, so the choice is not made by
    // rounding.
    EXPECT_TRUE (UiTest::samePixels (ButtonPictures::forScale (lever, 1.25f), twin));

    // Decoded once, then kept with the picture.
    EXPECT_EQ (ButtonPictures::forScale (lever, 2.0f), ButtonPictures::forScale (lever, 3.0f));

    // A picture with no twin stays itself.
    const juce::Image plain (juce::Image::ARGB, 4, 4, true);
    EXPECT_EQ (ButtonPictures::forScale (plain, 2.0f), plain);
    // Two null images hold no pixel data and so compare equal; a null picture must come back null.
    EXPECT_EQ (ButtonPictures::forScale (juce::Image(), 2.0f), juce::Image());
}

TEST (UiHighDensity, TheConfigurationTabIsDrawnFromTheTwins)
{
    GUIParametersTab tab;
    // These values fix the pictures named in the table below: gate 1 shows the centre lever,
    // keyboard mode 2 the high one and legato 0 the low one. The channels differ so that the two
    // knobs show different pictures.
    tab.setAudioGateThreshold (1);
    tab.setKeyboardMode (2);
    tab.setLegatoState (0);
    tab.setChannelIn (16);
    tab.setChannelOut (5);

    const struct
    {
        const char* name;
        juce::ImageButton* control;
        // The name without its ending, since the loop appends both "@2x.png" and ".png" to it.
        const char* file;
    } controls[] = {
        { "gate lever", UiTest::onlyButton (*UiTest::find<GUIInputGain> (tab)), "toggleSwith3_center" },
        { "note priority lever", UiTest::find<juce::ImageButton> (*UiTest::find<GUIKeyboard> (tab), { 58, 129, 29, 65 }), "toggleSwith3_high" },
        { "legato lever", UiTest::find<juce::ImageButton> (*UiTest::find<GUIKeyboard> (tab), { 152, 9, 29, 65 }), "toggleSwith3_low" },
        { "receive knob", UiTest::find<juce::ImageButton> (*UiTest::find<GUIMIDIChooser> (tab), { 168, 16, 66, 65 }), "knob171" },
        { "transmit knob", UiTest::find<juce::ImageButton> (*UiTest::find<GUIMIDIChooser> (tab), { 42, 17, 66, 65 }), "knob177" },
    };

    for (const auto& c : controls)
    {
        ASSERT_NE (c.control, nullptr) << c.name;
        EXPECT_TRUE (UiTest::samePixels (drawn (*c.control, 2.0f), picture (juce::String (c.file) + "@2x.png"))) << c.name;
        EXPECT_TRUE (UiTest::samePixels (drawn (*c.control, 1.0f), picture (juce::String (c.file) + ".png"))) << c.name;
    }

    // The printed header band, where no control lies.
    const juce::Rectangle<int> header (0, 0, PanelLayout::panelWidth, 60);
    // The snapshot covers only the header, so the expected picture is cut to the same area,
    // doubled for the twin: 60 units of height are 120 of its pixel rows.
    EXPECT_TRUE (UiTest::samePixels (drawn (tab, 2.0f, header),
                                     picture ("mainPanel_backGround@2x.jpg").getClippedImage (scaled (header, 2))));
    EXPECT_TRUE (UiTest::samePixels (drawn (tab, 1.0f, header), picture ("mainPanel_backGround.jpg").getClippedImage (header)));
}

TEST (UiHighDensity, TheFirmwareTabIsDrawnFromTheTwins)
{
    GUIFirmwareTab tab;

    for (auto* owner : { (juce::Component*) UiTest::find<GUIUpdater> (tab), (juce::Component*) UiTest::find<GUIWebLink> (tab) })
    {
        auto* button = UiTest::onlyButton (*owner);
        // With no mouse over it the button shows its resting face, which is the picture called
        // "down".
        EXPECT_TRUE (UiTest::samePixels (drawn (*button, 2.0f), picture ("pushButton_down@2x.png")));
        EXPECT_TRUE (UiTest::samePixels (drawn (*button, 1.0f), picture ("pushButton_down.png")));
    }

    const juce::Rectangle<int> header (0, 0, PanelLayout::panelWidth, 60);
    EXPECT_TRUE (UiTest::samePixels (drawn (tab, 2.0f, header),
                                     picture ("updatePanel_backGround@2x.jpg").getClippedImage (scaled (header, 2))));
}

TEST (UiHighDensity, TheLitLampIsDrawnFromItsTwin)
{
    GUIEditorWindow editor;
    editor.setConnectedState (true);
    auto* lamp = UiTest::find<SwitchButton> (editor);
    ASSERT_NE (lamp, nullptr);

    // The 21 x 21 lamp fills the 24-wide button, 3 units below its top: the twin is
    // drawn into the same square, in device pixels.
    const auto expectedAt = [] (const juce::Image& lampPicture, int scale)
    {
        // The canvas is the button's 24 x 30 units in device pixels, 48 x 60 at scale 2, and
        // starts out transparent.
        juce::Image expected (juce::Image::ARGB, 24 * scale, 30 * scale, true);
        juce::Graphics g (expected);
        // Set on the context first, so that the drawing below is given in logical units at either
        // scale.
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        // Scaled by width, the 21-pixel lamp grows by 24 / 21 and a 42-pixel twin shrinks by 24 /
        // 42. Both then cover 24 units, and the offset of 3 leaves 3 units free below as well.
        g.drawImageTransformed (lampPicture, juce::AffineTransform::scale (24.0f / (float) lampPicture.getWidth()).translated (0.0f, 3.0f));
        return expected;
    };

    EXPECT_TRUE (UiTest::samePixels (drawn (*lamp, 2.0f), expectedAt (picture ("ledon@2x.png"), 2)));
    // The plain picture enlarged must not match, which proves that the comparison can tell the
    // twin from an upscaled original.
    EXPECT_FALSE (UiTest::samePixels (drawn (*lamp, 2.0f), expectedAt (picture ("ledon.png"), 2)));
    EXPECT_TRUE (UiTest::samePixels (drawn (*lamp, 1.0f), expectedAt (picture ("ledon.png"), 1)));
}
} // namespace
