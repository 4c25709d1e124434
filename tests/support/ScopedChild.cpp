// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScopedChild.h"

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Forks and runs a program whose life is tied to the test's: the parent keeps the pid, and the
// destructor or kill() signals the child and reaps it.
ScopedChild::ScopedChild (std::vector<std::string> arguments, int outputFd)
{
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    // Taken before the fork, so that the child can tell whether it has been orphaned.
    const auto parent = getpid();
    pid = fork();

    if (pid == 0)
    {
        prctl (PR_SET_PDEATHSIG, SIGTERM);

        // The parent went before the line above took effect: nobody would end this.
        if (getppid() != parent)
            _exit (1);

        if (outputFd >= 0)
            dup2 (outputFd, 3);

        const int devNull = ::open ("/dev/null", O_WRONLY);
        dup2 (devNull, 1);
        dup2 (devNull, 2);
        execvp (argv[0], argv.data());
        _exit (127);
    }
}

ScopedChild::~ScopedChild()
{
    if (pid > 0)
    {
        ::kill (pid, SIGTERM);
        waitpid (pid, nullptr, 0);
    }
}

void ScopedChild::kill()
{
    if (pid > 0)
    {
        ::kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
        // Cleared so that the destructor does not signal or wait for a pid already reaped.
        pid = -1;
    }
}
