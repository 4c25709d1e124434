// SPDX-License-Identifier: GPL-3.0-or-later
// The embedded pictures: formats and sizes, their 2x twins, and one copy of the bytes
// however many classes carry them.

#include "UiTestSupport.h"

#include "ZelphoranArt.h"
#include "ui/GUIAftertouchSelector.h"
#include "ui/GUIArpHold.h"
#include "ui/GUIEditorWindow.h"
#include "ui/GUIFirmwareTab.h"
#include "ui/GUIInputGain.h"
#include "ui/GUIKeyboard.h"
#include "ui/GUILFO.h"
#include "ui/GUIMIDIChooser.h"
#include "ui/GUIParametersTab.h"
#include "ui/GUIUpdater.h"
#include "ui/GUIVelocitySelector.h"
#include "ui/GUIWebLink.h"

#include <gtest/gtest.h>

namespace
{
// Checks the pictures embedded in the program, from their raw header bytes up to their decoded
// pixels. A Picture ties a block of bytes to the size it should decode to, and two helpers read
// PNG and JPEG headers by hand, because a decoded image no longer tells how its file was encoded.
// Three more helpers compare pixels, so that a picture and its @2x twin can be shown to be the
// same drawing at two sizes, and not one enlarged from the other. The last test looks at addresses
// instead of contents, to prove that the classes share the bytes.
struct Picture
{
    const char* name;
    // Points into the embedded data and owns nothing, so a Picture can be copied freely.
    const char* data;
    int size;
    // The size the decoded picture should have; the twin test leaves both at 0 and compares the
    // two decoded images instead.
    int width, height;
};

// The offsets follow from the PNG layout: 8 signature bytes, 4 of chunk length, 4 for the name
// IHDR, 4 of width and 4 of height make 24, where the bit depth stands. The size is tested first,
// so a shorter block gives false before any byte is read.
bool isRgbaPng (const Picture& p)
{
    // Plain char may be signed, and 0x89 would then read as -119 and never match.
    const auto* b = reinterpret_cast<const unsigned char*> (p.data);
    // Signature, then the IHDR chunk: bit depth at 24, colour type at 25 (6 = RGBA).
    return p.size > 26 && b[0] == 0x89 && b[1] == 'P' && b[24] == 8 && b[25] == 6;
}

// Follows the chain of segments after the start marker FF D8 until a frame header turns up, and
// accepts it only if it is baseline with three components. A progressive file (marker C2) gives
// false, and so does a chain that ends without a frame header.
bool isBaselineJpeg (const Picture& p)
{
    const auto* b = reinterpret_cast<const unsigned char*> (p.data);

    if (p.size < 4 || b[0] != 0xff || b[1] != 0xd8)
        return false;

    // Walk the markers up to the first frame header: SOF0 is baseline.
    for (int i = 2; i + 9 < p.size;)
    {
        // Each segment has to begin with FF; any other byte means that the walk has lost its
        // place.
        if (b[i] != 0xff)
            return false;

        const int marker = b[i + 1];
        // The length is stored high byte first and counts its own two bytes but not the marker: 00
        // 10 gives 16.
        const int length = (b[i + 2] << 8) | b[i + 3];

        // C4, C8 and CC lie in the range of the frame headers without being any, so the walk steps
        // over them. In a frame header the component count comes after marker (2), length (2),
        // precision (1), height (2) and width (2), which is offset 9; the loop condition keeps
        // that byte inside the data.
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
            return marker == 0xc0 && b[i + 9] == 3;  // three components

        // A segment of length 16 at offset 2 puts the next marker at 2 + 2 + 16 = 20.
        i += 2 + length;
    }

    return false;
}

TEST (UiArtwork, EveryPictureHasItsFormatAndSize)
{
    std::vector<Picture> pngs = {
        {"ledoff", ZelphoranArt::ledoff_png, ZelphoranArt::ledoff_pngSize, 21, 21},
        {"ledon", ZelphoranArt::ledon_png, ZelphoranArt::ledon_pngSize, 21, 21},
        {"lever low", ZelphoranArt::toggleSwith3_low_png, ZelphoranArt::toggleSwith3_low_pngSize, 29, 65},
        {"lever centre", ZelphoranArt::toggleSwith3_center_png, ZelphoranArt::toggleSwith3_center_pngSize, 29,
         65},
        {"lever high", ZelphoranArt::toggleSwith3_high_png, ZelphoranArt::toggleSwith3_high_pngSize, 29, 65},
        {"button down", ZelphoranArt::pushButton_down_png, ZelphoranArt::pushButton_down_pngSize, 70, 55},
        {"button over", ZelphoranArt::pushButton_over_png, ZelphoranArt::pushButton_over_pngSize, 70, 55},
        {"button up", ZelphoranArt::pushButton_up_png, ZelphoranArt::pushButton_up_pngSize, 70, 55},
        {"knob without a value", ZelphoranArt::knobBlank_png, ZelphoranArt::knobBlank_pngSize, 66, 65},
    };

    for (int frame = 1; frame <= 17; ++frame)
    {
        // The frame number follows the prefix without padding: frame 1 gives knob171_png and frame
        // 17 gives knob1717_png.
        const auto name = "knob17" + juce::String (frame) + "_png";
        int size = 0;
        const char* data = ZelphoranArt::getNamedResource (name.toRawUTF8(), size);
        // An unknown name gives null, so a frame missing from the resources ends the test here and
        // is named.
        ASSERT_NE (data, nullptr) << name;
        pngs.push_back ({ "knob", data, size, 66, 65 });
    }

    for (const auto& p : pngs)
    {
        EXPECT_TRUE (isRgbaPng (p)) << p.name;
        const auto image = UiTest::decode (p.data, p.size);
        EXPECT_EQ (image.getWidth(), p.width) << p.name;
        EXPECT_EQ (image.getHeight(), p.height) << p.name;
    }

    const Picture jpegs[] = {
        { "main panel", ZelphoranArt::mainPanel_backGround_jpg, ZelphoranArt::mainPanel_backGround_jpgSize, 795, 420 },
        { "update panel", ZelphoranArt::updatePanel_backGround_jpg, ZelphoranArt::updatePanel_backGround_jpgSize, 795, 420 },
    };

    for (const auto& p : jpegs)
    {
        EXPECT_TRUE (isBaselineJpeg (p)) << p.name;
        const auto image = UiTest::decode (p.data, p.size);
        EXPECT_EQ (image.getWidth(), p.width) << p.name;
        EXPECT_EQ (image.getHeight(), p.height) << p.name;
    }
}

/** Mean of |a - b| over the colour channels of every pixel, 0 to 255. */
double meanDifference (const juce::Image& a, const juce::Image& b)
{
    // Both pictures are read at the coordinates of the first, so the second must be at least as
    // large, and the first must not be empty because the sum is divided by its pixel count.
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    double sum = 0.0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = pa.getPixelColour (x, y), q = pb.getPixelColour (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                   + std::abs (p.getBlue() - q.getBlue()) + std::abs (p.getAlpha() - q.getAlpha());
        }

    // Alpha counts as a fourth channel: a picture that is off by 8 in one channel of every pixel
    // has a mean of 2.
    return sum / (4.0 * a.getWidth() * a.getHeight());
}

/** The picture at half its size, each pixel the mean of four. */
juce::Image halved (const juce::Image& image)
{
    // An odd last row or column is dropped, which keeps every read below inside the source.
    juce::Image result (juce::Image::ARGB, image.getWidth() / 2, image.getHeight() / 2, true);
    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < result.getHeight(); ++y)
        for (int x = 0; x < result.getWidth(); ++x)
        {
            int sum[4] = {};

            for (int i = 0; i < 4; ++i)
            {
                // Bit 0 of i picks the column and bit 1 the row of the 2 by 2 block, so i = 2
                // reads the pixel at (2x, 2y + 1).
                const auto p = source.getPixelColour (2 * x + (i & 1), 2 * y + (i >> 1));
                sum[0] += p.getRed(), sum[1] += p.getGreen(), sum[2] += p.getBlue(), sum[3] += p.getAlpha();
            }

            // The division rounds down: 255, 255, 255 and 254 add up to 1019 and give 254.
            result.setPixelAt (x, y, juce::Colour ((juce::uint8) (sum[0] / 4), (juce::uint8) (sum[1] / 4),
                                                   (juce::uint8) (sum[2] / 4), (juce::uint8) (sum[3] / 4)));
        }

    return result;
}

/** How sharp the picture's edges are: the step between neighbouring pixels (the
    largest of the premultiplied channels) that only the steepest 0.2% of steps exceed.
    An edge drawn at this size steps at once; one enlarged from a smaller picture
    spreads over two pixels, each a half step. */
int edgeSharpness (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    std::vector<int> steps;

    // Stops one short of the last row and column, since each pixel is compared with its right and
    // its lower neighbour.
    for (int y = 0; y + 1 < image.getHeight(); ++y)
        for (int x = 0; x + 1 < image.getWidth(); ++x)
        {
            // Premultiplied values make every channel 0 where alpha is 0, so a colour hidden under
            // full transparency does not count as an edge.
            const auto here = pixels.getPixelColour (x, y).getPixelARGB();

            for (const auto next : { pixels.getPixelColour (x + 1, y).getPixelARGB(), pixels.getPixelColour (x, y + 1).getPixelARGB() })
                steps.push_back (juce::jmax (std::abs (here.getRed() - next.getRed()), std::abs (here.getGreen() - next.getGreen()),
                                             std::abs (here.getBlue() - next.getBlue()), std::abs (here.getAlpha() - next.getAlpha())));
        }

    std::sort (steps.begin(), steps.end());
    // A picture of 42 by 42 has 41 * 41 * 2 = 3362 steps; index 3362 * 998 / 1000 = 3355 leaves
    // six steps above it. A picture one pixel wide or high has no steps and gives 0.
    return steps.empty() ? 0 : steps[steps.size() * 998 / 1000];
}

// Works in two passes: the first pairs each picture with its twin by file name and checks the pair
// alone, the second compares the pairs with one another and so needs all of them decoded.
TEST (UiArtwork, EveryPictureHasATwinDrawnAtTwiceItsSize)
{
    struct Pair
    {
        juce::String twinFile;
        // Of the JPEG panels these hold just the band at the top, cut before the pair is stored.
        juce::Image small, large, largeHalved;
    };

    std::vector<Pair> pairs;

    for (int i = 0; i < ZelphoranArt::namedResourceListSize; ++i)
    {
        // The file names and the resource names run in parallel, so one index serves both. The
        // twin is sought by file name, as an @ cannot be part of a C++ identifier.
        const juce::String file (ZelphoranArt::originalFilenames[i]);

        if (file.contains ("@2x"))
            continue;

        const auto twinFile = file.upToLastOccurrenceOf (".", false, false) + "@2x" + file.fromLastOccurrenceOf (".", true, false);
        Picture single { ZelphoranArt::originalFilenames[i], nullptr, 0, 0, 0 };
        Picture twin { nullptr, nullptr, 0, 0, 0 };
        single.data = ZelphoranArt::getNamedResource (ZelphoranArt::namedResourceList[i], single.size);

        for (int j = 0; j < ZelphoranArt::namedResourceListSize; ++j)
            if (twinFile == ZelphoranArt::originalFilenames[j])
                twin.data = ZelphoranArt::getNamedResource (ZelphoranArt::namedResourceList[j], twin.size);

        ASSERT_NE (twin.data, nullptr) << twinFile;

        const bool png = file.endsWith (".png");
        EXPECT_TRUE (png ? isRgbaPng (twin) : isBaselineJpeg (twin)) << twinFile;

        auto small = UiTest::decode (single.data, single.size);
        auto large = UiTest::decode (twin.data, twin.size);
        // The sizes must match exactly before going on, because the halved twin is later compared
        // with the small picture pixel by pixel.
        ASSERT_EQ (large.getWidth(), 2 * small.getWidth()) << twinFile;
        ASSERT_EQ (large.getHeight(), 2 * small.getHeight()) << twinFile;

        // Of a panel, the lettered band at its top is enough to look at.
        if (! png)
        {
            // 120 rows here and 240 in the twin are the same band at both scales, so the halved
            // band still lines up.
            small = small.getClippedImage ({ 0, 0, small.getWidth(), 120 });
            large = large.getClippedImage ({ 0, 0, large.getWidth(), 240 });
        }

        // Sharper at its edges than the 1x picture enlarged.
        const auto enlarged = small.rescaled (large.getWidth(), large.getHeight(), juce::Graphics::highResamplingQuality);
        // The twin has to beat the enlargement by half: if that measures 100, the twin needs more
        // than 150.
        EXPECT_GT (edgeSharpness (large), edgeSharpness (enlarged) * 3 / 2) << twinFile;

        pairs.push_back ({ twinFile, small, large, halved (large) });
    }

    // The twins were skipped above, so with one twin to each picture the pairs number half the
    // list.
    EXPECT_EQ ((int) pairs.size(), ZelphoranArt::namedResourceListSize / 2);

    // The same drawing: halved, a twin is close to its own picture, and closer to it
    // than to any other of that size (the knob frames differ in their pointer only).
    for (const auto& p : pairs)
    {
        const auto own = meanDifference (p.largeHalved, p.small);
        EXPECT_LT (own, 6.0) << p.twinFile;

        for (const auto& other : pairs)
        {
            // The pair itself is left out by its address, and other sizes are left out because the
            // comparison needs pictures of equal bounds.
            if (&other != &p && other.small.getBounds() == p.small.getBounds())
            {
                EXPECT_LT (own, meanDifference (p.largeHalved, other.small)) << p.twinFile << " looks like the picture of " << other.twinFile;
            }
        }
    }
}

// For these pointers EXPECT_EQ compares addresses and not the bytes behind them, so an identical
// second copy would fail.
TEST (UiArtwork, ClassesShareOneCopyOfEachPicture)
{
    for (const auto* low : { GUIInputGain::toggleSwith3_low_png, GUIKeyboard::toggleSwith3_low_png, GUILFO::toggleSwith3_low_png,
                             GUIVelocitySelector::toggleSwith3_low_png, GUIAftertouchSelector::toggleSwith3_low_png,
                             GUIArpHold::toggleSwith3_low_png })
        EXPECT_EQ (low, ZelphoranArt::toggleSwith3_low_png);

    for (const auto* high : { GUIInputGain::toggleSwith3_high_png, GUIKeyboard::toggleSwith3_high_png, GUILFO::toggleSwith3_high_png,
                              GUIVelocitySelector::toggleSwith3_high_png, GUIAftertouchSelector::toggleSwith3_high_png,
                              GUIArpHold::toggleSwith3_high_png })
        EXPECT_EQ (high, ZelphoranArt::toggleSwith3_high_png);

    // The LFO and the arpeggiator switch are not in this list: their levers rest either high or
    // low.
    for (const auto* centre : { GUIInputGain::toggleSwith3_center_png, GUIKeyboard::toggleSwith3_center_png,
                                GUIVelocitySelector::toggleSwith3_center_png, GUIAftertouchSelector::toggleSwith3_center_png })
        EXPECT_EQ (centre, ZelphoranArt::toggleSwith3_center_png);

    EXPECT_EQ (GUIUpdater::pushButton_down_png, GUIWebLink::pushButton_down_png);
    EXPECT_EQ (GUIUpdater::pushButton_over_png, GUIWebLink::pushButton_over_png);
    EXPECT_EQ (GUIUpdater::pushButton_up_png, GUIWebLink::pushButton_up_png);
    EXPECT_EQ (GUIUpdater::pushButton_up_pngSize, GUIWebLink::pushButton_up_pngSize);

    EXPECT_EQ (GUIMIDIChooser::knob171_png, ZelphoranArt::knob171_png);
    EXPECT_EQ (GUIMIDIChooser::knob1717_pngSize, ZelphoranArt::knob1717_pngSize);
    EXPECT_EQ (GUIMIDIChooser::knobBlank_png, ZelphoranArt::knobBlank_png);
    EXPECT_EQ (GUIEditorWindow::ledon_png, ZelphoranArt::ledon_png);
    // The member names say png, but the bytes they point at are JPEG.
    EXPECT_EQ (GUIParametersTab::mainPanel_backGround_png4, ZelphoranArt::mainPanel_backGround_jpg);
    EXPECT_EQ (GUIParametersTab::mainPanel_backGround_png4Size, ZelphoranArt::mainPanel_backGround_jpgSize);
    EXPECT_EQ (GUIFirmwareTab::updatePanel_backGround_png, ZelphoranArt::updatePanel_backGround_jpg);
}
} // namespace
