// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShellQuote.h"

// Leaves plain paths bare and quotes the rest by their form.
juce::String ShellQuote::path (const juce::String& path)
{
    if (path.isNotEmpty() && path.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-:\\+,@"))
        return path;

    const bool windowsPath = path.length() > 2 && path[1] == ':' && path[2] == '\\';
    // In single quotes, it's becomes 'it'\''s'; an empty path becomes ''.
    return windowsPath ? path.quoted() : "'" + path.replace ("'", "'\\''") + "'";
}
