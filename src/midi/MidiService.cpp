#include "MidiService.h"

#include "SystemMidiService.h"

#include <atomic>

namespace
{
std::atomic<MidiService*> installedService { nullptr };
}

MidiService& MidiService::current()
{
    static SystemMidiService system;
    if (auto* service = installedService.load())
        return *service;
    return system;
}

void MidiService::setCurrent (MidiService* service)
{
    installedService.store (service);
}
