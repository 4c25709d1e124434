// SPDX-License-Identifier: GPL-3.0-or-later
#include "DemoDesk.h"

#include "platform/FileOutput.h"
#include "platform/SystemFolders.h"
#include "sim/InstrumentState.h"

namespace
{
SimulatedDesk::Options deskOptions()
{
    SimulatedDesk::Options options;
    // Each answer takes a moment, as over a USB link.
    options.answerDelayMs = 2;
    options.rebootDelayMs = 1000;
    // A person restarts the instrument once the upload is over.
    options.autoRestartAfterUploadMs = 500;
    return options;
}
} // namespace

DemoDesk::DemoDesk (const juce::File& file)
    : stateFile (file), desk (deskOptions()), instrument (desk.getInstrument())
{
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
    return SystemFolders::stateFolder().getChildFile ("demo-instrument.json");
}

void DemoDesk::load()
{
    // No state yet: a new instrument. A state that cannot be read: a new instrument
    // too, but the person is told, since the state they left is lost.
    if (! stateFile.exists())
        return;
    if (stateFile.isDirectory())
    {
        loadProblem = "it is a folder";
        return;
    }

    loadedText = stateFile.loadFileAsString();
    const auto state = InstrumentState::read (loadedText);
    loadProblem = state.problem;
    state.applyTo (*instrument);
}

bool DemoDesk::save (juce::String& error) const
{
    // Another run may make the folder, or one above it, at the same moment.
    if (! FileOutput::makeFolder (stateFile.getParentDirectory(), error))
        return false;

    // A run that changed nothing (a get, a detect) leaves the file as it was.
    const auto text = InstrumentState::textOf (*instrument);
    if (text == loadedText && stateFile.existsAsFile())
        return true;

    // Replaced whole or not at all.
    FileOutput output;
    return output.open (stateFile.getFullPathName(), error) && output.write (text.toRawUTF8(), text.getNumBytesAsUTF8(), error);
}
