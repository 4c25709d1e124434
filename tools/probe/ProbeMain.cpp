// Plugs the simulated instrument and one silent device into a virtual MIDI service,
// searches for the instrument as the application does (progress window included),
// then prints its firmware version and its nine settings.

#include "midi/VirtualMidiService.h"
#include "platform/HeadlessApplication.h"
#include "protocol/HWDetector.h"
#include "protocol/HWMessages.h"
#include "sim/SimulatedZelphoran.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace
{

/** Hands every message but Active Sensing to the settings reads, as the application does. */
class AnswerCallback final : public MidiInputPortCallback
{
public:
    void handleIncomingMidiMessage (MidiInputPort*, const juce::MidiMessage& message) override
    {
        if (! message.isActiveSense())
            HWMessages::midiReceived (message);
    }
};

struct SettingRead
{
    const char* name;
    // Returns true once the value is stored through the pointer; false is printed as "no answer".
    bool (*get) (MidiOutputPort*, unsigned char*);
};

// Read and printed in this order; a new row needs no other change in probe().
const SettingRead reads[] = {
    { "MIDI input channel",         HWMessages::getChannelIn },
    { "MIDI output channel",        HWMessages::getChannelOut },
    { "Audio input gate threshold", HWMessages::getAudioGateThreshold },
    { "LFO retrigger",              HWMessages::getLFORetrig },
    { "Arpeggiator hold",           HWMessages::getArpHold },
    { "Keyboard mode",              HWMessages::getKeyboardMode },
    { "Legato",                     HWMessages::getLegatoState },
    { "Velocity curve",             HWMessages::getVelocityCurbNum },
    { "Aftertouch curve",           HWMessages::getAftertouchCurbNum },
};

// Returns 0 only if the instrument is found and each row of reads gets an answer, otherwise 1.
int probe()
{
    VirtualMidiService service;
    service.plugIn ("Silent MIDI device", nullptr);
    SimulatedZelphoran instrument (service, "Zelphoran");
    instrument.setSetting (SimulatedZelphoran::channelIn, 1);
    instrument.setSetting (SimulatedZelphoran::velocityCurve, 2);
    // The search and the ports work on the current service, so it is set before findHardware(). It
    // points to a local and must be cleared before returning.
    MidiService::setCurrent (&service);

    // Declared before the ports, so it outlives the input that delivers messages to it.
    AnswerCallback callback;
    std::unique_ptr<MidiInputPort> input;
    std::unique_ptr<MidiOutputPort> output;

    // The family and member to look for must be set before the search starts.
    HWDetector::setLookedAfterFamily (0x04, 0x00);
    HWDetector::setLookedAfterMember (0x01, 0x01);

    // Failure is assumed until the instrument is found; one unanswered read brings the result back
    // to 1, but the remaining rows are still tried.
    int result = 1;
    if (HWDetector::findHardware (&callback, &input, &output))
    {
        unsigned char a, b, c, d;
        HWDetector::getSoftwareRev (a, b, c, d);
        std::printf ("Zelphoran found: output %d (%s), input %d (%s)\n", HWDetector::mFoundOut,
                     output->getName().toRawUTF8(), HWDetector::mFoundIn, input->getName().toRawUTF8());
        std::printf ("Firmware version %d.%d.%d.%d\n", a, b, c, d);

        result = 0;
        for (auto& read : reads)
        {
            unsigned char value = 0;
            if (read.get (output.get(), &value))
                std::printf ("  %-28s %d\n", read.name, value);
            else
            {
                std::printf ("  %-28s no answer\n", read.name);
                result = 1;
            }
        }

        input->stop();
    }
    else
    {
        std::printf ("No Zelphoran found.\n");
    }

    // The ports are closed while their service still exists and is current; only then is the
    // pointer cleared.
    input.reset();
    output.reset();
    MidiService::setCurrent (nullptr);
    return result;
}
} // namespace

int main()
{
   #if JUCE_LINUX || JUCE_BSD
    // Checked before JUCE starts. An empty DISPLAY counts as none, and status 2 keeps this case
    // apart from a failed probe, which gives 1.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        std::fprintf (stderr, "zelphoran_probe shows a progress window and needs a display "
                              "(without one: xvfb-run -a zelphoran_probe)\n");
        return 2;
    }
   #endif

    // Held until main() ends and declared before the initialiser, so it is in place when JUCE
    // starts and is released after JUCE shuts down.
    const auto app = HeadlessApplication::install ("zelphoran_probe");
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const int result = probe();
    // Pushes the report out before JUCE is torn down on return.
    std::fflush (stdout);
    return result;
}
