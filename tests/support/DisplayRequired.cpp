// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into the test programs whose every test opens windows (gui/, app/):
// without a display JUCE's windowing system asserts and the first window crashes
// the program. This environment asks first, so that such a program run without a
// display fails with a sentence that says so, and runs none of its tests.

#include "DisplayCheck.h"

namespace
{
struct DisplayRequired final : ::testing::Environment
{
    void SetUp() override { ASSERT_TRUE (DisplayCheck::available()); }
};

[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment (new DisplayRequired);
} // namespace
