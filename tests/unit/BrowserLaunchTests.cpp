// SPDX-License-Identifier: GPL-3.0-or-later
// The browser launch on an X11 desktop tells the truth about xdg-open: missing, failing
// (no program that opens web pages), or opening the page.

#include "ScopedEnvironment.h"
#include "ui/BrowserLaunch.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

TEST (BrowserLaunch, SaysWhetherXdgOpenOpenedThePage)
{
    const juce::TemporaryFile temporaryFolder;
    const auto folder = temporaryFolder.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const auto opened = folder.getChildFile ("opened");
    ScopedEnvironment environment;

    const struct
    {
        const char* what;
        const char* script; // xdg-open's body; none: no xdg-open at all
        bool opens;
    } cases[] = {
        {"no xdg-open", nullptr, false},
        {"xdg-open finds no browser (status 3)", "exit 3", false},
        {"xdg-open hands the page to the desktop", "echo \"$1\" > \"$(dirname \"$0\")/opened\"; exit 0",
         true},
        {"xdg-open runs the browser in the front",
         "echo $$ > \"$(dirname \"$0\")/pid\"; echo \"$1\" > \"$(dirname \"$0\")/opened\"; exec sleep 30",
         true},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto xdgOpen = folder.getChildFile ("xdg-open");
        xdgOpen.deleteFile();
        opened.deleteFile();
        if (c.script != nullptr)
        {
            ASSERT_TRUE (
                xdgOpen.replaceWithText (juce::String ("#!/bin/sh\n") + c.script + "\n", false, false, "\n"));
            ASSERT_EQ (::chmod (xdgOpen.getFullPathName().toRawUTF8(), 0755), 0);
        }
        // Only the folder of the test's xdg-open, and the shell's tools.
        environment.set ("PATH", (folder.getFullPathName() + ":/usr/bin:/bin").toRawUTF8());
        if (c.script == nullptr)
            environment.set ("PATH", folder.getFullPathName().toRawUTF8());

        EXPECT_EQ (BrowserLaunch::open (juce::URL ("https://example.org/zelphoran")), c.opens);

        // The browser that stays in the front ends with the test.
        if (const auto pid = folder.getChildFile ("pid").loadFileAsString().getIntValue(); pid > 0)
        {
            ::kill (pid, SIGTERM);
            folder.getChildFile ("pid").deleteFile();
        }
        if (c.opens)
        {
            EXPECT_EQ (opened.loadFileAsString().trim(), "https://example.org/zelphoran");
        }
    }
}
