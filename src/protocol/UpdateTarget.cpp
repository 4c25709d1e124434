// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateTarget.h"

UpdateTarget::UpdateTarget (const juce::String& outputName, const juce::StringArray& portsOnTheDesk)
    : chosen (outputName), before (portsOnTheDesk)
{
}

bool UpdateTarget::allows (const juce::String& outputName) const
{
    if (! isChosen() || outputName == chosen)
        return true;
    // After noteRestart() a name missing from before passes too; a name listed there, other than
    // the chosen one, stays refused.
    return restarted && ! before.contains (outputName);
}
