// SPDX-License-Identifier: GPL-3.0-or-later
#include "RawMidiPort.h"

#include "sim/MidiByteStream.h"

#include <alsa/asoundlib.h>
#include <poll.h>

// Carries MIDI messages to and from an ALSA raw MIDI device, using separate handles for input and
// output. A reader thread polls the input and passes the bytes through a MidiByteStream to the
// callback, while write sends on the caller's thread. The reader borrows the input handle, so it
// must end before that handle is closed.
struct RawMidiPort::Handles
{
    snd_rawmidi_t* input = nullptr;
    snd_rawmidi_t* output = nullptr;
    // Keeps two callers' messages from mixing, since one message may take several writes.
    juce::CriticalSection writeLock;
};

class RawMidiPort::Reader final : public juce::Thread
{
public:
    Reader (snd_rawmidi_t* in, std::function<void (const juce::MidiMessage&)> callback)
        : juce::Thread ("raw MIDI reader"), input (in), onMessage (std::move (callback))
    {
    }

    // Waits up to 2 s for run to end; the poll wakes at least every 100 ms to look.
    ~Reader() override { stopThread (2000); }

    void run() override
    {
        pollfd fds[4];
        const int count = snd_rawmidi_poll_descriptors (input, fds, 4);
        juce::uint8 buffer[1024];

        while (! threadShouldExit())
        {
            // A short poll, so that the thread sees that it should end.
            if (poll (fds, (nfds_t) count, 100) <= 0)
                continue;
            // Reads until the buffer is empty, when the non-blocking read returns an error code.
            for (;;)
            {
                const auto n = snd_rawmidi_read (input, buffer, sizeof (buffer));
                if (n <= 0)
                    break;
                stream.push (buffer, (size_t) n, onMessage);
            }
        }
    }

    int getDroppedSysex() const { return stream.getDroppedSysex(); }

private:
    snd_rawmidi_t* input;
    std::function<void (const juce::MidiMessage&)> onMessage;
    MidiByteStream stream;
};

RawMidiPort::RawMidiPort() = default;

RawMidiPort::~RawMidiPort()
{
    close();
}

bool RawMidiPort::open (const juce::String& device, std::function<void (const juce::MidiMessage&)> onMessage,
                        juce::String& error)
{
    // Lets a port that is already open be opened again, on another device if wanted.
    close();
    handles = std::make_unique<Handles>();

    // The input does not block (its thread polls); the output does, so that a long SysEx
    // leaves whole however full the device's buffer is.
    int result = snd_rawmidi_open (&handles->input, nullptr, device.toRawUTF8(), SND_RAWMIDI_NONBLOCK);
    if (result >= 0)
        result = snd_rawmidi_open (nullptr, &handles->output, device.toRawUTF8(), 0);
    if (result < 0)
    {
        error = "cannot open the raw MIDI device " + device + ": " + snd_strerror (result);
        // Gives back the input if only the output failed.
        close();
        return false;
    }

    reader = std::make_unique<Reader> (handles->input, std::move (onMessage));
    reader->startThread();
    return true;
}

bool RawMidiPort::write (const juce::MidiMessage& message)
{
    if (handles == nullptr || handles->output == nullptr)
        return false;

    const juce::ScopedLock sl (handles->writeLock);
    auto* data = message.getRawData();
    const auto size = (size_t) message.getRawDataSize();
    for (size_t done = 0; done < size;)
    {
        // May take fewer bytes than offered: if 1000 of 4096 go, the next call offers the other
        // 3096.
        const auto n = snd_rawmidi_write (handles->output, data + done, size - done);
        // Part of the message may already have been sent.
        if (n < 0)
            return false;
        done += (size_t) n;
    }
    return true;
}

int RawMidiPort::getDroppedSysex() const
{
    return reader != nullptr ? reader->getDroppedSysex() : 0;
}

void RawMidiPort::close()
{
    // First, so that the thread is not reading from a handle being closed.
    reader.reset();
    if (handles != nullptr)
    {
        // Either handle can be null here after a failed open.
        if (handles->input != nullptr)
            snd_rawmidi_close (handles->input);
        if (handles->output != nullptr)
        {
            // Waits until the bytes still buffered have gone out.
            snd_rawmidi_drain (handles->output);
            snd_rawmidi_close (handles->output);
        }
        handles.reset();
    }
}
