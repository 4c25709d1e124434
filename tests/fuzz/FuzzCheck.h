// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every fuzz target shares: a check that stops the run with the broken promise
// named, so that libFuzzer keeps the input that broke it.

#include "platform/DesktopServices.h"

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                   \
    do                                                                                          \
    {                                                                                           \
        if (! (condition))                                                                      \
        {                                                                                       \
            std::fprintf (stderr, "broken promise at %s:%d: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (false)

namespace Fuzz
{
/** Counts the boxes the code under test shows instead of printing them. */
class CountingBoxes final : public DesktopServices
{
public:
    CountingBoxes() { DesktopServices::setCurrent (this); }
    ~CountingBoxes() override { DesktopServices::setCurrent (nullptr); }

    void showMessageBox (MessageIcon, const juce::String&, const juce::String& message) override
    {
        ++shown;
        lastMessage = message;
    }
    bool showOkCancelBox (MessageIcon icon, const juce::String& title, const juce::String& message) override
    {
        showMessageBox (icon, title, message);
        return false;
    }
    bool launchInDefaultBrowser (const juce::URL&) override { return false; }

    int shown = 0;
    juce::String lastMessage;
};
} // namespace Fuzz
