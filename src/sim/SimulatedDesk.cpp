#include "SimulatedDesk.h"

SimulatedDesk::SimulatedDesk (const Options& options)
{
    service.plugIn (silentPortName, nullptr);

    if (options.withThreeByteKeyboard)
        threeByteKeyboard = std::make_unique<OtherMakerDevice> (service, threeByteKeyboardName);
    oneByteKeyboard = std::make_unique<OtherMakerDevice> (service, oneByteKeyboardName,
                                                          OtherMakerDevice::ManufacturerId::oneByte);

    if (options.withInstrument)
    {
        instrument = std::make_unique<SimulatedZelphoran> (service, instrumentName);
        instrument->setAnswerDelayMs (options.answerDelayMs);
        instrument->setRebootDelayMs (options.rebootDelayMs);
        instrument->setAutoRestartAfterUploadMs (options.autoRestartAfterUploadMs);
    }
}

SimulatedDesk::~SimulatedDesk()
{
    instrument.reset();
    oneByteKeyboard.reset();
    threeByteKeyboard.reset();
}
