// Draws every picture of the interface and writes it into the resources folder.

#include "ArtStyle.h"
#include "ControlArt.h"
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
    ok = ok && writePng (folder, "toggleSwith3_high.png", ControlArt::lever (0));
    ok = ok && writePng (folder, "toggleSwith3_center.png", ControlArt::lever (1));
    ok = ok && writePng (folder, "toggleSwith3_low.png", ControlArt::lever (2));

    for (int frame = 1; frame <= 17; ++frame)
        ok = ok && writePng (folder, "knob17" + juce::String (frame) + ".png", ControlArt::knob (frame));

    ok = ok && writePng (folder, "ledoff.png", ControlArt::lamp (false));
    ok = ok && writePng (folder, "ledon.png", ControlArt::lamp (true));
    ok = ok && writePng (folder, "pushButton_down.png", ControlArt::pushButton (0));
    ok = ok && writePng (folder, "pushButton_over.png", ControlArt::pushButton (1));
    ok = ok && writePng (folder, "pushButton_up.png", ControlArt::pushButton (2));
    ok = ok && writeJpeg (folder, "mainPanel_backGround.jpg", PanelArt::parametersPanel());
    ok = ok && writeJpeg (folder, "updatePanel_backGround.jpg", PanelArt::firmwarePanel());

    ArtStyle::releaseFonts();

    if (! ok)
    {
        std::cerr << "Could not write the pictures into " << folder.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "Pictures written to " << folder.getFullPathName() << "\n";
    return 0;
}
