#include "DemoDesk.h"

#include "FileOutput.h"

#include "protocol/SettingTable.h"

DemoDesk::DemoDesk (const juce::File& file) : stateFile (file)
{
    service.plugIn ("Midi Through Port-0", nullptr);
    keyboard = std::make_unique<OtherMakerDevice> (service, "USB Keystation 49");
    synthesizer = std::make_unique<OtherMakerDevice> (service, "Arvel KX-61 MIDI 1", OtherMakerDevice::ManufacturerId::oneByte);
    instrument = std::make_unique<SimulatedZelphoran> (service, "Zelphoran MIDI 1");

    instrument->setAnswerDelayMs (2);
    instrument->setRebootDelayMs (1000);
    // A person restarts the instrument once the upload is over.
    instrument->setAutoRestartAfterUploadMs (500);

    // The instrument's own defaults when nothing was saved yet.
    instrument->setSetting (SimulatedZelphoran::channelIn, 16);
    instrument->setSetting (SimulatedZelphoran::channelOut, 0);
    instrument->setSetting (SimulatedZelphoran::audioGateThreshold, 1);
    instrument->setSetting (SimulatedZelphoran::keyboardMode, 0);
    instrument->setSetting (SimulatedZelphoran::legato, 0);
    instrument->setSetting (SimulatedZelphoran::lfoRetrig, 1);
    instrument->setSetting (SimulatedZelphoran::velocityCurve, 0);
    instrument->setSetting (SimulatedZelphoran::aftertouchCurve, 0);
    instrument->setSetting (SimulatedZelphoran::arpHold, 0);
    instrument->setFirmwareVersion (1, 0, 0, 9);
    // Its new firmware starts from these, as a real instrument's may after an update.
    instrument->resetSettingsOnNewFirmware (true);

    load();
}

DemoDesk::~DemoDesk()
{
    instrument.reset();
    synthesizer.reset();
    keyboard.reset();
}

bool DemoDesk::finish (juce::String& error)
{
    // A message sent just before the end (a restart into the loader, a setting) is on
    // its way: a real instrument takes it although the program has gone.
    instrument->waitUntilMessagesTaken (1000);

    // A completed upload: the person at the desk restarts the instrument, as the tool asks.
    if (instrument->isUploadComplete() && instrument->getMode() == SimulatedZelphoran::Mode::loader)
        instrument->restart();

    return save (error);
}

juce::File DemoDesk::defaultStateFile()
{
    auto folder = juce::SystemStats::getEnvironmentVariable ("XDG_STATE_HOME", {});
    const juce::File base = juce::File::isAbsolutePath (folder)
                                ? juce::File (folder)
                                : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/state");
    return base.getChildFile ("zelphoran").getChildFile ("demo-instrument.json");
}

void DemoDesk::load()
{
    // No state yet: a new instrument. A state that cannot be read: a new instrument
    // too, but the person is told, since the state they left is lost.
    if (! stateFile.exists())
        return;

    juce::var state;
    if (stateFile.isDirectory())
        loadProblem = "it is a folder";
    else if (const auto parsed = juce::JSON::parse (stateFile.loadFileAsString(), state); parsed.failed())
        loadProblem = parsed.getErrorMessage();

    auto* object = state.getDynamicObject();
    if (object == nullptr)
    {
        if (loadProblem.isEmpty())
            loadProblem = "it holds no state";
        return;
    }

    if (auto* settings = object->getProperty ("settings").getDynamicObject())
        for (auto& s : SettingTable::all())
            if (settings->hasProperty (s.name))
                if (const int value = (int) settings->getProperty (s.name); value >= 0 && s.takes ((unsigned char) value))
                    instrument->setSetting ((SimulatedZelphoran::Setting) s.setCommand, (unsigned char) value);

    const auto version = juce::StringArray::fromTokens (object->getProperty ("firmware").toString(), ".", {});
    if (version.size() == 4)
        instrument->setFirmwareVersion ((unsigned char) version[0].getIntValue(), (unsigned char) version[1].getIntValue(),
                                        (unsigned char) version[2].getIntValue(), (unsigned char) version[3].getIntValue());

    if ((bool) object->getProperty ("inLoader"))
        instrument->startInLoader();
}

bool DemoDesk::save (juce::String& error) const
{
    auto settings = std::make_unique<juce::DynamicObject>();
    for (auto& s : SettingTable::all())
        settings->setProperty (s.name, (int) instrument->getSetting ((SimulatedZelphoran::Setting) s.setCommand));

    auto state = std::make_unique<juce::DynamicObject>();
    state->setProperty ("settings", juce::var (settings.release()));
    state->setProperty ("firmware", instrument->getFirmwareVersion());
    // Rebooting into the loader counts as being there: that is where it comes up.
    const auto mode = instrument->getMode();
    state->setProperty ("inLoader", mode == SimulatedZelphoran::Mode::loader || mode == SimulatedZelphoran::Mode::rebooting);

    // Another run may make the folder at the same moment: there it is, then.
    if (const auto made = stateFile.getParentDirectory().createDirectory();
        made.failed() && ! stateFile.getParentDirectory().isDirectory())
    {
        error = made.getErrorMessage();
        return false;
    }

    // Replaced whole or not at all.
    FileOutput output;
    const auto text = juce::JSON::toString (juce::var (state.release()));
    return output.open (stateFile.getFullPathName(), error) && output.write (text.toRawUTF8(), text.getNumBytesAsUTF8(), error);
}
