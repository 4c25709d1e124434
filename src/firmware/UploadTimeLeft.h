// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    How long an upload still takes, reckoned from how far it got in how long: the
    loader acknowledges every packet at the pace of the link, so the pace so far is
    the pace to come. Shown under the editor's progress bar and on the tool's progress.
*/
namespace UploadTimeLeft
{
    /** Seconds left (rounded up); -1 while it is too early to tell (under a second
        gone, or under 2 % done). */
    int estimate (double progress, double elapsedMs);

    /** "about 12 s left", "about 3 min left", "less than a second left". */
    juce::String words (int seconds);
}
