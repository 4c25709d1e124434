// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX: a Unix socket in the user's runtime folder. The listening thread waits in
// poll() with no time-out, on the socket and on a pipe that its end writes to.
#include "InstanceChannel.h"

#include "InstanceLock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace
{
const juce::String prefix ("launched:");
// A command line longer than this is not a launch of this program.
constexpr size_t maxMessageBytes = 1 << 20;
// How long a launch that connected may take to send its line.
constexpr int sendTimeoutMs = 2000;

/** The socket's address; false when the path is too long for one (then there is no channel). */
bool addressOf (const juce::String& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    const auto* utf8 = path.toRawUTF8();
    if (std::strlen (utf8) >= sizeof (address.sun_path))
        return false;
    std::strcpy (address.sun_path, utf8);
    return true;
}

#ifndef MSG_NOSIGNAL
 #define MSG_NOSIGNAL 0   // macOS: no such flag (a closed peer's SIGPIPE is ignored by then)
#endif

bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        // A running instance that ended meanwhile: an error, not a SIGPIPE.
        const auto written = ::send (fd, data, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= (size_t) written;
    }
    return true;
}

/** What one launch sent, up to its end of the stream; empty after sendTimeoutMs without a byte. */
juce::MemoryBlock readLaunch (int fd)
{
    juce::MemoryBlock message;
    char buffer[4096];
    for (;;)
    {
        pollfd p { fd, POLLIN, 0 };
        if (::poll (&p, 1, sendTimeoutMs) <= 0)
            return {};
        const auto got = ::read (fd, buffer, sizeof (buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {};
        if (got == 0)
            return message;
        message.append (buffer, (size_t) got);
        if (message.getSize() > maxMessageBytes)
            return {};
    }
}
} // namespace

//==============================================================================
class InstanceChannel::Listener final : private juce::Thread
{
public:
    explicit Listener (Handler h) : juce::Thread ("second launch"), target (std::make_shared<Target> (std::move (h)))
    {
        path = pipePath();
        sockaddr_un address;
        if (! addressOf (path, address) || ::pipe (wake) != 0)
            return;
        for (int fd : wake)
            ::fcntl (fd, F_SETFD, FD_CLOEXEC);

        socketFd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        if (socketFd < 0)
            return;
        ::fcntl (socketFd, F_SETFD, FD_CLOEXEC);

        // The user's lock is held: a socket left here by an instance that ended is stale.
        ::unlink (path.toRawUTF8());
        if (::bind (socketFd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0
            || ::chmod (path.toRawUTF8(), S_IRUSR | S_IWUSR) != 0 || ::listen (socketFd, 4) != 0)
        {
            ::close (std::exchange (socketFd, -1));
            return;
        }
        bound = true;
        startThread (juce::Thread::Priority::low);
    }

    ~Listener() override
    {
        target->alive = false;
        signalThreadShouldExit();
        if (wake[1] >= 0)
            [[maybe_unused]] const auto written = ::write (wake[1], "x", 1);
        stopThread (4000);
        for (int fd : { socketFd, wake[0], wake[1] })
            if (fd >= 0)
                ::close (fd);
        if (bound)
            ::unlink (path.toRawUTF8());
    }

private:
    /** Who is told on the message thread; gone with the listener, whatever is still queued. */
    struct Target
    {
        explicit Target (Handler h) : handler (std::move (h)) {}
        Handler handler;
        bool alive = true;   // read and written on the message thread only
    };

    void run() override
    {
        while (! threadShouldExit())
        {
            pollfd fds[] = { { socketFd, POLLIN, 0 }, { wake[0], POLLIN, 0 } };
            if (::poll (fds, 2, -1) < 0)
            {
                if (errno == EINTR)
                    continue;
                return;
            }
            if ((fds[1].revents & POLLIN) != 0 || threadShouldExit())
                return;
            if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
                return; // the socket broke down: later launches find no listener
            if ((fds[0].revents & POLLIN) == 0)
                continue;

            const int client = ::accept (socketFd, nullptr, nullptr);
            if (client < 0)
            {
                // Out of descriptors: the caller stays queued; a moment's rest, not a spin.
                if (errno == EMFILE || errno == ENFILE)
                    ::poll (&fds[1], 1, 100);
                continue;
            }
            const auto message = readLaunch (client);
            ::close (client);

            const auto text = message.toString();
            if (! text.startsWith (prefix))
                continue;
            juce::MessageManager::callAsync ([t = target, commandLine = text.substring (prefix.length())]
                                             {
                                                 if (t->alive)
                                                     t->handler (commandLine);
                                             });
        }
    }

    std::shared_ptr<Target> target;
    juce::String path;
    int socketFd = -1;
    int wake[2] = { -1, -1 };
    bool bound = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Listener)
};

//==============================================================================
InstanceChannel::InstanceChannel (Handler handler)
    : listener (std::make_unique<Listener> (std::move (handler)))
{
}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::passToRunningInstance (const juce::String& commandLine)
{
    InstanceLock::allowRunningInstanceToComeForward();

    sockaddr_un address;
    if (! addressOf (pipePath(), address))
        return false;

    const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;

    bool sent = false;
    if (::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0)
    {
        const auto text = prefix + commandLine;
        sent = writeAll (fd, text.toRawUTF8(), text.getNumBytesAsUTF8());
        ::shutdown (fd, SHUT_WR);
    }
    ::close (fd);
    return sent;
}
