// SPDX-License-Identifier: GPL-3.0-or-later
// Draws every picture of the interface and writes it into the resources folder: each
// one at its named size (name.png) and at twice that size for high-density displays
// (name@2x.png).

#include "ArtStyle.h"
#include "ControlArt.h"
#include "IconArt.h"
#include "PanelArt.h"

#include <iostream>

namespace
{
bool writePng (const juce::File& folder, const juce::String& name, const juce::Image& image)
{
    const auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

bool writeJpeg (const juce::File& folder, const juce::String& name, const juce::Image& image)
{
    const auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.93f);
    return out.openedOk() && jpeg.writeImageToStream (image, out);
}
/** One image of a Windows icon file: 32-bit BGRA rows from the bottom up, then the
    1-bit mask (all shown: the alpha channel decides), as Windows' icon format wants
    for the sizes below 256. */
juce::MemoryBlock iconBitmap (const juce::Image& image)
{
    const int size = image.getWidth();
    juce::MemoryOutputStream out;
    out.writeInt (40);                // BITMAPINFOHEADER
    out.writeInt (size);
    out.writeInt (size * 2);          // the colours and the mask, one above the other
    out.writeShort (1);
    out.writeShort (32);
    out.writeInt (0);
    out.writeInt (0);
    out.writeInt (0);
    out.writeInt (0);
    out.writeInt (0);
    out.writeInt (0);

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x)
        {
            const auto c = pixels.getPixelColour (x, y);   // not premultiplied
            out.writeByte ((char) c.getBlue());
            out.writeByte ((char) c.getGreen());
            out.writeByte ((char) c.getRed());
            out.writeByte ((char) c.getAlpha());
        }

    const int maskRowBytes = ((size + 31) / 32) * 4;
    out.writeRepeatedByte (0, (size_t) (maskRowBytes * size));
    return out.getMemoryBlock();
}

/** The program's icon for Windows: one file with every size from 16 to 256 pixels,
    each drawn at its size; the 256-pixel one stored as PNG, as Windows allows. */
bool writeIco (const juce::File& folder, const juce::String& name)
{
    const int icoSizes[] = { 16, 20, 24, 32, 40, 48, 64, 128, 256 };
    juce::Array<juce::MemoryBlock> images;
    for (int size : icoSizes)
    {
        const auto image = IconArt::applicationIcon (size);
        if (size < 256)
        {
            images.add (iconBitmap (image));
            continue;
        }
        juce::MemoryOutputStream png;
        if (! juce::PNGImageFormat().writeImageToStream (image, png))
            return false;
        images.add (png.getMemoryBlock());
    }

    juce::MemoryOutputStream out;
    out.writeShort (0);
    out.writeShort (1);               // an icon, not a cursor
    out.writeShort ((short) images.size());

    int offset = 6 + 16 * images.size();
    for (int i = 0; i < images.size(); ++i)
    {
        const int size = icoSizes[i];
        out.writeByte ((char) (size >= 256 ? 0 : size));   // 0 stands for 256
        out.writeByte ((char) (size >= 256 ? 0 : size));
        out.writeByte (0);
        out.writeByte (0);
        out.writeShort (1);
        out.writeShort (32);
        out.writeInt ((int) images[i].getSize());
        out.writeInt (offset);
        offset += (int) images[i].getSize();
    }
    for (auto& image : images)
        out.write (image.getData(), image.getSize());

    const auto file = folder.getChildFile (name);
    return folder.createDirectory().wasOk() && file.replaceWithData (out.getData(), out.getDataSize());
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInit;

    if (! ArtStyle::loadFonts())
    {
        std::cerr << "The DejaVu fonts are missing from " << ZELPHORAN_FONT_DIR << "\n";
        return 1;
    }

    const juce::File folder (argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                      : juce::File (ZELPHORAN_RESOURCES_DIR));
    folder.createDirectory();

    bool ok = true;

    for (int scale : { 1, 2 })
    {
        const juce::String suffix (scale == 1 ? "" : "@" + juce::String (scale) + "x");
        const auto png = [&] (const juce::String& name, const juce::Image& image)
        { return writePng (folder, name + suffix + ".png", image); };
        const auto jpeg = [&] (const juce::String& name, const juce::Image& image)
        { return writeJpeg (folder, name + suffix + ".jpg", image); };

        ok = ok && png ("toggleSwith3_high", ControlArt::lever (0, scale));
        ok = ok && png ("toggleSwith3_center", ControlArt::lever (1, scale));
        ok = ok && png ("toggleSwith3_low", ControlArt::lever (2, scale));

        for (int frame = 1; frame <= 17; ++frame)
            ok = ok && png ("knob17" + juce::String (frame), ControlArt::knob (frame, scale));
        ok = ok && png ("knobBlank", ControlArt::knob (0, scale));

        ok = ok && png ("ledoff", ControlArt::lamp (false, scale));
        ok = ok && png ("ledon", ControlArt::lamp (true, scale));
        ok = ok && png ("ledloader", ControlArt::loaderLamp (scale));
        ok = ok && png ("pushButton_down", ControlArt::pushButton (0, scale));
        ok = ok && png ("pushButton_over", ControlArt::pushButton (1, scale));
        ok = ok && png ("pushButton_up", ControlArt::pushButton (2, scale));
        ok = ok && jpeg ("mainPanel_backGround", PanelArt::parametersPanel (scale));
        ok = ok && jpeg ("updatePanel_backGround", PanelArt::firmwarePanel (scale));
    }

    // The program's icon for the desktop's icon theme, drawn at each size of it.
    for (int size : IconArt::sizes)
    {
        const auto apps = folder.getChildFile ("icons/hicolor/" + juce::String (size) + "x" + juce::String (size) + "/apps");
        ok = ok && apps.createDirectory().wasOk()
             && writePng (apps, juce::String (ZELPHORAN_APP_ID) + ".png", IconArt::applicationIcon (size));
    }

    // The same icon for Windows' programs, their shortcuts and the installer.
    ok = ok && writeIco (folder.getChildFile ("icons/windows"), juce::String (ZELPHORAN_APP_ID) + ".ico");

    ArtStyle::releaseFonts();

    if (! ok)
    {
        std::cerr << "Could not write the pictures into " << folder.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "Pictures written to " << folder.getFullPathName() << "\n";
    return 0;
}
