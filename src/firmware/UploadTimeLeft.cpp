// SPDX-License-Identifier: GPL-3.0-or-later
#include "UploadTimeLeft.h"

#include <cmath>

// Extrapolates the average pace so far and words the result: a quarter done in 10 s leaves 30 s.
int UploadTimeLeft::estimate (double progress, double elapsedMs)
{
    if (elapsedMs < 1000.0 || progress < 0.02 || progress > 1.0)
        return -1;
    return (int) std::ceil ((1.0 - progress) * elapsedMs / progress / 1000.0);
}

juce::String UploadTimeLeft::words (int seconds)
{
    if (seconds < 1)
        return "less than a second left";
    if (seconds < 90)
        return "about " + juce::String (seconds) + " s left";
    // Rounds to the nearest minute: 149 s gives 2, 150 s gives 3.
    return "about " + juce::String ((seconds + 30) / 60) + " min left";
}
