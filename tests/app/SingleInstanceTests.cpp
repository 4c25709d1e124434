// The single-instance rule with two real processes of the demo program (the same
// application object, wired to its simulated instrument).

#include "DesktopTestSupport.h"

#include <gtest/gtest.h>

using namespace DesktopTest;

TEST (SingleInstance, ASecondLaunchEndsAndTheRunningInstanceShowsTheMultipleInstanceBox)
{
    DemoProcess first ("single-instance-first.log");
    ASSERT_TRUE (first.started());
    ASSERT_TRUE (first.findWindow ("Zelphoran Connection", 15000).isNotEmpty());
    // Its start-up search and settings read are over.
    ASSERT_TRUE (first.waitForLine ("setting 13 read", 60000)) << first.output();
    EXPECT_TRUE (first.findWindow ("Multiple instance", 0).isEmpty());

    DemoProcess second ("single-instance-second.log");
    ASSERT_TRUE (second.started());
    ASSERT_TRUE (second.waitForExit (30000));
    EXPECT_EQ (second.exitCode(), 0u);

    EXPECT_TRUE (first.findWindow ("Multiple instance", 30000).isNotEmpty());
    EXPECT_TRUE (first.isRunning());
}
