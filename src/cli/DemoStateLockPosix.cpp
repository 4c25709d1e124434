// SPDX-License-Identifier: GPL-3.0-or-later
#include "DemoStateLock.h"

#include "platform/FileOutput.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

DemoStateLock::~DemoStateLock()
{
    if (handle >= 0)
        ::close ((int) handle);   // releases the lock
}

bool DemoStateLock::openLockFile (juce::String& error)
{
    // O_CLOEXEC keeps an executed child program from inheriting the descriptor, which could hold
    // the lock beyond this run's end.
    const int fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        error = FileOutput::reason (errno);
        return false;
    }
    handle = fd;
    return true;
}

DemoStateLock::Attempt DemoStateLock::tryLock (juce::String& error)
{
    // LOCK_NB returns at once and leaves the waiting to acquire(), which can stop between
    // attempts.
    if (::flock ((int) handle, LOCK_EX | LOCK_NB) == 0)
        return Attempt::taken;

    // A signal's interruption counts as busy too, so acquire() asks shouldStop before trying
    // again.
    if (errno == EWOULDBLOCK || errno == EINTR)
        return Attempt::busy;

    error = FileOutput::reason (errno);
    return Attempt::failed;
}
