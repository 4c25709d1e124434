// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    Opens a web page in the user's default browser, and tells truthfully whether
    that could be done: one file per window system (BrowserLaunchX11.cpp: xdg-open,
    whose failure JUCE does not report; BrowserLaunchJuce.cpp: JUCE's own, which
    Windows and macOS answer).
*/
namespace BrowserLaunch
{
/** True when a browser was started on the page (or is being started); false when
    none could be: the program that opens pages is missing, or it said it failed. */
bool open (const juce::URL& url);

/** How long open waits at most for xdg-open's answer. */
constexpr int answerWaitMs = 1000;
} // namespace BrowserLaunch
