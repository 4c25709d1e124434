// SPDX-License-Identifier: GPL-3.0-or-later
// Test main for the programs that need no application object of their own: JUCE is
// initialised with a minimal application instance, so that windows opened under
// Xvfb get JUCE's forgiving X error handlers, and the main thread is the message
// thread.

#include "HeadlessApplication.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    const auto app = HeadlessApplication::install ("Zelphoran Connection tests");
    const juce::ScopedJuceInitialiser_GUI juce;

    return RUN_ALL_TESTS();
}
