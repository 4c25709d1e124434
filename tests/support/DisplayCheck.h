// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

/**
    For a test that opens windows: whether this process has a display to open them
    on. Without one JUCE's windowing system asserts and the first window crashes the
    test program, so such a test asks first and fails with a sentence instead:

        ASSERT_TRUE (DisplayCheck::available());
*/
namespace DisplayCheck
{
    inline ::testing::AssertionResult available()
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
            return ::testing::AssertionSuccess();

        const char* display = std::getenv ("DISPLAY");
        return ::testing::AssertionFailure()
               << "this test opens windows and needs a display, but there is none (DISPLAY is "
               << (display != nullptr && *display != 0 ? juce::String ("\"") + display + "\", which cannot be opened"
                                                       : juce::String ("not set"))
               << "): run it under a virtual display (scripts/virtual-display.sh), as scripts/test.sh does";
    }
}
