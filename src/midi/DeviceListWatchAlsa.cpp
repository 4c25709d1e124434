// SPDX-License-Identifier: GPL-3.0-or-later
// Linux: ALSA's sequencer announces every client and port that starts, changes or
// ends on its System:Announce port. A client of our own subscribes to it; the watch's
// thread sleeps in poll() on the client and on a pipe that ends the wait.
#include "DeviceListWatch.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace
{
class AlsaAnnouncements final : public DeviceListWatch::News
{
public:
    AlsaAnnouncements()
    {
        if (snd_seq_open (&handle, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0)
        {
            handle = nullptr;
            return;
        }
        snd_seq_set_client_name (handle, "Zelphoran device watch");

        // Written to by the announce port alone: listed by nobody.
        const int port = snd_seq_create_simple_port (handle, "announcements",
                                                     SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                                     SND_SEQ_PORT_TYPE_APPLICATION);
        if (port < 0 || snd_seq_connect_from (handle, port, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE) < 0
            || ::pipe (wakePipe) != 0)
        {
            close();
            return;
        }
        for (int fd : wakePipe)
            ::fcntl (fd, F_SETFD, FD_CLOEXEC);
    }

    ~AlsaAnnouncements() override { close(); }

    bool ready() const noexcept { return handle != nullptr; }

    bool waitForNews() override
    {
        const int count = snd_seq_poll_descriptors_count (handle, POLLIN);
        std::vector<pollfd> fds ((size_t) count + 1);
        snd_seq_poll_descriptors (handle, fds.data(), (unsigned int) count, POLLIN);
        fds[(size_t) count] = { wakePipe[0], POLLIN, 0 };

        for (;;)
        {
            if (::poll (fds.data(), fds.size(), -1) < 0)
            {
                if (errno == EINTR)
                    continue;
                return false;
            }
            if ((fds[(size_t) count].revents & POLLIN) != 0)
                return false;
            // A sequencer that broke down answers every poll at once: looked at from now on.
            for (int i = 0; i < count; ++i)
                if ((fds[(size_t)i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
                    return false;

            bool deviceNews = false;
            for (;;)
            {
                snd_seq_event_t* event = nullptr;
                const int result = snd_seq_event_input (handle, &event);
                if (result == -EAGAIN)
                    break;
                if (result == -ENOSPC)
                {
                    deviceNews = true;   // announcements were lost: look anyway
                    continue;
                }
                if (result < 0 || event == nullptr)
                    break;
                switch (event->type)
                {
                    case SND_SEQ_EVENT_CLIENT_START: case SND_SEQ_EVENT_CLIENT_EXIT: case SND_SEQ_EVENT_CLIENT_CHANGE:
                    case SND_SEQ_EVENT_PORT_START: case SND_SEQ_EVENT_PORT_EXIT: case SND_SEQ_EVENT_PORT_CHANGE:
                        deviceNews = true;
                        break;
                    default:
                        break;   // subscriptions come and go with every port opened: no device
                }
            }
            if (deviceNews)
                return true;
        }
    }

    void wake() override
    {
        if (wakePipe[1] >= 0)
            [[maybe_unused]] const auto written = ::write (wakePipe[1], "x", 1);
    }

private:
    void close()
    {
        if (handle != nullptr)
            snd_seq_close (std::exchange (handle, nullptr));
        for (int& fd : wakePipe)
            if (fd >= 0)
                ::close (std::exchange (fd, -1));
    }

    snd_seq_t* handle = nullptr;
    int wakePipe[2] = { -1, -1 };
};
} // namespace

std::unique_ptr<DeviceListWatch::News> DeviceListWatch::News::make()
{
    auto news = std::make_unique<AlsaAnnouncements>();
    if (! news->ready())
        return nullptr;   // no sequencer now: the lists are looked at (its module may be loaded later)
    return news;
}
