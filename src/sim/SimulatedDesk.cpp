// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimulatedDesk.h"

// Sets up a desk of virtual MIDI devices in its constructor and takes it down in its destructor.
// The devices plug into one service in a fixed order, which their port numbers follow, so the
// order of the statements matters. The service has to outlive the devices built on it.
SimulatedDesk::SimulatedDesk (const Options& options)
{
    service.plugIn (silentPortName, nullptr);

    if (options.withThreeByteKeyboard)
        threeByteKeyboard = std::make_unique<OtherMakerDevice> (service, threeByteKeyboardName);
    oneByteKeyboard = std::make_unique<OtherMakerDevice> (service, oneByteKeyboardName,
                                                          OtherMakerDevice::ManufacturerId::oneByte);

    // Both instruments get the same timings, set after they have plugged themselves in.
    auto make = [&] (const char* name)
    {
        auto zelphoran = std::make_unique<SimulatedZelphoran> (service, name);
        zelphoran->setAnswerDelayMs (options.answerDelayMs);
        zelphoran->setRebootDelayMs (options.rebootDelayMs);
        zelphoran->setAutoRestartAfterUploadMs (options.autoRestartAfterUploadMs);
        return zelphoran;
    };

    if (options.withInstrument)
        instrument = make (instrumentName);
    if (options.withSecondInstrument)
        secondInstrument = make (secondInstrumentName);
}

SimulatedDesk::~SimulatedDesk()
{
    secondInstrument.reset();
    instrument.reset();
    oneByteKeyboard.reset();
    threeByteKeyboard.reset();
}
