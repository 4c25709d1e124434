// SPDX-License-Identifier: GPL-3.0-or-later
// The single-instance rule with two real processes of the demo program (the same
// application object, wired to its simulated instrument).

#include "DesktopTestSupport.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

using namespace DesktopTest;

TEST (SingleInstance, ASecondLaunchEndsAndTheRunningInstanceShowsTheMultipleInstanceBox)
{
    DemoProcess first ("single-instance-first.log");
    ASSERT_TRUE (first.started());
    ASSERT_TRUE (first.findWindow ("Zelphoran Connection", 15000).isNotEmpty());
    // Its start-up search and settings read are over.
    ASSERT_TRUE (first.waitForLine ("Zelphoran demo: ready", 60000)) << first.output();
    EXPECT_TRUE (first.findWindow ("Multiple instance", 0).isEmpty());

    DemoProcess second ("single-instance-second.log");
    ASSERT_TRUE (second.started());
    ASSERT_TRUE (second.waitForExit (30000));
    EXPECT_EQ (second.exitCode(), 0u);

    EXPECT_TRUE (first.findWindow ("Multiple instance", 30000).isNotEmpty());
    EXPECT_TRUE (first.isRunning());
}

TEST (SingleInstance, AnotherUsersEditorIsNotInTheWay)
{
    // One editor per user: a launch with a runtime folder of its own, as another user's
    // session has, opens its window beside the first one and tells it nothing.
    DemoProcess first ("single-instance-user-a.log");
    ASSERT_TRUE (first.started());
    ASSERT_TRUE (first.waitForLine ("Zelphoran demo: ready", 60000)) << first.output();

    const juce::TemporaryFile otherUser;
    ASSERT_TRUE (otherUser.getFile().createDirectory());
    std::unique_ptr<DemoProcess> second;
    {
        ScopedEnvironment env;
        env.set ("XDG_RUNTIME_DIR", otherUser.getFile().getFullPathName().toRawUTF8());
        second = std::make_unique<DemoProcess> ("single-instance-user-b.log");
    }
    ASSERT_TRUE (second->started());
    ASSERT_TRUE (second->findWindow ("Zelphoran Connection", 30000).isNotEmpty()) << second->output();
    EXPECT_TRUE (second->isRunning());
    EXPECT_TRUE (first.findWindow ("Multiple instance", 0).isEmpty());

    ASSERT_TRUE (second->closeWindow ("Zelphoran Connection"));
    EXPECT_TRUE (second->waitForExit (15000));
    otherUser.getFile().deleteRecursively();
}
