// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    One SysEx frame of the instrument's command set:

        F0 00 20 6B <b4> <b5> <counter> <length> <command> <payload> F7

    The payload is either plain, or 7-bit packed after a checksum byte. Every frame
    takes the next value of the process-wide request counter (0 to 127, wrapping).
*/
class SysexBuilder
{
public:
    static constexpr int maxFrameLength = 48;
    static constexpr int maxPlainPayload = 38;
    static constexpr int maxPackedPayload = 28;

    /** Builds a frame with 04 in byte 4 and headerValue in byte 5 (WireFormat). */
    SysexBuilder() = default;

    SysexBuilder (unsigned char command, void* payload, unsigned char length,
                  unsigned char headerValue, bool packed);

    /** Builds the frame into mFrame. A payload longer than the frame can hold makes an
        empty frame (mFrameLength 0) and leaves the request counter alone. */
    void build (unsigned char command, void* payload, unsigned char length,
                unsigned char byte4, unsigned char byte5, bool packed);

    /** Builds an answer to a frame that carried counter: the same header, the counter
        given instead of the next one, and the request counter left alone. This is how
        the instrument (and its simulation) echoes the host's counter. An empty frame
        when the payload does not fit, as with build. */
    void buildAnswer (unsigned char counter, unsigned char command, const void* payload,
                      unsigned char length, bool packed);

    /** The frame as one MIDI message, time stamp 0. */
    juce::MidiMessage toMidiMessage() const;

    int mFrameLength = 0;
    unsigned char mFrame[maxFrameLength];

    /** The request counter of the next frame, shared by every frame of the process. */
    static int static_request_counter;

private:
    void write (unsigned char counter, unsigned char command, const void* payload, unsigned char length,
                unsigned char byte4, unsigned char byte5, bool packed);
};
