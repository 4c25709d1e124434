// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

/**
    A program that a test starts and that ends with the test on every path: it is sent
    SIGTERM (and waited for) when this goes, also when a failed ASSERT leaves the test
    early, and the kernel sends it SIGTERM when the test process itself ends, a crash
    or a kill included. POSIX systems only.
*/
class ScopedChild final
{
public:
    /** Starts the program (looked for on PATH); its output goes to /dev/null, and
        `outputFd`, if not -1, becomes its file descriptor 3. */
    explicit ScopedChild (std::vector<std::string> arguments, int outputFd = -1);
    ~ScopedChild();

    bool started() const noexcept { return pid > 0; }

    /** Sends SIGKILL now, as to a program that crashes, and waits for its end. */
    void kill();

private:
    int pid = -1;

    ScopedChild (const ScopedChild&) = delete;
    ScopedChild& operator= (const ScopedChild&) = delete;
};
