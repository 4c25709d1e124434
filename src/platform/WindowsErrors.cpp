// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowsErrors.h"

#include "FileOutput.h"

#include <windows.h>

#include <cerrno>

// Turns Windows error codes into errno numbers and readable text. errnoOf folds related codes into
// one errno, so a sharing or lock violation counts as EACCES just like a denied access, and a code
// without a case becomes EIO. reason builds on it and asks Windows for its own text only when EIO
// comes back.
int WindowsErrors::errnoOf (unsigned long error)
{
    switch (error)
    {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
        return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    default:
        return EIO;
    }
}

juce::String WindowsErrors::reason (unsigned long error)
{
    const int number = errnoOf (error);
    if (number != EIO)
        return FileOutput::reason (number);

    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER Windows allocates the text and writes its address through &text, hence
    // the cast; IGNORE_INSERTS leaves placeholders such as %1 alone, as no arguments are passed.
    const auto length = FormatMessageW (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, (DWORD)error, 0, (LPWSTR)&text, 0, nullptr);
    juce::String words = length > 0 ? juce::String (text).trim().trimCharactersAtEnd (".") : juce::String();
    // Comes after words has copied the text; if the call failed, text is still null, which
    // LocalFree accepts.
    LocalFree (text);
    return words.isNotEmpty() ? words : "Windows error " + juce::String ((juce::int64)error);
}
