// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    Whether a firmware file is whole, before anything of an update is sent: the file
    format itself has no length, checksum or trailer, so a file cut short or damaged on
    its way would go to the instrument as if it were good.

    The file that ships with the program is known by its SHA-256, which the build that
    made or copied it compiled in (ShippedFirmwareDigest). Any other file is checked
    against FILE.sha256 beside it, a line in the format of sha256sum ("HEX  NAME"),
    when there is one; without one it cannot be checked, and the person is told so.

    The editor's and the tool's fronts call it before the update; the container and
    the update procedure take whatever file they are handed, as they always did.
*/
namespace FirmwareCheck
{
    enum class Verdict
    {
        whole,          // its checksum matches the one known for it
        uncheckable,    // no checksum known for it: it may be whole or not
        damaged,        // its checksum does not match: cut short or damaged
        refused         // it cannot be read, or its checksum file cannot
    };

    struct Result
    {
        Verdict verdict = Verdict::uncheckable;
        /** What follows the file's name in a sentence: "is damaged or incomplete: its
            checksum does not match", "cannot be checked: there is no NAME.sha256
            beside it"; for a whole file, how it was checked. */
        juce::String words;

        /** True when the update may go on (a file that cannot be checked, on the
            person's word). */
        bool mayGoOn() const noexcept { return verdict == Verdict::whole || verdict == Verdict::uncheckable; }
    };

    /** Checks the file; shippedName and shippedDigest are those of the file that ships
        with the program (the digest in hex; empty when the build knows none). */
    Result check (const juce::File& file, const juce::String& shippedName, const juce::String& shippedDigest);

    /** The checksum file beside a firmware file: FILE.sha256. */
    juce::File checksumFileFor (const juce::File& file);

    /** The SHA-256 of a file's bytes in lower-case hex; empty, with the reason in error,
        when it cannot be read. */
    juce::String sha256Of (const juce::File& file, juce::String& error);
}
