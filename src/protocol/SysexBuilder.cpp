#include "SysexBuilder.h"

#include "IdentityCodes.h"
#include "SysexPacking.h"

#include <cstring>

int SysexBuilder::static_request_counter = 0;

SysexBuilder::SysexBuilder (unsigned char command, void* payload, unsigned char length,
                            unsigned char headerValue, bool packed)
    : mFrameLength (0)
{
    build (command, payload, length, 0x04, headerValue, packed);
}

void SysexBuilder::build (unsigned char command, void* payload, unsigned char length,
                          unsigned char byte4, unsigned char byte5, bool packed)
{
    mFrameLength = 0;
    if (length > (packed ? maxPackedPayload : maxPlainPayload) || (length > 0 && payload == nullptr))
        return;

    const int counter = static_request_counter;
    static_request_counter = (counter + 1) % 128;

    const unsigned char header[] = { 0xf0, IdentityCodes::manufacturer[0], IdentityCodes::manufacturer[1],
                                     IdentityCodes::manufacturer[2], byte4, byte5, (unsigned char) counter,
                                     length, command };
    std::memcpy (mFrame, header, sizeof (header));
    mFrameLength = (int) sizeof (header);

    if (packed)
    {
        int room = maxFrameLength - 11;
        SysexDataDebiteur (static_cast<const unsigned char*> (payload), length,
                           mFrame + 10, &room, mFrame + 9);
        mFrameLength += room + 1;
    }
    else if (length > 0)
    {
        std::memcpy (mFrame + mFrameLength, payload, length);
        mFrameLength += length;
    }

    mFrame[mFrameLength++] = 0xf7;
}

juce::MidiMessage SysexBuilder::toMidiMessage() const
{
    return juce::MidiMessage (mFrame, mFrameLength, 0.0);
}
