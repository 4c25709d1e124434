// SPDX-License-Identifier: GPL-3.0-or-later
// Files on Windows. A regular file is written beside its place and put there once
// whole (ReplaceFileW keeps an old file's attributes, its security and its creation
// time); a device (NUL, CON) or a named pipe is written in place. Windows has no
// FIFOs in the file system, and a symbolic link is written through to its target as
// on Linux. Handles, not CRT descriptors: the C library's own file calls take the ANSI
// code page, and a folder "Synthés" must work.

#include "FileOutput.h"
#include "FileOutputSystem.h"

#include "WindowsErrors.h"

#include <windows.h>

#include <cerrno>

namespace
{
HANDLE toHandle (int fd)
{
    return (HANDLE)(intptr_t)fd;
}

int fromHandle (HANDLE handle)
{
    // Kernel handles are multiples of four below 2^24 in practice; an int holds them.
    return (int)(intptr_t)handle;
}

/** What a symbolic link (or a chain of them) finally names; the path itself when it
    is none or does not exist yet. */
juce::String finalPath (const juce::String& path)
{
    const auto attributes = GetFileAttributesW (path.toWideCharPointer());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return path;

    auto handle =
        CreateFileW (path.toWideCharPointer(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return path;

    wchar_t buffer[32768];
    const auto length =
        GetFinalPathNameByHandleW (handle, buffer, (DWORD)std::size (buffer), FILE_NAME_NORMALIZED);
    CloseHandle (handle);
    if (length == 0 || length >= std::size (buffer))
        return path;

    juce::String resolved (buffer);
    if (resolved.startsWith ("\\\\?\\UNC\\"))
        resolved = "\\\\" + resolved.substring (8);
    else if (resolved.startsWith ("\\\\?\\"))
        resolved = resolved.substring (4);
    return resolved;
}

bool writeAll (HANDLE handle, const void* data, size_t size)
{
    auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        DWORD written = 0;
        const auto chunk = (DWORD)juce::jmin (size, (size_t)1 << 20);
        if (!WriteFile (handle, bytes, chunk, &written, nullptr))
            return false;
        bytes += written;
        size -= written;
    }
    return true;
}
} // namespace

bool FileOutputSystem::makeOneFolder (const juce::File& folder, juce::String& error)
{
    if (CreateDirectoryW (folder.getFullPathName().toWideCharPointer(), nullptr) ||
        (GetLastError() == ERROR_ALREADY_EXISTS && folder.isDirectory()))
        return true;

    error = WindowsErrors::reason (GetLastError());
    return false;
}

FileOutput::~FileOutput()
{
    if (fd >= 0 && !standardOutput)
        CloseHandle (toHandle (fd));
    fd = -1;
    discardTemporary();
}

void FileOutput::discardTemporary()
{
    if (temporary.isNotEmpty())
    {
        if (fd >= 0 && !standardOutput)
        {
            CloseHandle (toHandle (fd));
            fd = -1;
        }
        DeleteFileW (temporary.toWideCharPointer());
        temporary.clear();
    }
}

bool FileOutput::open (const juce::String& path, juce::String& error)
{
    if (path == "-")
    {
        standardOutput = true;
        fd = fromHandle (GetStdHandle (STD_OUTPUT_HANDLE));
        return true;
    }

    target = finalPath (FileOutputSystem::absolute (path));
    const auto attributes = GetFileAttributesW (target.toWideCharPointer());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;

    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    {
        error = reason (EISDIR);
        return false;
    }

    // The file's own permission is honoured, although a replace would not need it.
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
    {
        error = reason (EACCES);
        return false;
    }

    if (exists || target.startsWith ("\\\\.\\"))
    {
        // A device or a pipe is written in place, as a shell's > does.
        auto handle =
            CreateFileW (target.toWideCharPointer(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE && GetFileType (handle) != FILE_TYPE_DISK)
        {
            fd = fromHandle (handle);
            return true;
        }
        if (handle == INVALID_HANDLE_VALUE)
        {
            error = WindowsErrors::reason (GetLastError());
            return false;
        }
        CloseHandle (handle);
    }

    const juce::File file (target);
    for (int attempt = 0;; ++attempt)
    {
        const auto name =
            "." + file.getFileName() + "." +
            juce::String::toHexString (juce::Random::getSystemRandom().nextInt()).paddedLeft ('0', 8);
        temporary = file.getSiblingFile (name).getFullPathName();
        auto handle = CreateFileW (temporary.toWideCharPointer(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE)
        {
            fd = fromHandle (handle);
            break;
        }

        const auto failure = GetLastError();
        temporary.clear();
        if (failure != ERROR_FILE_EXISTS || attempt > 100)
        {
            error = WindowsErrors::reason (failure);
            return false;
        }
    }

    replaceByRename = true;
    return true;
}

bool FileOutput::writeEverything (const void* data, size_t size, juce::String& error)
{
    if (writeAll (toHandle (fd), data, size))
        return true;
    error = WindowsErrors::reason (GetLastError());
    return false;
}

bool FileOutput::flushAndClose (juce::String& error)
{
    const auto handle = toHandle (fd);
    const bool flushed = FlushFileBuffers (handle) != 0;
    const auto flushError = GetLastError();
    CloseHandle (handle);
    fd = -1;
    if (!flushed)
        error = WindowsErrors::reason (flushError);
    return flushed;
}

bool FileOutput::moveIntoPlace (juce::String& error)
{
    const auto from = temporary.toWideCharPointer();
    const auto to = target.toWideCharPointer();
    const auto oldAttributes = GetFileAttributesW (to);
    const bool replaced =
        oldAttributes != INVALID_FILE_ATTRIBUTES
            ? ReplaceFileW (to, from, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
            : MoveFileExW (from, to, MOVEFILE_WRITE_THROUGH) != 0;
    if (!replaced)
    {
        error = WindowsErrors::reason (GetLastError());
        return false;
    }

    // ReplaceFileW keeps the old file's attributes on Windows; Wine's does not. Said
    // again, so that a hidden or archived file stays so wherever the tool runs.
    if (oldAttributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW (to, oldAttributes);
    return true;
}

FileOutputSystem::ReadHandle FileOutputSystem::openToRead (const juce::String& path, juce::String& error)
{
    const auto handle =
        path == "-" ? GetStdHandle (STD_INPUT_HANDLE)
                    : CreateFileW (path.toWideCharPointer(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr)
        return (ReadHandle)handle;
    error = WindowsErrors::reason (GetLastError());
    return noHandle;
}

std::int64_t FileOutputSystem::readSome (ReadHandle handle, char* buffer, size_t size, juce::String& error)
{
    DWORD got = 0;
    if (ReadFile ((HANDLE)handle, buffer, (DWORD)size, &got, nullptr))
        return got;

    // The writer of a pipe closing its end is the end of the data.
    const auto failure = GetLastError();
    if (failure == ERROR_BROKEN_PIPE)
        return 0;
    error = WindowsErrors::reason (failure);
    return -1;
}

void FileOutputSystem::closeRead (ReadHandle handle)
{
    CloseHandle ((HANDLE)handle);
}
