// SPDX-License-Identifier: GPL-3.0-or-later
#include "DemoStateLock.h"

#include "platform/WindowsErrors.h"

#include <windows.h>

// The handle holds the lock for as long as it stays open, so the lock's lifetime is this object's.
// The value -1 stands for no handle, the same value as INVALID_HANDLE_VALUE.
DemoStateLock::~DemoStateLock()
{
    if (handle != -1)
        CloseHandle ((HANDLE) handle);   // releases the lock
}

bool DemoStateLock::openLockFile (juce::String& error)
{
    // The share flags let other processes open the same file, so competition for it shows in
    // tryLock, not here. OPEN_ALWAYS creates the file when it is missing.
    auto file = CreateFileW (lockFile.getFullPathName().toWideCharPointer(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        error = WindowsErrors::reason (GetLastError());
        return false;
    }
    handle = (juce::pointer_sized_int) file;
    return true;
}

DemoStateLock::Attempt DemoStateLock::tryLock (juce::String& error)
{
    // A zeroed OVERLAPPED starts the range at offset 0.
    OVERLAPPED whole {};
    if (LockFileEx ((HANDLE) handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole))
        return Attempt::taken;

    const auto failure = GetLastError();
    // Another handle holds the range: an expected answer, so error stays untouched.
    if (failure == ERROR_LOCK_VIOLATION || failure == ERROR_IO_PENDING)
        return Attempt::busy;

    error = WindowsErrors::reason (failure);
    return Attempt::failed;
}
