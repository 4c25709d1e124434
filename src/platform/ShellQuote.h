// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** A path written into a command line that the person is told to type. */
namespace ShellQuote
{
    /** The path as it is when no shell would split or expand it; otherwise quoted as
        the shell it is typed into reads it: cmd's double quotes for a Windows path
        (which can hold none), else single quotes, each single quote spelt out. */
    juce::String path (const juce::String& path);
}
