// SPDX-License-Identifier: GPL-3.0-or-later
// Win32's message boxes. JUCE shows them task-modal: every window of the thread is
// disabled while one is open, so the main window's close button does nothing (and
// Wine drops the window manager's close request to a disabled window), and nothing
// but the person can close them. Here the box disables nothing; a modal guard of
// JUCE's keeps the panel's clicks and keys waiting instead, lets the main window's
// close request through, and closes the box when it is cancelled (a quit request,
// the instrument's return).
//
// The box is owned by the main window (BoxOwner), so that it stays above it and has no
// task bar button of its own. Windows disables a message box's owner while the box is
// open; the owner is enabled again at once, for its close button.
#include "NativeBoxes.h"

#include "BoxOwner.h"

#include <windows.h>

#include <memory>
#include <vector>

namespace
{
/** Every message box of this thread open now. */
std::vector<HWND> openBoxes()
{
    std::vector<HWND> boxes;
    EnumThreadWindows (GetCurrentThreadId(), [] (HWND window, LPARAM found) -> BOOL
    {
        wchar_t className[16] {};
        if (GetClassNameW (window, className, 16) > 0 && lstrcmpW (className, L"#32770") == 0 && IsWindowVisible (window))
            reinterpret_cast<std::vector<HWND>*> (found)->push_back (window);
        return TRUE;
    }, reinterpret_cast<LPARAM> (&boxes));
    return boxes;
}

/** Holds JUCE's modal state while a Win32 box is open. */
class BoxGuard final : public juce::Component
{
public:
    BoxGuard()
    {
        setInterceptsMouseClicks (false, false);
        enterModalState (false, juce::ModalCallbackFunction::create ([open = boxOpen] (int)
        {
            // Cancelled while the box is open (a quit request, the instrument's return):
            // the box goes too, as if its Cancel button was pressed.
            if (*open)
                for (auto* box : openBoxes())
                    PostMessageW (box, WM_CLOSE, 0, 0);
        }));
    }

    ~BoxGuard() override
    {
        // The box was answered: the guard leaves without closing the next box.
        *boxOpen = false;
        if (isCurrentlyModal (false))
            exitModalState (0);
    }

    bool canModalEventBeSentToComponent (const juce::Component* target) override
    {
        // A main window itself, not what it holds: only its close request reaches it.
        return target != nullptr && target->isOnDesktop() && dynamic_cast<const juce::DocumentWindow*> (target) != nullptr;
    }

    void inputAttemptWhenModal() override
    {
        // A click on the panel brings the box to the front, as an owned box would come.
        for (auto* box : openBoxes())
            SetForegroundWindow (box);
    }

private:
    std::shared_ptr<bool> boxOpen = std::make_shared<bool> (true);
};

/** Keeps the owner of the boxes open now enabled: a message box disables its owner
    when it opens (before or after it is made, as the system does it). */
class OwnerKeptEnabled final
{
public:
    explicit OwnerKeptEnabled (HWND ownerToKeep) : owner (ownerToKeep)
    {
        if (owner != nullptr)
            hook = SetWindowsHookExW (WH_CALLWNDPROCRET, &afterMessage, nullptr, GetCurrentThreadId());
        keptEnabled().push_back (owner);
    }

    ~OwnerKeptEnabled()
    {
        keptEnabled().pop_back();
        if (hook != nullptr)
            UnhookWindowsHookEx (hook);
    }

private:
    static std::vector<HWND>& keptEnabled()
    {
        static std::vector<HWND> owners;
        return owners;
    }

    static LRESULT CALLBACK afterMessage (int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HC_ACTION)
        {
            const auto& message = *reinterpret_cast<const CWPRETSTRUCT*> (lParam);
            if (message.message == WM_ENABLE && message.wParam == FALSE && ! keptEnabled().empty()
                && message.hwnd == keptEnabled().back())
                EnableWindow (message.hwnd, TRUE);
        }
        return CallNextHookEx (nullptr, code, wParam, lParam);
    }

    HWND owner;
    HHOOK hook = nullptr;

    JUCE_DECLARE_NON_COPYABLE (OwnerKeptEnabled)
};

UINT iconFlag (juce::MessageBoxIconType icon)
{
    switch (icon)
    {
        case juce::MessageBoxIconType::WarningIcon:  return MB_ICONWARNING;
        case juce::MessageBoxIconType::InfoIcon:     return MB_ICONINFORMATION;
        case juce::MessageBoxIconType::QuestionIcon: return MB_ICONQUESTION;
        case juce::MessageBoxIconType::NoIcon:       break;
    }
    return 0;
}
} // namespace

bool NativeBoxes::show (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message, bool withCancel)
{
    BoxGuard guard;
    auto* main = BoxOwner::mainWindow();
    const auto owner = main != nullptr ? (HWND) main->getWindowHandle() : nullptr;
    const OwnerKeptEnabled enabled (owner);
    const auto answer = MessageBoxW (owner, message.toWideCharPointer(), title.toWideCharPointer(),
                                     (withCancel ? MB_OKCANCEL : MB_OK) | iconFlag (icon) | MB_SETFOREGROUND);
    return answer == IDOK;
}

namespace
{
/** The two button texts for the next box of this thread: a computer-based-training
    hook renames the box's OK and Cancel before it is shown (MessageBoxW has no
    texts of its own to give). */
thread_local const juce::String* renamedOk = nullptr;
thread_local const juce::String* renamedCancel = nullptr;
thread_local HHOOK renameHook = nullptr;

LRESULT CALLBACK renameButtons (int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE && renamedOk != nullptr)
    {
        const auto box = reinterpret_cast<HWND> (wParam);
        SetDlgItemTextW (box, IDOK, renamedOk->toWideCharPointer());
        SetDlgItemTextW (box, IDCANCEL, renamedCancel->toWideCharPointer());
        renamedOk = renamedCancel = nullptr;
    }
    return CallNextHookEx (renameHook, code, wParam, lParam);
}
} // namespace

bool NativeBoxes::ask (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                       const juce::String& yesButton, const juce::String& noButton)
{
    // OK answers Return and Cancel Escape, as the buttons are renamed.
    renamedOk = &yesButton;
    renamedCancel = &noButton;
    renameHook = SetWindowsHookExW (WH_CBT, renameButtons, nullptr, GetCurrentThreadId());
    const bool yes = show (icon, title, message, true);
    if (renameHook != nullptr)
        UnhookWindowsHookEx (renameHook);
    renameHook = nullptr;
    renamedOk = renamedCancel = nullptr;
    return yes;
}

void NativeBoxes::closeAll()
{
    // Cancels the guards (and JUCE's own modal windows), which close their boxes.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
}
