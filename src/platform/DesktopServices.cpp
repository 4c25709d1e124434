// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopServices.h"

#include "QuitRequest.h"

#include <cstdio>

namespace
{
DesktopServices* installedServices = nullptr;
DesktopServices* defaultServices = nullptr;

/** The desktop of a program on its way out: no box is shown, each one answers as
    if cancelled at once, and no browser is started. */
class QuittingDesktopServices final : public DesktopServices
{
public:
    void showMessageBox (MessageIcon, const juce::String&, const juce::String&) override {}
    bool showOkCancelBox (MessageIcon, const juce::String&, const juce::String&) override { return false; }
    bool launchInDefaultBrowser (const juce::URL&) override { return false; }
};

/** No desktop at all: a box becomes one line on the standard error, and nobody is
    there to answer OK. */
class ConsoleDesktopServices final : public DesktopServices
{
public:
    void showMessageBox (MessageIcon, const juce::String& title, const juce::String& message) override
    {
        std::fprintf (stderr, "%s: %s\n", title.toRawUTF8(),
                      message.replaceCharacters ("\r\n", "  ").trim().toRawUTF8());
    }

    bool showOkCancelBox (MessageIcon icon, const juce::String& title, const juce::String& message) override
    {
        showMessageBox (icon, title, message);
        return false;
    }

    bool launchInDefaultBrowser (const juce::URL&) override { return false; }
};
} // namespace

DesktopServices& DesktopServices::current()
{
    static ConsoleDesktopServices console;
    static QuittingDesktopServices quitting;

    if (QuitRequest::isPending())
        return quitting;

    if (installedServices != nullptr)
        return *installedServices;

    return defaultServices != nullptr ? *defaultServices : console;
}

void DesktopServices::setCurrent (DesktopServices* services)
{
    installedServices = services;
}

void DesktopServices::setDefault (DesktopServices* services)
{
    defaultServices = services;
}
