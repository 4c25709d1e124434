// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstanceLock.h"

#include <windows.h>

namespace
{
/** The user's session: named objects under "Local\" belong to it, and the pipe's name
    carries it, since pipe names are shared by the whole machine. */
juce::String sessionKey()
{
    DWORD session = 0;
    ProcessIdToSessionId (GetCurrentProcessId(), &session);

    wchar_t user[256] = {};
    DWORD length = (DWORD) std::size (user);
    if (! GetUserNameW (user, &length))
        user[0] = 0;

    // A pipe's name may hold any character but the backslash.
    return juce::String (session) + "-" + juce::String (user).replaceCharacter ('\\', '_');
}
} // namespace

InstanceLock::~InstanceLock()
{
    if (handle != -1)
        CloseHandle ((HANDLE) handle);
}

bool InstanceLock::tryAcquire()
{
    if (handle != -1)
        return true;

    const auto name = "Local\\ZelphoranConnection-" + sessionKey();
    auto mutex = CreateMutexW (nullptr, FALSE, name.toWideCharPointer());
    if (mutex == nullptr)
        return true;   // nothing to keep a lock with: nothing can be in the way either

    if (GetLastError() == ERROR_ALREADY_EXISTS)
    {
        CloseHandle (mutex);
        return false;
    }

    handle = (juce::pointer_sized_int) mutex;
    return true;
}

juce::String InstanceLock::channelName()
{
    return "zelphoran-connection-" + sessionKey();
}

void InstanceLock::allowRunningInstanceToComeForward()
{
    // Windows lets only the program in front bring a window forward: this launch is,
    // and lends the right to the instance it hands over to.
    AllowSetForegroundWindow (ASFW_ANY);
}
