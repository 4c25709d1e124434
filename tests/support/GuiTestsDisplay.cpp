// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into the program of in-process window tests (gui/) on Linux: when the test
// command gives them a display of their own (ZELPHORAN_GUI_TESTS_DISPLAY), they take
// it before anything opens a window, and run beside the tests of real editor
// processes, which keep the first display's focus and mouse to themselves.

#include <cstdlib>

namespace
{
[[maybe_unused]] const bool ownDisplay = []
{
    const char* display = std::getenv ("ZELPHORAN_GUI_TESTS_DISPLAY");
    return display != nullptr && *display != '\0' && ::setenv ("DISPLAY", display, 1) == 0;
}();
} // namespace
