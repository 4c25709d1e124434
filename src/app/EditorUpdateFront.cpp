// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorUpdateFront.h"

#include "FirmwareFileChoice.h"
#include "InstrumentChoice.h"
#include "firmware/HWUpdater.h"
#include "firmware/ShippedFirmwareDigest.h"
#include "midi/MidiService.h"
#include "platform/DesktopServices.h"
#include "platform/QuitRequest.h"
#include "protocol/HWDetector.h"
#include "protocol/QuickSearch.h"

#include <utility>

namespace
{
/** Other Zelphorans answer a few milliseconds after the first; a slow one within this. */
constexpr int censusTimeoutMs = 300;

// Shared by the boxes that come before anything is sent; the boxes about settings carry titles of
// their own.
const char* const updateTitle = "Firmware update";
} // namespace

// The three callbacks are kept for the life of this object, so whatever they refer to must outlive
// it. connectedOutput is called afresh at each use and its result never stored, because update()
// closes and reopens the connection in between.
EditorUpdateFront::EditorUpdateFront (UpdateStart s, const juce::String& loader, std::function<MidiOutputPort*()> output,
                                      std::function<void()> close, std::function<void()> open)
    : start (s), loaderPort (loader), connectedOutput (std::move (output)), disconnect (std::move (close)),
      connect (std::move (open))
{
}

MidiOutputPort* EditorUpdateFront::output()
{
    return connectedOutput();
}

// The live connection wins. While it is closed the answer is the port that chooseInstrument()
// settled on, which is empty if no Zelphoran was found.
juce::String EditorUpdateFront::instrument()
{
    if (auto* out = connectedOutput())
        return out->getName();
    return port;
}

//==============================================================================
bool EditorUpdateFront::chooseInstrument()
{
    // Who is on the desk besides the instrument connected: with another Zelphoran
    // there, the update must reach the one meant and no other.
    QuickSearch::Options census;
    census.timeoutMs = censusTimeoutMs;
    census.everyInstrument = true;

    // With a connection there is nothing to choose: the connected instrument is the one to update,
    // and the search only finds out whether it has company.
    if (auto* out = connectedOutput())
    {
        port = out->getName();
        version = HWDetector::firmwareVersion();
        inLoader = false;
        census.otherThan = port;
        QuickSearch search (census);
        // Only whether anyone else answered matters here, not who. If nobody did, target stays as
        // constructed, and update() and waitForFirmware() then treat the desk as having one
        // instrument.
        if (! search.run ([] { return QuitRequest::isPending(); }).empty())
            target = UpdateTarget (port, MidiService::current().getOutputDeviceNames());
        return true;
    }

    QuickSearch search (census);
    const auto found = search.run ([] { return QuitRequest::isPending(); });
    // These pointers, and chosen below, point into found, which must therefore stay alive and
    // unchanged until the end of the method.
    std::vector<const QuickSearch::Found*> all;
    for (auto& f : found)
        all.push_back (&f);

    // Still null after the branches below when nobody answered, or when the instrument of the
    // loader offer kept quiet. Neither case stops the update.
    const QuickSearch::Found* chosen = nullptr;
    if (loaderPort.isNotEmpty())
    {
        // The offer named the instrument waiting in its loader: that one, even if it
        // kept quiet just now.
        for (auto* f : all)
            if (f->outputName == loaderPort)
                chosen = f;
        // Set before it is known whether the instrument answered. If it did, the block below
        // overwrites both values with what the search saw, so one that has left its loader since
        // the offer counts as running its firmware.
        port = loaderPort;
        inLoader = true;
    }
    else if (! all.empty())
    {
        // Null means that the person picked none, and confirm() then ends the update before
        // anything is closed or sent.
        chosen = InstrumentChoice::chooseInstrumentToUpdate (all);
        if (chosen == nullptr)
            return false;
    }

    if (chosen != nullptr)
    {
        port = chosen->outputName;
        inLoader = chosen->inLoader;
        // An instrument in its loader leaves version empty, so question() has no firmware to
        // compare the file with.
        if (! inLoader)
            version = chosen->version;
    }

    // Searched for by the port alone only among several: with one on the desk the
    // update's searches stay as they always were.
    if (all.size() > 1 && port.isNotEmpty())
        target = UpdateTarget (port, MidiService::current().getOutputDeviceNames());
    return true;
}

// Leaves its result in fileCheck, which goOnUnchecked() and question() read, so it has to run
// before askToGoOn() for the same file.
bool EditorUpdateFront::checkFile()
{
    fileCheck = ShippedFirmwareDigest::check (file);
    if (fileCheck.mayGoOn())
        return true;

    DesktopServices::current().showMessageBox (
        MessageIcon::warning, updateTitle,
        "The firmware file \"" + file.getFileName() + "\" " + fileCheck.words
            + ". Nothing was sent to the Zelphoran: get the firmware file again from the maker.\n(" + file.getFullPathName()
            + ")");
    return false;
}

// Asks only about a file whose check could reach no verdict. One that failed its check was already
// turned away by checkFile().
bool EditorUpdateFront::goOnUnchecked()
{
    if (fileCheck.verdict != FirmwareCheck::Verdict::uncheckable)
        return true;
    return DesktopServices::current().askWithButtons (
        MessageIcon::warning, updateTitle,
        "The firmware file \"" + file.getFileName() + "\" " + fileCheck.words
            + ", so nothing can tell whether it is whole. Update the Zelphoran with it all the same?",
        "Update", "Cancel");
}

bool EditorUpdateFront::askToGoOn()
{
    // The offers have asked already; the button asks here.
    if (start != UpdateStart::button)
        return goOnUnchecked();

    // One box is enough for the button: question() adds the warning about an uncheckable file
    // itself, so goOnUnchecked() is not called as well.
    return DesktopServices::current().askWithButtons (
        MessageIcon::warning, updateTitle,
        question (port, version, inLoader, FirmwareVersion::fromFileName (file.getFileName()),
                  file.getFileName(), fileCheck),
        "Update", "Cancel");
}

// Works from its arguments alone and shows nothing, so the wording can be tried without an
// instrument or a window. The empty port is tested first, because inLoader and version mean
// nothing without an instrument.
juce::String EditorUpdateFront::question (const juce::String& port, const std::optional<FirmwareVersion>& version,
                                          bool inLoader, const std::optional<FirmwareVersion>& fileVersion,
                                          const juce::String& fileName, const FirmwareCheck::Result& check)
{
    // A file whose name gives no version is named in quotes instead, and the comparison further
    // down is then left out.
    const auto to = fileVersion ? fileVersion->toText() : "the firmware in \"" + fileName + "\"";
    juce::String text;
    if (port.isEmpty())
        text = "Update the Zelphoran to " + to + "?\n\nNo Zelphoran answered just now: connect it and switch it on first.";
    else if (inLoader)
        text = "Update the Zelphoran on \"" + port + "\", which waits in its firmware loader, to " + to + "?";
    else
        text = "Update the Zelphoran on \"" + port + "\" from " + (version ? version->toText() : juce::String ("its firmware"))
               + " to " + to + "?";

    // Going back, or over the same firmware again, is said plainly.
    if (! inLoader && port.isNotEmpty() && version && fileVersion)
    {
        // Three outcomes: an equal version adds the note about installing again, a lower one in
        // the file adds the note about going back, and a higher one adds nothing, being the
        // ordinary case.
        if (*fileVersion == *version)
            text << "\n\nIt already runs " << version->toText() << ": this installs the same firmware again.";
        else if (*fileVersion < *version)
            text << "\n\nThe file holds an older firmware than the Zelphoran runs: this goes back from "
                 << version->toText() << " to " << fileVersion->toText() << ".";
    }

    if (check.verdict == FirmwareCheck::Verdict::uncheckable)
        text << "\n\nThe firmware file \"" << fileName << "\" " << check.words << ", so nothing can tell whether it is whole.";

    text << "\n\nThe nine settings are saved first and put back afterwards. Do not unplug or switch off the Zelphoran "
            "while it updates.";
    return text;
}

bool EditorUpdateFront::confirm()
{
    if (! chooseInstrument())
        return false;

    // Without a file the update asks for one once the connection is closed, or says it
    // is missing, as it always did.
    file = FirmwareFileChoice::getFirmwareFile();
    // Nothing has been checked or asked on this path, and fileCheck is still unset. When no file
    // was found at all, update() makes up for both after the person has picked one.
    if (! file.existsAsFile())
        return true;
    if (! checkFile())
        return false;

    return askToGoOn();
}

// Relies on confirm() having filled port, target and file. A refusal along the way only clears go
// instead of returning, so that connect() runs in every case and the editor is not left without
// the connection closed here.
bool EditorUpdateFront::update()
{
    disconnect();

    bool go = true;
    if (file == juce::File())
    {
        file = FirmwareFileChoice::askForFirmwareFile();
        // The order matters: a cancelled choice must not be checked, and the question quotes the
        // result of the check. The first term that is false skips the rest, and the update with
        // it.
        go = file != juce::File() && checkFile() && askToGoOn();
    }

    const bool updated = go && HWUpdater::Update (&file, &target);

    // The connection comes back to the instrument updated, among several.
    if (target.isChosen())
        InstrumentChoice::remember (port);
    // Comes after the port is remembered, so that the search started here can already go by it.
    connect();
    return updated;
}

// The search has gone on until the instrument was found or the user gave up.
bool EditorUpdateFront::waitForFirmware()
{
    // Null here means that the search ended without a connection. A connection to another
    // Zelphoran counts as not back too, or the settings would be written to the wrong one.
    auto* out = connectedOutput();
    // Among several Zelphorans, the settings go back to the one updated or to none.
    const bool back = out != nullptr && target.allows (out->getName());
    // An empty backup means that no settings were saved, so there is no file to tell the person
    // about.
    if (! back && backup != juce::File())
        backupStillPending (backup);
    return back;
}

//==============================================================================
juce::String EditorUpdateFront::restoreWords (const juce::File& saved)
{
    return "They are saved in " + saved.getFullPathName() + ": \"Load settings...\" on the Configuration tab, or `"
           + PendingBackups::restoreCommand (saved) + "`, puts them back later.";
}

bool EditorUpdateFront::putBack (const std::vector<SettingsKeepingUpdate::Change>& changes)
{
    // No difference means no box, and backupNamed keeps its value.
    if (changes.empty())
        return false;

    juce::StringArray lines;
    for (auto& c : changes)
        lines.add (juce::String (c.setting->label) + ": " + c.setting->wordFor (c.before) + " -> "
                   + c.setting->wordFor (c.now));

    // One line was added for each change, so the number of lines is the number of settings: 1
    // gives "1 setting", 3 gives "3 settings".
    const auto count = juce::String (lines.size()) + (lines.size() == 1 ? " setting" : " settings");
    // After an update cut short the differences may not come from the new firmware, so that
    // wording only says that the settings differ.
    const auto text = (backupFromEarlierUpdate
                           ? "The settings saved before the update that did not end differ from the Zelphoran's now in "
                                 + count + ":\n" + lines.joinIntoString ("\n") + "\n\nPut them back?"
                           : "The new firmware changed " + count + ":\n" + lines.joinIntoString ("\n")
                                 + "\n\nPut back the settings from before the update?")
                      + (backup != juce::File() ? "\n(" + restoreWords (backup) + ")" : juce::String());
    // Set whatever the answer will be: the box names the file in either case, and a refusal
    // followed by backupStillPending() must not bring up a second box with the same words.
    backupNamed = backup != juce::File();
    return DesktopServices::current().showOkCancelBox (MessageIcon::info, "Settings after the update", text);
}

void EditorUpdateFront::notTaken (const std::vector<SettingsKeepingUpdate::Change>& stayed)
{
    juce::StringArray lines;
    // The value the instrument still holds comes first and the wanted one in brackets, the reverse
    // of the order in putBack().
    for (auto& c : stayed)
        lines.add (juce::String (c.setting->label) + ": " + c.setting->wordFor (c.now) + " (was "
                   + c.setting->wordFor (c.before) + ")");
    DesktopServices::current().showMessageBox (
        MessageIcon::warning, "Settings after the update",
        "The Zelphoran did not take back " + juce::String (lines.size()) + (lines.size() == 1 ? " setting" : " settings")
            + ":\n" + lines.joinIntoString ("\n") + (backup != juce::File() ? "\n\n" + restoreWords (backup) : juce::String()));
    backupNamed = backup != juce::File();
}

// From here on the older backup is the one that the boxes name. The flag is not cleared again, so
// putBack() keeps the wording for an update that did not end.
void EditorUpdateFront::foundPendingBackup (const juce::File& pending)
{
    backup = pending;
    backupFromEarlierUpdate = true;
}

// All entries go into one box. backupNamed is left alone, since these files belong to other
// instruments and say nothing about this one's backup.
void EditorUpdateFront::pendingElsewhere (const std::vector<PendingBackups::Entry>& entries)
{
    juce::StringArray lines;
    for (auto& e : entries)
        lines.add ("The settings of the Zelphoran on \"" + e.instrument + "\" were saved before an update that did not end. "
                   + restoreWords (e.file));
    DesktopServices::current().showMessageBox (MessageIcon::info, "Settings of another update",
                                               lines.joinIntoString ("\n\n")
                                                   + "\n\nThey were not put back here: this is another Zelphoran.");
}

void EditorUpdateFront::backupStillPending (const juce::File& pending)
{
    // Sets the flag and tests its old value in one step: the first call shows the box and a second
    // one returns silently. waitForFirmware() calls this too, so the person is told once, whoever
    // comes first.
    if (std::exchange (backupNamed, true))
        return;
    DesktopServices::current().showMessageBox (MessageIcon::info, "Settings after the update",
                                               "The settings from before the update were not put back. "
                                                   + restoreWords (pending));
}
