// SPDX-License-Identifier: GPL-3.0-or-later
#include "WinMMOutputPort.h"

#include <windows.h>
#include <mmsystem.h>

namespace
{
// Sends MIDI through WinMM and reports whether the service took each message. The free function
// open finds the device and Port::open claims its handle, which the destructor gives back.
// sendMessageNow packs short messages into one word and passes the rest to sendLong, which blocks
// until the service has finished with the bytes or the time runs out.
class Port final : public MidiOutputPort
{
public:
    explicit Port (juce::String deviceName) : name (std::move (deviceName)) {}

    bool open (UINT device)
    {
        // A device another program has just let go of can be busy for a moment.
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            const auto result = midiOutOpen (&handle, device, 0, 0, CALLBACK_NULL);
            if (result == MMSYSERR_NOERROR)
                return true;
            // Keeps the destructor from closing a handle that was not opened.
            handle = nullptr;
            if (result != MMSYSERR_ALLOCATED)
                return false;
            Sleep (100);
        }
        return false;
    }

    ~Port() override
    {
        // Closed without midiOutReset, which would send every channel's notes off and
        // sustain off to the instrument.
        if (handle != nullptr)
            midiOutClose (handle);
    }

    bool sendMessageNow (const juce::MidiMessage& message) override
    {
        const auto* data = message.getRawData();
        const int size = message.getRawDataSize();
        if (size <= 0)
            return false;
        // A SysEx goes the long way even at 3 bytes or fewer, since midiOutShortMsg does not carry
        // SysEx.
        if (size > 3 || message.isSysEx())
            return sendLong (data, size);

        DWORD packed = 0;
        // The status byte goes lowest: 90 3C 64 becomes 0x00643C90.
        for (int i = 0; i < size; ++i)
            packed |= (DWORD) data[i] << (8 * i);
        MMRESULT result = MIDIERR_NOTREADY;
        // Only a busy device is tried again, up to 50 times with a pause of 1 ms; another error
        // ends the loop at once.
        for (int attempt = 0; attempt < 50 && result == MIDIERR_NOTREADY; ++attempt)
        {
            result = midiOutShortMsg (handle, packed);
            if (result == MIDIERR_NOTREADY)
                Sleep (1);
        }
        return result == MMSYSERR_NOERROR;
    }

    juce::String getName() const override { return name; }

private:
    // The header is on this stack and the data belongs to the caller, so the service must be done
    // with both before this returns.
    bool sendLong (const juce::uint8* data, int size)
    {
        MIDIHDR header {};
        header.lpData = (LPSTR) const_cast<juce::uint8*> (data);
        header.dwBufferLength = header.dwBytesRecorded = (DWORD) size;
        if (midiOutPrepareHeader (handle, &header, sizeof (header)) != MMSYSERR_NOERROR)
            return false;

        bool sent = midiOutLongMsg (handle, &header, sizeof (header)) == MMSYSERR_NOERROR;
        // The wire carries 3125 bytes a second: twice that time and two seconds more, and
        // the device is not taking them.
        const auto limit = juce::Time::getMillisecondCounter() + 2000u + (juce::uint32) size * 2u * 1000u / 3125u;
        while (sent && (header.dwFlags & MHDR_DONE) == 0)
        {
            // For 1000 bytes the limit is 2640 ms from the start. The signed difference stays
            // right when the 32-bit counter wraps.
            if ((juce::int32) (juce::Time::getMillisecondCounter() - limit) > 0)
            {
                midiOutReset (handle);   // the only way to have the bytes back
                sent = false;
                break;
            }
            Sleep (1);
        }
        // Unprepare is refused while the buffer is still playing, so it is tried for about a
        // second.
        for (int attempt = 0; attempt < 500; ++attempt)
        {
            if (midiOutUnprepareHeader (handle, &header, sizeof (header)) != MIDIERR_STILLPLAYING)
                break;
            Sleep (2);
        }
        return sent;
    }

    juce::String name;
    HMIDIOUT handle = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Port)
};
} // namespace

std::unique_ptr<MidiOutputPort> WinMMOutputPort::open (const juce::String& name, int index)
{
    const auto count = midiOutGetNumDevs();
    UINT device = (UINT) index;
    for (UINT i = 0; i < count; ++i)
    {
        MIDIOUTCAPSW caps {};
        if (midiOutGetDevCapsW (i, &caps, sizeof (caps)) == MMSYSERR_NOERROR && juce::String (caps.szPname) == name)
        {
            device = i;
            break;
        }
    }
    // Also turns away a negative index, which became a huge unsigned number.
    if (device >= count)
        return {};
    auto port = std::make_unique<Port> (name);
    if (! port->open (device))
        return {};
    return port;
}
