// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    One `zelphoran --demo` run at a time on the simulated instrument's state: a lock
    file beside the state file, held from before the state is read until after it
    was written. Two runs started together would otherwise each load the old state
    and the last to end would write back its own, losing the other's change.
*/
class DemoStateLock final
{
public:
    explicit DemoStateLock (const juce::File& stateFile);
    /** Releases the lock. */
    ~DemoStateLock();

    /**
        Takes the lock, waiting while another run holds it; after a short wait it
        calls onWaiting once, so that the person knows why nothing happens. Gives up
        when shouldStop returns true (Ctrl-C). False with the system's reason when
        the state's folder or lock file cannot be made.
    */
    bool acquire (const std::function<void()>& onWaiting, const std::function<bool()>& shouldStop,
                  juce::String& error);

private:
    enum class Attempt
    {
        taken,
        busy,
        failed
    };

    // One of each per system (DemoStateLockPosix.cpp, DemoStateLockWindows.cpp).
    bool openLockFile (juce::String& error);
    Attempt tryLock (juce::String& error);

    juce::File lockFile;
    juce::pointer_sized_int handle = -1;   // a descriptor, or a Windows handle

    JUCE_DECLARE_NON_COPYABLE (DemoStateLock)
};
