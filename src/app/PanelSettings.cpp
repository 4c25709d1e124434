// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelSettings.h"

#include "SettingsFileChooser.h"
#include "firmware/SettingsKeepingUpdate.h"
#include "platform/DesktopServices.h"
#include "platform/QuitRequest.h"
#include "platform/WholeFile.h"
#include "protocol/SettingTable.h"
#include "protocol/SettingsFile.h"
#include "ui/MainAppWindow.h"

namespace
{
size_t indexOf (const SettingInfo& setting)
{
    return (size_t) (&setting - SettingTable::all().data());
}
} // namespace

PanelSettings::PanelSettings (Connection& c, MainAppWindow& w)
    : connection (c), window (w), shown (SettingTable::all().size(), -1)
{
}

int PanelSettings::shownValue (const SettingInfo& setting) const
{
    return shown[indexOf (setting)];
}

//==============================================================================
bool PanelSettings::readIntoPanel (bool keepHistory)
{
    if (! isConnected())
        return false;

    const auto serial = connection.getConnectionSerial();

    // The panel shows the instrument's values afresh: the changes before are history.
    if (! keepHistory)
        history.clearUndoHistory();

    for (auto& setting : SettingTable::all())
    {
        // The program is closing: the connection is closed by shutdown.
        if (QuitRequest::isPending())
            return false;

        const int before = shownValue (setting);
        unsigned char value = 0;
        const bool answered = setting.get (connection.getConnectedOutput(), &value);

        // An action handled during the wait (CONNECT, a firmware update) closed or
        // replaced the connection: whoever did that has read or will read the settings.
        if (connection.getConnectionSerial() != serial)
            return false;

        if (! answered)
        {
            connection.closeUnanswered();
            return false;
        }

        // Clicked while the request waited: the click was sent after it, and the
        // instrument holds the value that the panel shows already.
        if (shownValue (setting) != before)
            continue;

        // Changed outside the editor (on the instrument, by another program): an undo
        // would put back values that the person no longer sees.
        if (keepHistory && before != value)
            history.clearUndoHistory();

        show (setting, value);
    }

    // Every value shown is the instrument's now.
    window.setHoldsInstrumentValues (true);
    return true;
}

bool PanelSettings::read (std::vector<unsigned char>& values)
{
    std::vector<const SettingInfo*> settings;
    for (auto& s : SettingTable::all())
        settings.push_back (&s);

    const SettingInfo* notAnswered = nullptr;
    return SettingsKeepingUpdate::read ([this] { return connection.getConnectedOutput(); }, settings, values, notAnswered);
}

//==============================================================================
void PanelSettings::show (const SettingInfo& setting, unsigned char value)
{
    shown[indexOf (setting)] = value;
    window.showSetting (setting, value);
}

bool PanelSettings::apply (const SettingInfo& setting, unsigned char value)
{
    auto* output = connection.getConnectedOutput();
    if (output == nullptr || ! setting.set (output, value))
        return false;
    show (setting, value);
    return true;
}

bool PanelSettings::change (const SettingInfo& setting, unsigned char value)
{
    const int before = shownValue (setting);
    // A value never read (the settings were not read yet) cannot be taken back.
    if (before < 0 || before == value)
        return apply (setting, value);
    return perform ({ { &setting, (unsigned char) before, value } });
}

bool PanelSettings::perform (std::vector<SettingChange::Value> values)
{
    history.beginNewTransaction();
    return history.perform (new SettingChange (std::move (values), [this] (const SettingInfo& s, unsigned char v)
                                               { return apply (s, v); }));
}

void PanelSettings::undoOrRedo (bool redo)
{
    if (! isConnected())
    {
        refuseWhileNotConnected (nullptr);
        return;
    }

    if (redo ? ! history.canRedo() : ! history.canUndo())
        return;

    // A value that could not be sent: the instrument has gone.
    if (! (redo ? history.redo() : history.undo()) && isConnected())
        connection.closeAndTellDisconnected();
}

void PanelSettings::refuseWhileNotConnected (const SettingInfo* setting, Refused what)
{
    // The panel goes back to what the instrument holds: the click was not sent.
    if (setting != nullptr && shownValue (*setting) >= 0)
        show (*setting, (unsigned char) shownValue (*setting));

    auto& desktop = DesktopServices::current();

    // In its loader the instrument is there, but takes and tells no settings until its
    // update is finished.
    if (connection.instrumentWaitsInLoader())
    {
        const juce::String why =
            "The Zelphoran waits in its firmware loader: its last update did not end, and until it "
            "does the Zelphoran takes and tells no settings. ";
        const juce::String finish = "Finish the update with \"Update firmware\" on the Firmware Update tab";
        const juce::String words[] = {
            why + "The change was not sent. " + finish + ", and its settings are shown again.",
            why + "Nothing was saved. " + finish + ", then save the settings.",
            why + "Nothing was sent. " + finish + ", then load the file.",
        };
        desktop.showMessageBox (MessageIcon::info, "Firmware update not finished", words[(int)what]);
        return;
    }

    const juce::String words[] = {
        "Editing waits for the Zelphoran: the change was not sent. "
        "Plug it in and switch it on, and its settings are shown again.",
        "Saving the settings waits for the Zelphoran: they are read from it, and nothing was saved. "
        "Plug it in and switch it on, then save them.",
        "Loading a settings file waits for the Zelphoran: nothing was sent. "
        "Plug it in and switch it on, then load the file.",
    };
    desktop.showMessageBox (MessageIcon::info, "Not connected", words[(int)what]);
}

//==============================================================================
void PanelSettings::save()
{
    if (! isConnected())
    {
        refuseWhileNotConnected (nullptr, Refused::save);
        return;
    }

    const auto file = SettingsFileChooser::chooseToSave();
    if (file == juce::File())
        return;

    std::vector<unsigned char> values;
    if (! read (values))
    {
        connection.closeUnanswered();
        return;
    }

    const auto data = SettingsFile::make (values);
    if (const auto written = WholeFile::write (file, data.getData(), data.getSize()); written.failed())
        DesktopServices::current().showMessageBox (
            MessageIcon::warning, "Settings file",
            "The settings could not be written to " + file.getFullPathName() + ": " +
                written.getErrorMessage().trimCharactersAtEnd (". ") + ".");
}

void PanelSettings::load()
{
    if (! isConnected())
    {
        refuseWhileNotConnected (nullptr, Refused::load);
        return;
    }

    const auto file = SettingsFileChooser::chooseToOpen();
    if (file != juce::File())
        loadFrom (file);
}

void PanelSettings::loadFromDesktop (const juce::File& file)
{
    // Named by a file manager or a command line, it may have gone since.
    if (! file.existsAsFile())
    {
        DesktopServices::current().showMessageBox (MessageIcon::warning, "Settings file",
                                                   "There is no settings file " + file.getFullPathName()
                                                       + ": nothing was sent.");
        return;
    }
    loadFrom (file);
}

void PanelSettings::loadFrom (const juce::File& file)
{
    auto& desktop = DesktopServices::current();

    // Every frame is checked before anything is sent.
    juce::MemoryBlock data;
    std::vector<SettingsFile::Frame> frames;
    juce::String problem;
    if (!file.loadFileAsData (data))
        problem = "it could not be read";
    if (problem.isNotEmpty() || !SettingsFile::parse (data, frames, problem))
    {
        // The first fault, in the words of the tool's restore.
        desktop.showMessageBox (MessageIcon::warning, "Settings file",
                                file.getFileName() +
                                    " is not a settings file of the Zelphoran: nothing was sent.\n\n" +
                                    file.getFileName() + ": " + problem + ".");
        return;
    }

    if (! isConnected())
    {
        refuseWhileNotConnected (nullptr, Refused::load);
        return;
    }

    // One step of the history: the last frame of a setting is the one the instrument keeps.
    std::vector<SettingChange::Value> changes;
    for (auto& setting : SettingTable::all())
    {
        for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        {
            if (it->setting == &setting)
            {
                const int before = shownValue (setting);
                changes.push_back ({ &setting, (unsigned char) (before >= 0 ? before : it->value), it->value });
                break;
            }
        }
    }

    if (! perform (changes))
    {
        connection.closeAndTellDisconnected();
        return;
    }

    // What the instrument holds now, shown, and compared with the file.
    std::vector<unsigned char> now;
    if (! read (now))
    {
        connection.closeUnanswered();
        return;
    }

    for (auto& setting : SettingTable::all())
        show (setting, now[indexOf (setting)]);

    juce::StringArray differences;
    for (auto& c : changes)
    {
        const auto held = now[indexOf (*c.setting)];
        if (held != c.after)
            differences.add (juce::String (c.setting->label) + ": " + c.setting->wordFor (held) + ", not "
                             + c.setting->wordFor (c.after));
    }

    if (! differences.isEmpty())
        desktop.showMessageBox (MessageIcon::warning, "Settings file",
                                "The Zelphoran did not take every setting of " + file.getFileName() + ":\n"
                                    + differences.joinIntoString ("\n"));
}
