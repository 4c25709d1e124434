// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    The one instrument that a firmware update is for: every search of the update
    tries only its port, so that no other device on the desk, another Zelphoran above
    all, receives a frame of it.

    Before the restart into the firmware loader that is the instrument's output by
    name. A USB instrument may come back from its restart under another index or
    client, so after it the port of that name is taken, and else a port that was not
    on the desk when the update began; a port that was there under another name never is.

    Nothing chosen (the editor with one Zelphoran on the desk): every port is searched,
    as the update always did. Written and read on the thread that runs the update.
*/
class UpdateTarget final
{
public:
    /** No choice: every port is searched. */
    UpdateTarget() = default;

    /** The instrument's output, and every output on the desk now (its own among them). */
    UpdateTarget (const juce::String& outputName, const juce::StringArray& portsOnTheDesk);

    /** True when the update is for the instrument on one port. */
    bool isChosen() const noexcept { return chosen.isNotEmpty(); }

    /** The instrument's output; empty when nothing is chosen. */
    const juce::String& getOutputName() const noexcept { return chosen; }

    /** The reboot message went out: from now on a port that came since may be the
        instrument coming back. */
    void noteRestart() noexcept { restarted = true; }

    /** Whether a search of the update may send to this output. */
    bool allows (const juce::String& outputName) const;

private:
    juce::String chosen;
    juce::StringArray before;
    bool restarted = false;

    JUCE_LEAK_DETECTOR (UpdateTarget)
};
