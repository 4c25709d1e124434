// SPDX-License-Identifier: GPL-3.0-or-later
// A viewer for the main window: the real MainAppWindow with sample values, no instrument.

#include "ui/GUIEditorWindow.h"
#include "ui/MainAppWindow.h"
#include "ui/NativeDesktopServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class PanelViewApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Zelphoran Connection"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override
    {
        // Comes before the window is built, so its constructor already runs with these services as
        // the default.
        NativeDesktopServices::installAsDefault();
        window = std::make_unique<MainAppWindow>();

        // Values as the instrument might report them, so every control shows a picture.
        window->SetFirmwareVersion (1, 0, 2, 1);
        window->setAudioGateThreshold (1);
        window->setKeyboardMode (0);
        window->setLegatoState (1);
        window->setLFORetrig (false);
        window->setVelocityCurbNum (1);
        window->setAftertouchCurbNum (2);
        window->setArpHold (true);
        window->setChannelOut (0);
        window->setChannelIn (16);
        window->setConnectedState (true);

        const auto args = juce::StringArray::fromTokens (commandLine, true);
        const int index = args.indexOf ("--screenshots");

        if (index >= 0)
        {
            // Quoted tokens keep their quotes, so "my shots" arrives as one argument and is
            // unquoted here. A relative path is taken from the working directory.
            const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (args[index + 1].unquoted());
            // Runs from the message loop after initialise() has returned, so quit() ends a loop
            // that is already running.
            juce::MessageManager::callAsync ([this, folder] { saveScreenshots (folder); });
        }
    }

    void shutdown() override { window = nullptr; }

private:
    void saveScreenshots (const juce::File& folder)
    {
        folder.createDirectory();
        auto* editor = &window->getEditor();

        bool ok = editor != nullptr;

        if (auto* tabbed = editor != nullptr ? findTabs (*editor) : nullptr)
        {
            const char* names[] = { "configuration-tab.png", "firmware-update-tab.png" };

            for (int i = 0; i < 2; ++i)
            {
                tabbed->setCurrentTabIndex (i);
                const auto shot = editor->createComponentSnapshot (editor->getLocalBounds());
                const auto file = folder.getChildFile (names[i]);
                file.deleteFile();
                juce::FileOutputStream out (file);
                juce::PNGImageFormat png;
                ok = ok && out.openedOk() && png.writeImageToStream (shot, out);
            }

            tabbed->setCurrentTabIndex (0);
        }

        setApplicationReturnValue (ok ? 0 : 1);
        quit();
    }

    // Looks at direct children only and returns the first match, or null.
    static juce::TabbedComponent* findTabs (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
            if (auto* tabs = dynamic_cast<juce::TabbedComponent*> (child))
                return tabs;

        return nullptr;
    }

    std::unique_ptr<MainAppWindow> window;
};
} // namespace

START_JUCE_APPLICATION (PanelViewApplication)
