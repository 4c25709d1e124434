// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the main window owns the box. An owned window stays above its owner, has no
// task bar button unless it asks for one, and is minimised with it; without an owner a
// box dropped behind the main window at a click on the panel, and the panel, waiting
// for the box, seemed frozen.
#include "BoxOwner.h"

#include <windows.h>

void BoxOwner::attach (juce::Component& window)
{
    auto* main = mainWindow();
    if (main == nullptr || main == &window || ! window.isOnDesktop())
        return;

    auto box = (HWND) window.getWindowHandle();
    auto owner = (HWND) main->getWindowHandle();
    if (box == nullptr || owner == nullptr || GetWindow (box, GW_OWNER) == owner)
        return;

    // For a top-level window, GWLP_HWNDPARENT is its owner.
    SetWindowLongPtrW (box, GWLP_HWNDPARENT, (LONG_PTR) owner);
}

namespace
{
/** The main window of the chooser's scope. */
HWND chooserOwner = nullptr;

/** JUCE's chooser shows the system's dialog owned by a window of its own, made just
    before it: that window, and every other window of JUCE's made during the chooser,
    is owned by the main window from its start. */
LRESULT CALLBACK onWindowEvent (int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && chooserOwner != nullptr)
    {
        const auto window = (HWND) wParam;
        const auto& created = *reinterpret_cast<const CBT_CREATEWNDW*> (lParam)->lpcs;
        wchar_t className[8] {};
        if (window != chooserOwner && created.hwndParent == nullptr && (created.style & WS_CHILD) == 0
            && GetClassNameW (window, className, 8) > 0 && wcsncmp (className, L"JUCE_", 5) == 0)
            SetWindowLongPtrW (window, GWLP_HWNDPARENT, (LONG_PTR) chooserOwner);
    }
    return CallNextHookEx (nullptr, code, wParam, lParam);
}
} // namespace

BoxOwner::ChooserScope::ChooserScope()
{
    auto* main = mainWindow();
    if (main == nullptr || chooserOwner != nullptr)
        return;
    chooserOwner = (HWND) main->getWindowHandle();
    hook = SetWindowsHookExW (WH_CBT, &onWindowEvent, nullptr, GetCurrentThreadId());
}

BoxOwner::ChooserScope::~ChooserScope()
{
    if (hook == nullptr)
        return;
    UnhookWindowsHookEx ((HHOOK) hook);
    chooserOwner = nullptr;
}
