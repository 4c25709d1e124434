// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlsaSequencerPorts.h"

#include <juce_events/juce_events.h>

#include <alsa/asoundlib.h>

namespace
{
/** "client-port", JUCE's identifier of a sequencer port; false when it is not one. */
bool parsePortIdentifier (const juce::String& identifier, int& client, int& port)
{
    const auto clientText = identifier.upToFirstOccurrenceOf ("-", false, false);
    const auto portText = identifier.fromFirstOccurrenceOf ("-", false, false);
    if (clientText.isEmpty() || portText.isEmpty() || ! clientText.containsOnly ("0123456789")
        || ! portText.containsOnly ("0123456789"))
        return false;
    client = clientText.getIntValue();
    port = portText.getIntValue();
    return true;
}

/** An output port to a device of the sequencer, from a client of its own, connected to the
    device's port as JUCE's output is, but addressing each message to the device's port
    itself. JUCE's output sends to the subscribers of its port instead: once the device's
    port is gone the kernel has dropped that subscription, and a message to no subscriber
    is no error, so the send looks fine and nothing arrives. Addressed to the port, the
    kernel refuses the message (ENOENT) when the port or its client is gone, and the send
    says so. */
class SequencerOutputPort final : public MidiOutputPort
{
public:
    /** Opens a port to the device with JUCE's identifier "client-port"; null when the
        sequencer cannot be opened or no such port is there now. */
    static std::unique_ptr<SequencerOutputPort> open (const juce::String& deviceName, const juce::String& identifier,
                                                      MidiService::OpenProblem& problem)
    {
        int client = 0, portNumber = 0;
        if (! parsePortIdentifier (identifier, client, portNumber))
            return {};

        auto port = std::unique_ptr<SequencerOutputPort> (new SequencerOutputPort (deviceName));
        if (! port->connect (client, portNumber, problem))
            return {};
        return port;
    }

    ~SequencerOutputPort() override
    {
        if (encoder != nullptr)
            snd_midi_event_free (encoder);
        if (handle != nullptr)
            snd_seq_close (handle);
    }

    bool sendMessageNow (const juce::MidiMessage& message) override
    {
        const juce::ScopedLock sl (lock);

        auto size = (long) message.getRawDataSize();
        if ((size_t) size > encoderSize)
        {
            // A SysEx goes out as one event when the encoder holds it whole.
            snd_midi_event_t* bigger = nullptr;
            if (snd_midi_event_new ((size_t) size, &bigger) < 0)
                return false;
            snd_midi_event_free (encoder);
            encoder = bigger;
            encoderSize = (size_t) size;
        }

        const auto* data = message.getRawData();
        bool sent = true;
        while (size > 0 && sent)
        {
            snd_seq_event_t event;
            snd_seq_ev_clear (&event);
            const long used = snd_midi_event_encode (encoder, data, size, &event);
            if (used <= 0)
                break;
            size -= used;
            data += used;
            if (event.type == SND_SEQ_EVENT_NONE)
                continue; // bytes that make no message (yet): nothing to send

            snd_seq_ev_set_source (&event, (unsigned char) sourcePort);
            snd_seq_ev_set_dest (&event, (unsigned char) destination.client, (unsigned char) destination.port);
            snd_seq_ev_set_direct (&event);
            sent = deliver (event);
        }
        snd_midi_event_reset_encode (encoder);
        return sent;
    }

    juce::String getName() const override { return name; }

private:
    explicit SequencerOutputPort (juce::String deviceName) : name (std::move (deviceName)) {}

    bool connect (int client, int port, MidiService::OpenProblem& problem)
    {
        if (snd_seq_open (&handle, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0)
        {
            handle = nullptr;
            return false;
        }

        // Named as JUCE names the program's client, so that a list of the clients shows one name.
        auto* app = juce::JUCEApplicationBase::getInstance();
        snd_seq_set_client_name (handle, (app != nullptr ? app->getApplicationName() : juce::String ("JUCE")).toRawUTF8());

        snd_seq_port_info_t* info = nullptr;
        snd_seq_port_info_alloca (&info);
        if (snd_seq_get_any_port_info (handle, client, port, info) < 0
            || (snd_seq_port_info_get_capability (info) & SND_SEQ_PORT_CAP_WRITE) == 0)
            return false;

        // Readable by nobody: it shows up in no list of devices.
        sourcePort = snd_seq_create_simple_port (handle, name.toRawUTF8(), SND_SEQ_PORT_CAP_READ,
                                                 SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (sourcePort < 0 || snd_midi_event_new (encoderSize, &encoder) < 0)
            return false;

        // Connected as well, as JUCE connects: a device bridged from raw MIDI (a USB
        // cable, the virtual card) opens its raw device, and passes messages on, only
        // while someone is connected to its port.
        if (const int result = snd_seq_connect_to (handle, sourcePort, client, port); result < 0)
        {
            // The device's raw MIDI port is held by another program.
            if (result == -EBUSY)
                problem = MidiService::OpenProblem::inUse;
            return false;
        }

        destination.client = (unsigned char) client;
        destination.port = (unsigned char) port;
        return true;
    }

    /** Hands the event to the kernel. A receiver whose queue is full for the moment
        (EAGAIN, ENOMEM) is given a little time; anything else, or a queue that stays
        full, is a failed send. */
    bool deliver (snd_seq_event_t& event)
    {
        for (int attempt = 0;; ++attempt)
        {
            const int result = snd_seq_event_output_direct (handle, &event);
            if (result >= 0)
                return true;
            if ((result != -EAGAIN && result != -ENOMEM) || attempt >= busyAttempts)
                return false;
            juce::Thread::sleep (1);
        }
    }

    static constexpr int busyAttempts = 200;

    juce::String name;
    juce::CriticalSection lock;
    snd_seq_t* handle = nullptr;
    snd_midi_event_t* encoder = nullptr;
    size_t encoderSize = 256;
    int sourcePort = -1;
    snd_seq_addr_t destination {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerOutputPort)
};
} // namespace

/** Whether a port of ours can be connected from the device's port now: a port bridged
    from a raw MIDI device (a USB instrument) opens that device for its first
    subscriber, and the kernel refuses (EBUSY) while another program holds the raw
    device itself. JUCE's input ignores a refused connection and then hears nothing,
    so this is asked first. */
MidiService::OpenProblem AlsaSequencerPorts::probeInput (const juce::String& identifier)
{
    int client = 0, port = 0;
    if (! parsePortIdentifier (identifier, client, port))
        return MidiService::OpenProblem::none;

    snd_seq_t* handle = nullptr;
    if (snd_seq_open (&handle, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0)
        return MidiService::OpenProblem::none;   // JUCE's open tells

    auto problem = MidiService::OpenProblem::none;
    const int ours = snd_seq_create_simple_port (handle, "probe", SND_SEQ_PORT_CAP_WRITE,
                                                 SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (ours >= 0)
    {
        const int result = snd_seq_connect_from (handle, ours, client, port);
        if (result == -EBUSY)
            problem = MidiService::OpenProblem::inUse;
        else if (result >= 0)
            snd_seq_disconnect_from (handle, ours, client, port);
    }
    snd_seq_close (handle);
    return problem;
}

std::unique_ptr<MidiOutputPort> AlsaSequencerPorts::openOutput (const juce::String& deviceName,
                                                                const juce::String& identifier,
                                                                MidiService::OpenProblem& problem)
{
    return SequencerOutputPort::open (deviceName, identifier, problem);
}
