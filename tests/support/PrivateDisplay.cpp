// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateDisplay.h"

#include "ScopedChild.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
struct Display
{
    Display()
    {
        int fds[2] = { -1, -1 };

        if (pipe (fds) != 0)
            return;

        // Xvfb picks a free display number and writes it to fd 3 once it takes
        // connections.
        server =
            std::make_unique<ScopedChild> (std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0",
                                                                    "1280x1024x24", "-nolisten", "tcp"},
                                           fds[1]);
        ::close (fds[1]);

        std::string number;
        char c = 0;

        while (server->started() && ::read (fds[0], &c, 1) == 1 && c != '\n')
            number += c;

        ::close (fds[0]);

        if (number.empty())
        {
            server = nullptr;
            return;
        }

        name = ":" + number;
        setenv ("DISPLAY", name.c_str(), 1);

        // Openbox names itself on the root window before it is ready to manage windows
        // (a window mapped in between can come up at a wrong size); it runs its startup
        // command once it is.
        const auto ready = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getNonexistentChildFile ("zelphoran-window-manager-ready", "");
        windowManager = std::make_unique<ScopedChild> (
            std::vector<std::string>{"openbox", "--startup",
                                     "touch " + ready.getFullPathName().toStdString()},
            -1);
        const auto end = juce::Time::getMillisecondCounter() + 5000;

        while (windowManager->started() && ! ready.exists() && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (10);

        ready.deleteFile();
    }

    std::unique_ptr<ScopedChild> server, windowManager;
    std::string name;
};
} // namespace

bool PrivateDisplay::use()
{
    static Display display;
    return ! display.name.empty();
}
