// SPDX-License-Identifier: GPL-3.0-or-later
// Test main for the application tests: each test makes the real application object
// itself. JUCE is told beforehand that this is a standalone application, so that
// its forgiving X error handlers are installed under Xvfb.

#include "HeadlessApplication.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    HeadlessApplication::markStandalone();
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
