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

        ok = ok && png ("ledoff", ControlArt::lamp (false, scale));
        ok = ok && png ("ledon", ControlArt::lamp (true, scale));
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

    ArtStyle::releaseFonts();

    if (! ok)
    {
        std::cerr << "Could not write the pictures into " << folder.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "Pictures written to " << folder.getFullPathName() << "\n";
    return 0;
}
