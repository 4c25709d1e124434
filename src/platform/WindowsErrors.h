// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Windows' error codes in the words the tool uses on every system. */
namespace WindowsErrors
{
/** The errno that means the same (EPIPE for a closed pipe, ENOSPC for a full disk,
    EACCES, ENOENT, ...); EIO for the rest. */
int errnoOf (unsigned long error);

/** The words for an error: strerror's where errno has the same error, Windows' own
    otherwise. */
juce::String reason (unsigned long error);
} // namespace WindowsErrors
