// SPDX-License-Identifier: GPL-3.0-or-later
// X11 (Linux, the BSDs): a box is transient for the main window. JUCE sets no
// WM_TRANSIENT_FOR on any window, so a window manager stacks its boxes as windows of
// their own, and activating the main window (Alt+Tab, its task bar button) hid a box
// that the panel still waited for.
#include "BoxOwner.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
::Window nativeWindow (juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr ? (::Window) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}
} // namespace

void BoxOwner::attach (juce::Component& window)
{
    auto* main = mainWindow();
    if (main == nullptr || main == &window)
        return;

    const auto box = nativeWindow (window);
    const auto owner = nativeWindow (*main);
    if (box == 0 || owner == 0)
        return;

    // A connection of our own to the display JUCE uses ($DISPLAY): the property belongs
    // to the window, whichever client sets it, and is on the server once XSync returns,
    // before JUCE's own connection maps the window.
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    XSetTransientForHint (display, box, owner);
    XSync (display, False);
    XCloseDisplay (display);
}

BoxOwner::ChooserScope::ChooserScope()
{
    // Posted now, handled by the chooser's own modal loop once its window is on the
    // desktop: JUCE's chooser window, or none when a desktop's own chooser program
    // (zenity, kdialog) runs, which JUCE tells the active window already.
    juce::MessageManager::callAsync ([]
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            if (auto* window = modal.getModalComponent (i); window != nullptr && window->isOnDesktop())
                attach (*window);
    });
}

BoxOwner::ChooserScope::~ChooserScope() = default;
