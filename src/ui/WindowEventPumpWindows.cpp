// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: repaints that wait for a screen refresh which never comes, drawn.

#include "WindowEventPump.h"

namespace
{
// About a screen refresh: a lever's new position shows as soon as it would with one.
constexpr int everyMs = 16;
} // namespace

WindowEventPump::WindowEventPump()
{
    startTimer (everyMs);
}

void WindowEventPump::timerCallback()
{
    // JUCE gathers a window's repaints and draws them at the screen's next refresh,
    // which it learns of from DXGI. Where DXGI knows no screen (a Remote Desktop
    // session, a virtual machine without a graphics adapter, Wine on a virtual
    // display) that never comes, and the window would go on showing what it showed
    // first. Drawing what waits is cheap when nothing does.
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (auto* peer = juce::ComponentPeer::getPeer (i))
            peer->performAnyPendingRepaintsNow();
}

void WindowEventPump::handleAsyncUpdate() {}
void WindowEventPump::release() {}
