// SPDX-License-Identifier: GPL-3.0-or-later
// The application's dispatch of the interface's action messages: one table from code
// to what performs it.
#include "zelphoranEditorApplication.h"

#include "platform/Clock.h"
#include "platform/QuitRequest.h"
#include "protocol/ActionCode.h"
#include "protocol/SettingTable.h"
#include "protocol/WireFormat.h"

void zelphoranEditorApplication::actionListenerCallback (const juce::String& message)
{
    using App = zelphoranEditorApplication;

    // Every code of the interface, with what performs it: the first row whose code
    // starts the message. An exclusive code starts no search, update, chooser or undo
    // step once the program is closing, nor while another search, settings read or
    // update runs (a double click, a click queued on a slow machine): two of them
    // would share the detector's results and the ports. The last row takes every other
    // message, the settings' codes of SettingTable among them: a setting clicked just
    // before the close is still sent, as the panel shows it, so the instrument must
    // have it before the ports close.
    // clang-format off
    static const struct
    {
        const char* code;
        bool exclusive;
        void (*perform) (App&, const juce::String& message);
    } actions[] = {
        { ActionCode::connect,        true,  [] (App& app, const juce::String&) { app.reconnect(); } },
        { ActionCode::firmwareUpdate, true,  [] (App& app, const juce::String&) { app.runFirmwareUpdate(); } },
        { ActionCode::save,           true,  [] (App& app, const juce::String&) { app.mPanel->save(); } },
        { ActionCode::load,           true,  [] (App& app, const juce::String&) { app.mPanel->load(); } },
        { ActionCode::undo,           true,  [] (App& app, const juce::String&) { app.mPanel->undoOrRedo (false); } },
        { ActionCode::redo,           true,  [] (App& app, const juce::String&) { app.mPanel->undoOrRedo (true); } },
        { ActionCode::readAgain,      true,  [] (App& app, const juce::String&) { app.readAgain(); } },
        // Only a window: also while a step runs, to watch what it sends.
        { ActionCode::monitor,        false, [] (App& app, const juce::String&) { app.showMidiMonitor(); } },
        { "",                         false, [] (App& app, const juce::String& m) { app.changeSetting (m); } },
    };
    // clang-format on

    for (auto& action : actions)
    {
        if (! message.startsWith (action.code))
            continue;

        if (action.exclusive && (QuitRequest::isPending() || mBusyDepth > 0))
            return;

        const BusyScope busy (*this);
        action.perform (*this, message);
        return;
    }
}

void zelphoranEditorApplication::reconnect()
{
    // CONNECT asks again which instrument, when there are several.
    mAskForInstrument = true;
    connectHardware();
    mAskForInstrument = false;
    updateInterface();
}

void zelphoranEditorApplication::readAgain()
{
    // Asked for by the window, never by the person's intent to edit: no "Not connected"
    // box, and nothing behind a box that is waiting for an answer.
    if (! mConnected || juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return;

    // The history stays when nothing changed outside: coming back from another window
    // is no reason to lose Ctrl+Z.
    mPanel->readIntoPanel (true);
}

void zelphoranEditorApplication::changeSetting (const juce::String& message)
{
    auto* setting = SettingTable::byActionMessage (message);

    if (! mConnected)
    {
        if (setting != nullptr)
            mPanel->refuseWhileNotConnected (setting);
        return;
    }

    // Read the stamp before the clock: a stamp written in between must not look
    // four billion milliseconds old.
    const juce::uint32 lastActiveSense = mLastActiveSense.load (std::memory_order_relaxed);
    const juce::uint32 elapsed = Clock::getMillisecondCounter() - lastActiveSense;

    // A setting that the MIDI layer could not send (the instrument's port is gone) is
    // a vanished instrument as much as a silent one. Silence counts once the connection
    // has heard an Active Sensing: a MIDI service that filters them leaves it at that.
    bool gone = mActiveSenseHeard.load (std::memory_order_relaxed) && elapsed > WireFormat::editorSilenceMs;
    if (! gone)
    {
        if (setting == nullptr)
            return;
        gone = ! mPanel->change (*setting, (unsigned char) (message.substring (5).getIntValue() & 0xff));
    }

    if (gone)
        closeAndTellDisconnected();
}
