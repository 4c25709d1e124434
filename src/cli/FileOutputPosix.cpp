// SPDX-License-Identifier: GPL-3.0-or-later
// Files on POSIX systems: links followed, special files written in place, regular
// files replaced by a rename once whole.

#include "FileOutput.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Resolves a path to its final target, then writes it in one of two ways. Standard output and
// special files are written straight to their descriptor. A regular file goes to a temporary file
// in the same folder, which write() syncs, closes and renames over the target. open() must succeed
// before write(), and the two share fd, temporary and replaceByRename: a temporary name that is
// still set marks an unfinished write, which a failure or the destructor unlinks. Reading a whole
// file is separate and keeps no state.
juce::String absolute (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path).getFullPathName();
}

/** Follows symbolic links to what they finally name; the path itself when it is none. */
bool followLinks (juce::String& path, juce::String& error)
{
    // The limit ends a loop of links, such as a to b to a, with ELOOP.
    for (int depth = 0; depth < 40; ++depth)
    {
        struct stat info {};
        // A name that does not exist also ends the walk with success, so a new file, or the
        // missing target of a link, can still be created.
        if (::lstat (path.toRawUTF8(), &info) != 0 || ! S_ISLNK (info.st_mode))
            return true;

        char buffer[4096];
        const auto length = ::readlink (path.toRawUTF8(), buffer, sizeof (buffer) - 1);
        if (length < 0)
        {
            error = FileOutput::reason (errno);
            return false;
        }
        // readlink adds no terminator; the size passed above leaves room for this one.
        buffer[length] = 0;
        const auto linked = juce::String::fromUTF8 (buffer);
        // A relative link counts from the folder of the link, not the working folder: /a/cfg
        // linked to ../b/x.json gives /b/x.json.
        path = juce::File::isAbsolutePath (linked) ? linked
                                                   : juce::File (path).getParentDirectory().getChildFile (linked).getFullPathName();
    }
    error = FileOutput::reason (ELOOP);
    return false;
}

bool writeAll (int fd, const void* data, size_t size)
{
    auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        const auto written = ::write (fd, bytes, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        // A write may take only part of the data, as a pipe often does; the loop goes on with the
        // rest.
        size -= (size_t) written;
    }
    return true;
}
} // namespace

bool FileOutput::makeFolder (const juce::File& folder, juce::String& error)
{
    if (folder.isDirectory())
        return true;

    const auto parent = folder.getParentDirectory();
    // The root is its own parent, which ends the recursion.
    if (parent != folder && ! makeFolder (parent, error))
        return false;

    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0777) == 0 || (errno == EEXIST && folder.isDirectory()))
        return true;

    error = reason (errno);
    return false;
}

FileOutput::~FileOutput()
{
    discardTemporary();
    if (fd >= 0 && ! standardOutput)
        ::close (fd);
}

void FileOutput::discardTemporary()
{
    if (temporary.isNotEmpty())
    {
        ::unlink (temporary.toRawUTF8());
        temporary.clear();
    }
}

bool FileOutput::open (const juce::String& path, juce::String& error)
{
    if (path == "-")
    {
        standardOutput = true;
        fd = STDOUT_FILENO;
        return true;
    }

    target = absolute (path);
    if (! followLinks (target, error))
        return false;

    struct stat info {};
    const bool exists = ::stat (target.toRawUTF8(), &info) == 0;

    if (exists && S_ISDIR (info.st_mode))
    {
        error = reason (EISDIR);
        return false;
    }

    if (exists && ! S_ISREG (info.st_mode))
    {
        // A FIFO, a terminal, a device: written in place, as a shell's > does.
        fd = ::open (target.toRawUTF8(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
        {
            error = reason (errno);
            return false;
        }
        return true;
    }

    // The file's own permission is honoured, although a rename would not need it.
    if (exists && ::access (target.toRawUTF8(), W_OK) != 0)
    {
        error = reason (errno);
        return false;
    }

    const auto folder = juce::File (target).getParentDirectory().getFullPathName();
    auto pattern = (folder + "/." + juce::File (target).getFileName() + ".XXXXXX").toStdString();
    // mkstemp fills in the X's within pattern itself, so pattern then holds the real name. The
    // same folder keeps the later rename on one file system.
    fd = ::mkstemp (pattern.data());
    if (fd < 0)
    {
        error = reason (errno);
        return false;
    }
    temporary = juce::String (pattern);
    ::fcntl (fd, F_SETFD, FD_CLOEXEC);

    if (exists)
    {
        // Owner before mode: a change of owner can clear the set-user-ID and set-group-ID bits,
        // which fchmod then restores.
        [[maybe_unused]] const int owned = ::fchown (fd, info.st_uid, info.st_gid);   // only root can
        ::fchmod (fd, info.st_mode & 07777);
    }
    else
    {
        // What a new file gets from a shell's >: 0666 less the umask.
        const auto mask = ::umask (0);
        ::umask (mask);
        ::fchmod (fd, 0666 & ~mask);
    }

    replaceByRename = true;
    return true;
}

bool FileOutput::write (const void* data, size_t size, juce::String& error)
{
    // Also true after a replacing write has closed its file, so a second write needs a new open().
    if (fd < 0)
    {
        error = reason (EBADF);
        return false;
    }

    if (! writeAll (fd, data, size))
    {
        // Taken before the unlink, which may change errno.
        error = reason (errno);
        discardTemporary();
        return false;
    }

    if (! replaceByRename)
        return true;

    // On the disk before the rename, so that a crash leaves the old file or the new one.
    const bool synced = ::fsync (fd) == 0;
    // Saved now, since close may overwrite it.
    const int syncError = errno;
    const bool closed = ::close (fd) == 0;
    const int closeError = errno;
    fd = -1;

    if (! synced || ! closed)
    {
        error = reason (! synced ? syncError : closeError);
        discardTemporary();
        return false;
    }

    if (::rename (temporary.toRawUTF8(), target.toRawUTF8()) != 0)
    {
        error = reason (errno);
        discardTemporary();
        return false;
    }
    // The temporary name is gone after the rename; forgetting it leaves the destructor nothing to
    // unlink.
    temporary.clear();
    return true;
}

bool readWholeFile (const juce::String& path, juce::MemoryBlock& data, juce::String& error)
{
    const bool standardInput = path == "-";
    const int fd = standardInput ? STDIN_FILENO : ::open (absolute (path).toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        error = FileOutput::reason (errno);
        return false;
    }

    data.reset();
    char buffer[65536];
    bool ok = true;
    for (;;)
    {
        const auto got = ::read (fd, buffer, sizeof (buffer));
        if (got == 0)
            break;
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            error = FileOutput::reason (errno);
            ok = false;
            break;
        }
        // A settings file is small; anything much larger is not one.
        if (data.getSize() + (size_t) got > (size_t) 1 << 20)
        {
            // Exactly 1048576 bytes still pass. One byte more fails, and data keeps the blocks
            // read before.
            error = "too large for a settings file";
            ok = false;
            break;
        }
        data.append (buffer, (size_t) got);
    }

    if (! standardInput)
        ::close (fd);
    return ok;
}
