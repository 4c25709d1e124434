#include "DemoStateLock.h"

#include "FileOutput.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
constexpr int quietWaitMs = 500;
constexpr int lookEveryMs = 10;
} // namespace

DemoStateLock::DemoStateLock (const juce::File& stateFile)
    : lockFile (stateFile.getSiblingFile (stateFile.getFileName() + ".lock"))
{
}

DemoStateLock::~DemoStateLock()
{
    if (fd >= 0)
        ::close (fd);   // releases the lock
}

bool DemoStateLock::acquire (const std::function<void()>& onWaiting, const std::function<bool()>& shouldStop,
                             juce::String& error)
{
    const auto folder = lockFile.getParentDirectory();
    if (! folder.isDirectory())
    {
        // Another run may make the folder, or one above it, at the same moment.
        if (! FileOutput::makeFolder (folder, error))
            return false;
    }

    fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        error = FileOutput::reason (errno);
        return false;
    }

    for (int waited = 0;; waited += lookEveryMs)
    {
        if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
            return true;

        if (errno != EWOULDBLOCK && errno != EINTR)
        {
            error = FileOutput::reason (errno);
            return false;
        }

        if (shouldStop())
        {
            error = "interrupted";
            return false;
        }

        if (waited == quietWaitMs && onWaiting)
            onWaiting();

        juce::Thread::sleep (lookEveryMs);
    }
}
