// SPDX-License-Identifier: GPL-3.0-or-later
// Files on POSIX systems: links followed, special files written in place, regular
// files replaced by a rename once whole.

#include "FileOutput.h"
#include "FileOutputSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** Follows symbolic links to what they finally name; the path itself when it is none. */
bool followLinks (juce::String& path, juce::String& error)
{
    // The bound ends a circle of links, such as a to b to a, with ELOOP. One pass must find
    // something that is no link, so at most 39 links in a row are followed.
    for (int depth = 0; depth < 40; ++depth)
    {
        struct stat info
        {
        };
        // A path that lstat cannot find also counts as the end. A new file passes this way, and so
        // does a link whose target is missing: the file is then made where the link points.
        if (::lstat (path.toRawUTF8(), &info) != 0 || !S_ISLNK (info.st_mode))
            return true;

        char buffer[4096];
        const auto length = ::readlink (path.toRawUTF8(), buffer, sizeof (buffer) - 1);
        if (length < 0)
        {
            error = FileOutput::reason (errno);
            return false;
        }
        // readlink writes no terminating zero, and the byte held back from its size leaves room
        // for this one.
        buffer[length] = 0;
        const auto linked = juce::String::fromUTF8 (buffer);
        // A relative link counts from the folder that holds the link, not from the working folder:
        // /home/a/link naming ../b/f becomes /home/b/f.
        path = juce::File::isAbsolutePath (linked)
                   ? linked
                   : juce::File (path).getParentDirectory().getChildFile (linked).getFullPathName();
    }
    error = FileOutput::reason (ELOOP);
    return false;
}

bool writeAll (int fd, const void* data, size_t size)
{
    auto* bytes = static_cast<const char*> (data);
    // One call may take only part of the data, as a pipe can: of 10 bytes with 4 written, the next
    // pass offers the remaining 6.
    while (size > 0)
    {
        const auto written = ::write (fd, bytes, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            // errno is left as write set it, for writeEverything to turn into words.
            return false;
        }
        bytes += written;
        size -= (size_t)written;
    }
    return true;
}
} // namespace

bool FileOutputSystem::makeOneFolder (const juce::File& folder, juce::String& error)
{
    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0777) == 0 ||
        (errno == EEXIST && folder.isDirectory()))
        return true;

    error = FileOutput::reason (errno);
    return false;
}

FileOutput::~FileOutput()
{
    // After a finished write the temporary name is empty and nothing is removed. Otherwise the
    // unfinished file goes, while the target keeps its old content.
    discardTemporary();
    if (fd >= 0 && !standardOutput)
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

    target = FileOutputSystem::absolute (path);
    if (!followLinks (target, error))
        return false;

    struct stat info
    {
    };
    // Any failure of stat counts as a new file. If the cause is a missing folder, mkstemp meets it
    // below and gives the reason.
    const bool exists = ::stat (target.toRawUTF8(), &info) == 0;

    if (exists && S_ISDIR (info.st_mode))
    {
        error = reason (EISDIR);
        return false;
    }

    if (exists && !S_ISREG (info.st_mode))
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

    // The temporary file stands in the target's own folder because rename cannot cross file
    // systems. For /home/a/x.bin the pattern is /home/a/.x.bin.XXXXXX, and mkstemp writes the name
    // it chose over the X's in the string itself.
    const auto folder = juce::File (target).getParentDirectory().getFullPathName();
    auto pattern = (folder + "/." + juce::File (target).getFileName() + ".XXXXXX").toStdString();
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
        // The owner is set before the mode, since a change of owner can clear the set-user-ID and
        // set-group-ID bits that fchmod then restores.
        [[maybe_unused]] const int owned = ::fchown (fd, info.st_uid, info.st_gid); // only root can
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

bool FileOutput::writeEverything (const void* data, size_t size, juce::String& error)
{
    if (writeAll (fd, data, size))
        return true;
    error = reason (errno);
    return false;
}

bool FileOutput::flushAndClose (juce::String& error)
{
    const bool synced = ::fsync (fd) == 0;
    // Saved at once because close may change errno. When both calls fail, the reason given is that
    // of fsync, the earlier one.
    const int syncError = errno;
    const bool closed = ::close (fd) == 0;
    const int closeError = errno;
    // Forgotten even when close failed: the number may soon belong to another file, which the
    // destructor would otherwise close.
    fd = -1;
    if (synced && closed)
        return true;
    error = reason (!synced ? syncError : closeError);
    return false;
}

bool FileOutput::moveIntoPlace (juce::String& error)
{
    // The rename swaps the name in one step, so another program opening the target finds the old
    // file or the whole new one. On failure the temporary file is still there, and write() removes
    // it.
    if (::rename (temporary.toRawUTF8(), target.toRawUTF8()) == 0)
        return true;
    error = reason (errno);
    return false;
}

FileOutputSystem::ReadHandle FileOutputSystem::openToRead (const juce::String& path, juce::String& error)
{
    const int fd = path == "-" ? STDIN_FILENO : ::open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        error = FileOutput::reason (errno);
    return fd < 0 ? noHandle : fd;
}

std::int64_t FileOutputSystem::readSome (ReadHandle handle, char* buffer, size_t size, juce::String& error)
{
    for (;;)
    {
        // Returns the count read, possibly less than size, 0 at the end of the input, or a
        // negative number with error set. A read interrupted by a signal is repeated and not taken
        // for a failure.
        const auto got = ::read ((int)handle, buffer, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error = FileOutput::reason (errno);
        return got;
    }
}

void FileOutputSystem::closeRead (ReadHandle handle)
{
    ::close ((int)handle);
}
