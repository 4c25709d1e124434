// SPDX-License-Identifier: GPL-3.0-or-later
#include "DemoStateLock.h"

#include "platform/FileOutput.h"

namespace
{
// acquire() counts in steps of lookEveryMs and compares for equality, so quietWaitMs must stay a
// multiple of it: 500 is met after 50 sleeps of 10 ms.
constexpr int quietWaitMs = 500;
constexpr int lookEveryMs = 10;
} // namespace

DemoStateLock::DemoStateLock (const juce::File& stateFile)
    : lockFile (stateFile.getSiblingFile (stateFile.getFileName() + ".lock"))
{
}

bool DemoStateLock::acquire (const std::function<void()>& onWaiting, const std::function<bool()>& shouldStop,
                             juce::String& error)
{
    const auto folder = lockFile.getParentDirectory();
    if (! folder.isDirectory())
    {
        // Another run may make the folder, or one above it, at the same moment.
        if (! FileOutput::makeFolder (folder, error))
            return false;
    }

    // A handle from an earlier call is used again; opening another would overwrite it unclosed.
    if (handle == -1 && ! openLockFile (error))
        return false;

    for (int waited = 0;; waited += lookEveryMs)
    {
        switch (tryLock (error))
        {
            case Attempt::taken:  return true;
            case Attempt::failed: return false;
            case Attempt::busy:   break;
        }

        // Asked only after a busy attempt: a free lock is taken even when a stop is already
        // pending.
        if (shouldStop())
        {
            error = "interrupted";
            return false;
        }

        if (waited == quietWaitMs && onWaiting)
            onWaiting();

        juce::Thread::sleep (lookEveryMs);
    }
}
