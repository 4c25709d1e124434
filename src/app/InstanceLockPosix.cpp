// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstanceLock.h"

#include "platform/SystemFolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
juce::String pathFor (const char* ending)
{
    // The user id keeps the names of two users apart even in one folder, and the ending keeps the
    // lock file apart from the pipe.
    return SystemFolders::runtimeFolder().getChildFile ("zelphoran-connection-" + juce::String ((int) getuid()) + ending)
        .getFullPathName();
}
} // namespace

InstanceLock::~InstanceLock()
{
    if (handle >= 0)
        ::close ((int) handle);   // releases the lock
}

bool InstanceLock::tryAcquire()
{
    if (handle >= 0)
        return true;

    const int fd = ::open (pathFor (".lock").toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;   // nowhere to keep a lock: nothing can be in the way either

    // The kernel drops this lock once the descriptor is closed, also when the process crashes, so
    // a lock file left behind does not block the next launch.
    if (::flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        ::close (fd);
        return false;
    }

    handle = fd;
    return true;
}

juce::String InstanceLock::channelName()
{
    return pathFor (".pipe");
}

void InstanceLock::allowRunningInstanceToComeForward() {}
