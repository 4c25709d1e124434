// SPDX-License-Identifier: GPL-3.0-or-later
// The desktops of X11 open pages through xdg-open. JUCE starts it and reports only
// that a process was started, so a desktop with no xdg-open, or none that can open a
// web page, looked like one that opened it.
#include "BrowserLaunch.h"

namespace
{
/** xdg-open on PATH, or a non-existent File. */
juce::File findOnPath (const juce::String& program)
{
    for (auto& folder :
         juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", ""))
    {
        const auto candidate =
            juce::File::isAbsolutePath (folder) ? juce::File (folder).getChildFile (program) : juce::File();
        if (candidate.existsAsFile() && candidate.hasReadAccess())
            return candidate;
    }
    return {};
}

/** The last xdg-open that still ran after the wait: kept until the next, which reaps it
    if it has ended (a ChildProcess let go of leaves its ended process a zombie). */
std::unique_ptr<juce::ChildProcess> lastLaunch;
} // namespace

bool BrowserLaunch::open (const juce::URL& url)
{
    const auto opener = findOnPath ("xdg-open");
    if (opener == juce::File())
        return false;

    auto launch = std::make_unique<juce::ChildProcess>();
    if (!launch->start (juce::StringArray{opener.getFullPathName(), url.toString (true)}, 0))
        return false;

    // xdg-open answers at once where it hands the page over to the desktop, with a
    // status of 0, or a failure (3: no program that opens web pages). One that still
    // runs after the wait has started a browser that stays in the front.
    if (launch->waitForProcessToFinish (answerWaitMs) && launch->getExitCode() != 0)
        return false;

    if (lastLaunch != nullptr)
        lastLaunch->isRunning(); // reaps it, if it has ended
    lastLaunch = std::move (launch);
    return true;
}
