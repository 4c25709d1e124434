// SPDX-License-Identifier: GPL-3.0-or-later
// Windows' own MIDI service behind WinMM::Api, and the system's MIDI service built on it.
#include "WinMMApi.h"
#include "WinMMMidiService.h"

#include <windows.h>
#include <mmsystem.h>
#include <tlhelp32.h>

#ifndef DRV_QUERYDEVICEINTERFACE
 #define DRV_RESERVED                  0x0800
 #define DRV_QUERYDEVICEINTERFACE      (DRV_RESERVED + 12)
 #define DRV_QUERYDEVICEINTERFACESIZE  (DRV_RESERVED + 13)
#endif

#include <cstddef>

// WinMM::Header is MIDIHDR, and the values are mmsystem.h's.
static_assert (sizeof (WinMM::Header) == sizeof (MIDIHDR));
static_assert (offsetof (WinMM::Header, data) == offsetof (MIDIHDR, lpData));
static_assert (offsetof (WinMM::Header, bufferLength) == offsetof (MIDIHDR, dwBufferLength));
static_assert (offsetof (WinMM::Header, bytesRecorded) == offsetof (MIDIHDR, dwBytesRecorded));
static_assert (offsetof (WinMM::Header, user) == offsetof (MIDIHDR, dwUser));
static_assert (offsetof (WinMM::Header, flags) == offsetof (MIDIHDR, dwFlags));
static_assert (offsetof (WinMM::Header, next) == offsetof (MIDIHDR, lpNext));
static_assert (offsetof (WinMM::Header, offset) == offsetof (MIDIHDR, dwOffset));
static_assert (WinMM::badDeviceId == MMSYSERR_BADDEVICEID && WinMM::allocated == MMSYSERR_ALLOCATED
               && WinMM::noMem == MMSYSERR_NOMEM && WinMM::invalidHandle == MMSYSERR_INVALHANDLE
               && WinMM::notEnabled == MMSYSERR_NOTENABLED && WinMM::invalidParam == MMSYSERR_INVALPARAM);
static_assert (WinMM::unprepared == MIDIERR_UNPREPARED && WinMM::stillPlaying == MIDIERR_STILLPLAYING
               && WinMM::notReady == MIDIERR_NOTREADY && WinMM::noDevice == MIDIERR_NODEVICE);
static_assert (WinMM::inOpen == MIM_OPEN && WinMM::inClose == MIM_CLOSE && WinMM::inData == MIM_DATA
               && WinMM::inLongData == MIM_LONGDATA && WinMM::inError == MIM_ERROR && WinMM::inLongError == MIM_LONGERROR
               && WinMM::inMoreData == MIM_MOREDATA);
static_assert (WinMM::outOpen == MOM_OPEN && WinMM::outClose == MOM_CLOSE && WinMM::outDone == MOM_DONE);
static_assert (WinMM::headerDone == MHDR_DONE && WinMM::headerPrepared == MHDR_PREPARED && WinMM::headerInQueue == MHDR_INQUEUE);

namespace
{
MIDIHDR* native (WinMM::Header* header) { return reinterpret_cast<MIDIHDR*> (header); }
HMIDIIN in (WinMM::Handle device) { return static_cast<HMIDIIN> (device); }
HMIDIOUT out (WinMM::Handle device) { return static_cast<HMIDIOUT> (device); }

/** The interface path of a device (DRV_QUERYDEVICEINTERFACE), as JUCE reads it. */
template <typename Send>
juce::String interfaceOf (Send send)
{
    ULONG size = 0;
    WCHAR path[512] {};
    if (send (DRV_QUERYDEVICEINTERFACESIZE, (DWORD_PTR) &size, 0) == MMSYSERR_NOERROR
        && juce::isPositiveAndBelow (size, sizeof (path))
        && send (DRV_QUERYDEVICEINTERFACE, (DWORD_PTR) path, sizeof (path)) == MMSYSERR_NOERROR)
        return path;
    return {};
}

class SystemWinMM final : public WinMM::Api
{
public:
    juce::uint32 numInputs() override { return midiInGetNumDevs(); }
    juce::uint32 numOutputs() override { return midiOutGetNumDevs(); }

    WinMM::Result inputName (juce::uint32 device, juce::String& name) override
    {
        MIDIINCAPSW caps {};
        const auto result = midiInGetDevCapsW (device, &caps, sizeof (caps));
        if (result == MMSYSERR_NOERROR)
            name = caps.szPname;
        return result;
    }

    WinMM::Result outputName (juce::uint32 device, juce::String& name) override
    {
        MIDIOUTCAPSW caps {};
        const auto result = midiOutGetDevCapsW (device, &caps, sizeof (caps));
        if (result == MMSYSERR_NOERROR)
            name = caps.szPname;
        return result;
    }

    juce::String inputInterface (juce::uint32 device) override
    {
        return interfaceOf ([device] (UINT m, DWORD_PTR a, DWORD_PTR b) { return midiInMessage ((HMIDIIN) (UINT_PTR) device, m, a, b); });
    }

    juce::String outputInterface (juce::uint32 device) override
    {
        return interfaceOf ([device] (UINT m, DWORD_PTR a, DWORD_PTR b) { return midiOutMessage ((HMIDIOUT) (UINT_PTR) device, m, a, b); });
    }

    WinMM::Result inOpen (WinMM::Handle* device, juce::uint32 index, WinMM::Callback callback,
                          juce::pointer_sized_uint instance) override
    {
        HMIDIIN h = nullptr;
        const auto result = midiInOpen (&h, index, (DWORD_PTR) callback, (DWORD_PTR) instance, CALLBACK_FUNCTION);
        *device = h;
        return result;
    }
    WinMM::Result inPrepareHeader (WinMM::Handle d, WinMM::Header* h) override { return midiInPrepareHeader (in (d), native (h), sizeof (MIDIHDR)); }
    WinMM::Result inUnprepareHeader (WinMM::Handle d, WinMM::Header* h) override { return midiInUnprepareHeader (in (d), native (h), sizeof (MIDIHDR)); }
    WinMM::Result inAddBuffer (WinMM::Handle d, WinMM::Header* h) override { return midiInAddBuffer (in (d), native (h), sizeof (MIDIHDR)); }
    WinMM::Result inStart (WinMM::Handle d) override { return midiInStart (in (d)); }
    WinMM::Result inStop (WinMM::Handle d) override { return midiInStop (in (d)); }
    WinMM::Result inReset (WinMM::Handle d) override { return midiInReset (in (d)); }
    WinMM::Result inClose (WinMM::Handle d) override { return midiInClose (in (d)); }

    WinMM::Result outOpen (WinMM::Handle* device, juce::uint32 index, WinMM::Callback callback,
                           juce::pointer_sized_uint instance) override
    {
        HMIDIOUT h = nullptr;
        const auto result = midiOutOpen (&h, index, (DWORD_PTR) callback, (DWORD_PTR) instance, CALLBACK_FUNCTION);
        *device = h;
        return result;
    }
    WinMM::Result outShortMsg (WinMM::Handle d, juce::uint32 message) override { return midiOutShortMsg (out (d), message); }
    WinMM::Result outPrepareHeader (WinMM::Handle d, WinMM::Header* h) override { return midiOutPrepareHeader (out (d), native (h), sizeof (MIDIHDR)); }
    WinMM::Result outUnprepareHeader (WinMM::Handle d, WinMM::Header* h) override { return midiOutUnprepareHeader (out (d), native (h), sizeof (MIDIHDR)); }
    WinMM::Result outLongMsg (WinMM::Handle d, WinMM::Header* h) override { return midiOutLongMsg (out (d), native (h), sizeof (MIDIHDR)); }
    WinMM::Result outReset (WinMM::Handle d) override { return midiOutReset (out (d)); }
    WinMM::Result outClose (WinMM::Handle d) override { return midiOutClose (out (d)); }
};
} // namespace

WinMM::Api& WinMM::system()
{
    static SystemWinMM winmm;
    return winmm;
}

std::unique_ptr<MidiService> MidiService::makeSystem() { return std::make_unique<WinMMMidiService> (WinMM::system()); }

namespace
{
/** A thread of this process by the name it gave itself; null when there is none. */
HANDLE openThreadNamed (const wchar_t* wanted)
{
    using GetDescription = HRESULT (WINAPI*) (HANDLE, PWSTR*);
    const auto getDescription = (GetDescription) (void*) GetProcAddress (GetModuleHandleW (L"kernel32.dll"),
                                                                         "GetThreadDescription");
    const auto snapshot = getDescription != nullptr ? CreateToolhelp32Snapshot (TH32CS_SNAPTHREAD, 0) : INVALID_HANDLE_VALUE;
    if (snapshot == INVALID_HANDLE_VALUE)
        return nullptr;

    HANDLE found = nullptr;
    THREADENTRY32 entry {};
    entry.dwSize = sizeof (entry);
    for (auto more = Thread32First (snapshot, &entry); more && found == nullptr; more = Thread32Next (snapshot, &entry))
    {
        if (entry.th32OwnerProcessID != GetCurrentProcessId())
            continue;
        const auto thread = OpenThread (THREAD_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, entry.th32ThreadID);
        if (thread == nullptr)
            continue;
        PWSTR name = nullptr;
        if (SUCCEEDED (getDescription (thread, &name)) && name != nullptr && lstrcmpW (name, wanted) == 0)
            found = thread;
        LocalFree (name);
        if (found == nullptr)
            CloseHandle (thread);
    }
    CloseHandle (snapshot);
    return found;
}
} // namespace

void MidiService::releaseSystem()
{
    // Wine's ALSA MIDI driver (winealsa.drv, Wine 8) hands its reports over on a thread
    // of its own, "winealsa_midi_notify", which waits for them inside the driver's Unix
    // side. Ending the process ends that thread where it waits, and Wine then faults in
    // it (an access violation executing on its own stack, right after NtTerminateProcess):
    // whichever comes first, the process's end or the fault, decides between the
    // program's status and a segmentation fault (139). The driver ends the thread itself
    // when it is freed (DRV_FREE), which Wine does too late, while the process unloads,
    // after every other thread was ended. So it is told here, once every port is closed,
    // and its thread is waited for. Windows has no such driver: nothing happens there.
    const auto ntdll = GetModuleHandleW (L"ntdll.dll");
    const auto driver = GetModuleHandleW (L"winealsa.drv");
    if (ntdll == nullptr || GetProcAddress (ntdll, "wine_get_version") == nullptr || driver == nullptr)
        return;

    using DriverProc = LRESULT (CALLBACK*) (DWORD_PTR, HANDLE, UINT, LPARAM, LPARAM);
    const auto driverProc = (DriverProc) (void*) GetProcAddress (driver, "DriverProc");
    if (driverProc == nullptr)
        return;

    const auto notifyThread = openThreadNamed (L"winealsa_midi_notify");
    driverProc (0, nullptr, DRV_FREE, 0, 0);
    if (notifyThread != nullptr)
    {
        WaitForSingleObject (notifyThread, 1000);
        CloseHandle (notifyThread);
    }
}
