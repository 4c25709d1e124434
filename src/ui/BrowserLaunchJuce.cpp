// SPDX-License-Identifier: GPL-3.0-or-later
// Windows and macOS answer whether the page was handed to a browser (ShellExecute,
// NSWorkspace), which JUCE passes on.
#include "BrowserLaunch.h"

bool BrowserLaunch::open (const juce::URL& url)
{
    return url.launchInDefaultBrowser();
}
