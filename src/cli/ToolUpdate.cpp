// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tool.h"

#include "ConsoleFront.h"
#include "ToolJson.h"
#include "container/CryptedFile.h"
#include "container/FirmwareKey.h"
#include "firmware/FirmwareCheck.h"
#include "firmware/FirmwareLocation.h"
#include "firmware/PendingBackups.h"
#include "firmware/SettingsBackup.h"
#include "firmware/SettingsKeepingUpdate.h"
#include "firmware/ShippedFirmwareDigest.h"
#include "midi/MidiService.h"
#include "platform/FileOutput.h"
#include "platform/ShellQuote.h"
#include "protocol/FirmwareVersion.h"

namespace
{
/** How long the tool waits for the instrument to come back running its new firmware. */
constexpr int restartWaitMs = 120000;
} // namespace

namespace ZelphoranTool
{
/** The update that keeps the settings on a terminal: the versions on one line and a
    question before anything is sent, a line for each step, the wait for the restart,
    and the settings that the new firmware changed put back without a question and
    read once more. With --json the result document is built beside the words. */
class Tool::UpdateFront final : public SettingsKeepingUpdate::Front
{
public:
    // The session must already hold a found instrument, because the target is built from its
    // output name. The result is the caller's variable and is left untouched until the transfer
    // has succeeded.
    UpdateFront (Tool& t, Session& s, const juce::File& f, const juce::String& name, juce::int64 bytes, juce::var& r)
        : tool (t), context (t.context), session (s), file (f), shownName (name),
          fileVersion (FirmwareVersion::fromFileName (f.getFileName())), payloadBytes (bytes), result (r),
          // From here on the instrument found is the only one searched for, by its port's
          // name: a --port given by number could point at another device once the
          // restart has moved the ports about.
          target (s.found.outputName, MidiService::current().getOutputDeviceNames())
    {
        // The options of the command line are kept, such as they are, except for the port, which
        // the target replaces. The options hold the address of this object's own target, so they
        // must not be used after this object is gone.
        searchOptions = tool.options.search;
        searchOptions.port = {};
        searchOptions.target = &target;
    }

    // Looked up at each call, because update() closes the port and waitForFirmware() opens
    // another: a pointer kept from before the upload would dangle.
    MidiOutputPort* output() override { return session.output.get(); }
    juce::String instrument() override { return session.found.outputName; }

    /** What the file check found, said before the question (also with --yes). */
    FirmwareCheck::Result fileCheck;

    // Tells what is about to happen, then passes three gates in order: the version, --yes, and the
    // question. A refusal returns false and leaves the exit status in status, which runUpdate
    // returns.
    bool confirm() override
    {
        // What is about to happen, on one line, before anything is sent.
        const auto& found = session.found;
        const auto from = found.inLoader ? juce::String ("(in its firmware loader)") : found.version.toText();
        const auto to = fileVersion ? fileVersion->toText() : juce::String ("the file's firmware");
        context.out ("Zelphoran on \"" + found.outputName + "\": firmware " + from + " -> " + to + " (" + shownName + ")\n");
        if (fileCheck.verdict == FirmwareCheck::Verdict::uncheckable)
            context.out ("The firmware file " + fileCheck.words + ": it may be incomplete, and nothing here can tell.\n");

        // The gate applies only when both versions are known: an instrument in its loader or a
        // file name without a version passes. With 1.2 on the instrument, a 1.2 file is "the same"
        // and a 1.1 file "an older one", and both need --force.
        if (! found.inLoader && fileVersion && *fileVersion <= found.version && ! tool.options.force)
            return stop (tool.bad ("the Zelphoran already runs firmware " + found.version.toText() + ", and the file holds "
                                   + (*fileVersion == found.version ? "the same" : "an older one")
                                   + ": add --force to install it all the same"));

        // Tested after the version gate, so --yes answers the question but does not stand in for
        // --force.
        if (tool.options.yes)
            return true;

        // Without a terminal nobody can answer, so the command refuses instead of reading a reply
        // from a pipe.
        if (! context.inputIsTerminal || ! context.readLine)
            return stop (tool.bad ("an update asks before it starts: add --yes to update without a question"));
        context.out ("Update " + from + " -> " + to + "? [y/N] ");
        const auto answer = context.readLine().trim();
        // Looked at before the answer: Ctrl-C at the prompt must end as an interruption, not be
        // taken for an empty reply, which would count as a no and exit with done.
        if (QuitRequest::isPending())
        {
            HWUpdater::Outcome notStarted;
            notStarted.ending = HWUpdater::Outcome::Ending::interrupted;
            context.out ("\n");
            return stop (tool.updateOutcome (notStarted, file, 0.0));
        }
        // Anything but "y" or "yes" in any case, an empty line included, means no. Declining is
        // not an error, hence the status done.
        if (! (answer.equalsIgnoreCase ("y") || answer.equalsIgnoreCase ("yes")))
        {
            context.out ("Nothing was sent.\n");
            return stop (done);
        }
        return true;
    }

    void notAnswered (const SettingInfo& setting) override
    {
        context.err (juce::String ("zelphoran: the Zelphoran did not answer when asked for ") + setting.name + "\n");
    }

    void saved (const juce::File& f) override
    {
        // Remembered for waitForFirmware(), which names this file in its restore hint if the wait
        // is stopped.
        savedFile = f;
        context.out ("Saved the nine settings to " + f.getFullPathName() + "\n");
    }

    // Both paths return false, so the update does not go on without its settings. A failed read
    // needs no message here, since notAnswered() names the setting that gave no answer; a failed
    // save is explained with its error.
    bool goOnWithoutSettings (bool readFailed, const juce::String& error) override
    {
        if (readFailed)
            return stop (tool.interruptedOr (failed));
        return stop (tool.fail ("cannot save the settings before the update (" + error + "); nothing was sent"));
    }

    bool update() override
    {
        // From here until waitForFirmware() opens the ports again, output() returns null.
        session.close();
        auto firmware = file;
        quiet = std::make_unique<SilentBoxes>();
        ConsoleFront front (context, payloadBytes, searchOptions);
        const auto outcome = HWUpdater::runUpdate (&firmware, front, &target);
        if (outcome.completed())
            return true;
        // The front's last progress goes along so that the message can say how far the upload
        // came.
        return stop (tool.updateOutcome (outcome, file, front.lastProgress));
    }

    bool waitForFirmware() override
    {
        // Made only now, after the transfer: an update that ends earlier leaves the result void
        // and no document is printed for it. The var owns the object, and the bare pointer serves
        // to add properties later. "updated" stays true even if the instrument is not seen again.
        document = new juce::DynamicObject();
        result = juce::var (document);
        document->setProperty ("updated", true);

        context.out ("The firmware was transferred whole. Restart the Zelphoran now (switch it off and on); "
                     "waiting for it to come back (Ctrl-C stops waiting)...\n");

        // Running its firmware again: the new version, and the settings as they are now.
        // Restarted by the person, it may come back on a port of its own.
        target.noteRestart();
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) restartWaitMs;
        bool back = false;
        // The remaining time is taken as a signed difference, so it survives the wrap of the
        // 32-bit millisecond counter. If the wait starts 256 ms before the wrap, the end is 120000
        // - 256 = 119744, and the difference still begins at 120000. The limit is tested between
        // searches, so a search under way may run past it.
        while (! back && ! QuitRequest::isPending() && (juce::int32) (end - juce::Time::getMillisecondCounter()) > 0)
        {
            QuickSearch search (searchOptions);
            for (auto& f : search.run ([] { return QuitRequest::isPending(); }))
            {
                // An instrument still in its loader is passed over, and so is one whose ports do
                // not open yet; the next round tries again.
                if (! f.inLoader && QuickSearch::open (f, &session, &session.input, &session.output))
                {
                    session.found = f;
                    back = true;
                    break;
                }
            }
            if (! back)
                juce::Thread::sleep (100);
        }

        if (! back)
        {
            // Ctrl-C ends the wait, not the update: that is done.
            if (QuitRequest::isPending())
            {
                // The restore hint is added only when a settings file is known, either saved in
                // this run or found pending from an earlier one.
                context.out ("Stopped waiting: the update is complete. Once the Zelphoran is restarted, `zelphoran detect` "
                             "shows its version"
                             + (savedFile != juce::File() ? ", and `" + PendingBackups::restoreCommand (savedFile)
                                                                + "` puts back the settings from before"
                                                          : juce::String())
                             + ".\n");
                return stop (done);
            }
            return stop (tool.fail ("the Zelphoran did not come back running its firmware within two minutes; once "
                                    "restarted, `zelphoran detect` shows its version"));
        }

        // The session now describes the instrument as it came back, so this is the version it
        // reports after the restart, not the one shown before the question.
        const auto version = session.found.version.toText();
        document->setProperty ("firmware", version);
        context.out ("The Zelphoran runs firmware " + version + ".\n");
        // A different version is only a notice: the method still returns true, so that the
        // settings get their turn.
        if (fileVersion && session.found.version != *fileVersion)
            context.err ("zelphoran: the Zelphoran reports firmware " + version + ", not the file's " + fileVersion->toText()
                         + "\n");
        return true;
    }

    // Announces the changes and records their names; it sends nothing itself. It needs the
    // document that waitForFirmware() makes, so it must not be called before it.
    bool putBack (const std::vector<SettingsKeepingUpdate::Change>& changes) override
    {
        juce::Array<juce::var> restored;
        for (auto& c : changes)
        {
            restored.add (c.setting->name);
            context.out (juce::String ("Putting back ") + c.setting->name + "=" + wordOf (*c.setting, c.before)
                         + " (the new firmware set " + wordOf (*c.setting, c.now) + ")\n");
        }
        // Written even when nothing changed, so that the document then holds an empty list instead
        // of lacking the property.
        document->setProperty ("settingsPutBack", restored);

        if (changes.empty())
            context.out ("The nine settings are as they were.\n");
        return true;
    }

    bool checksPutBack() const override { return true; }

    void notTaken (const std::vector<SettingsKeepingUpdate::Change>& stayed) override
    {
        // Here the field now holds the value that the instrument kept in spite of the attempt to
        // put the old one back.
        for (auto& c : stayed)
            context.err (juce::String ("zelphoran: ") + c.setting->name + " stayed " + wordOf (*c.setting, c.now)
                         + "; the saved settings can be sent with `zelphoran restore`\n");
    }

    void foundPendingBackup (const juce::File& f) override
    {
        // The earlier file takes the place of a fresh backup, so a hint given when the wait is
        // stopped names the settings from before the unfinished update.
        savedFile = f;
        context.out ("The settings saved before the unfinished update are in " + f.getFullPathName()
                     + ": putting them back.\n");
    }

    void pendingElsewhere (const std::vector<PendingBackups::Entry>& entries) override
    {
        for (auto& e : entries)
            context.out ("The settings of the Zelphoran on \"" + e.instrument + "\", saved before an unfinished update, are in "
                         + e.file.getFullPathName() + ": `" + PendingBackups::restoreCommand (e.file)
                         + "` puts them back (with --port if several Zelphorans are connected).\n");
    }

    void backupStillPending (const juce::File& f) override
    {
        context.out ("The settings from before the update are in " + f.getFullPathName() + ": `"
                     + PendingBackups::restoreCommand (f) + "` puts them back.\n");
    }

    /** The exit status of a step that stopped the update. */
    int status = done;

private:
    // Records the exit status and returns false in one go, so that a step can end with "return
    // stop (...)". A step that returned a plain false would leave status at done, and the command
    // would appear to have succeeded.
    bool stop (int statusToGive)
    {
        status = statusToGive;
        return false;
    }

    Tool& tool;
    Context& context;
    Session& session;
    const juce::File file;
    const juce::String shownName;
    const std::optional<FirmwareVersion> fileVersion;
    const juce::int64 payloadBytes;
    // Refers to a variable of the caller, which must outlive this object.
    juce::var& result;
    // The search options point at this member, and the upload gets its address too, so both follow
    // the same instrument across the restart.
    UpdateTarget target;
    QuickSearch::Options searchOptions;
    // Empty until saved() or foundPendingBackup() sets it.
    juce::File savedFile;
    // Owned by result; null until waitForFirmware() creates it.
    juce::DynamicObject* document = nullptr;
    std::unique_ptr<SilentBoxes> quiet;   // from the upload on, as long as the update runs

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateFront)
};

int Tool::update (const juce::StringArray& arguments)
{
    // With --json the standard output holds the one document: the words of the
    // update go to the standard error.
    if (options.json)
    {
        // A second Tool does the work with a changed copy of the context and with json off, so
        // each line that it would print as output goes to the standard error. This Tool keeps the
        // real output for the document alone.
        Context words = context;
        words.out = context.err;
        words.outputIsTerminal = false;
        Options quiet = options;
        quiet.json = false;
        Tool tool (words, quiet);
        juce::var result;
        const int status = tool.runUpdate (arguments, result);
        // A void result means that the update ended before the transfer was complete. Nothing is
        // printed then, which lets ZelphoranTool::run write its error document for a status other
        // than done.
        if (! result.isVoid())
            print (result);
        return status;
    }

    juce::var ignored;
    return runUpdate (arguments, ignored);
}

// Goes from the cheapest check to the first byte sent: the file's place, its container, its
// checksum, then the instrument, and last the update itself. The result is filled by the front,
// and only after a complete transfer.
int Tool::runUpdate (const juce::StringArray& arguments, juce::var& result)
{
    const bool named = arguments.size() > 0;
    // Without arguments the index gives an empty string and the path is just the working folder;
    // the block below replaces it. An absolute path is taken as it stands.
    auto file = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[0]);
    if (! named)
    {
        // The same folders as the editor's, in the same order.
        const auto folders = FirmwareLocation::searchFolders (context.programFolder);
        file = FirmwareLocation::find (folders);
        if (file == juce::File())
            return bad (FirmwareLocation::notFoundMessage (folders) + " Place it in one of them, or give its path: "
                        "zelphoran update FILE.zfw");
    }
    // A file named by the user is shown as typed, one found in the folders with its full path,
    // since the user has not seen where it lies.
    const auto shownName = named ? arguments[0] : file.getFullPathName();

    // The file first: nothing goes to the instrument for a file that cannot be installed.
    if (! file.existsAsFile())
    {
        // A folder also fails the test for an existing file, so it is told apart here to get a
        // message that fits.
        if (file.isDirectory())
            return bad (shownName + " is a folder, not a firmware file");
        return bad ("cannot read " + shownName + ": " + FileOutput::reason (ENOENT));
    }

    juce::int64 payloadBytes = 0;
    {
        // The block ends the container and the silenced boxes together before the instrument is
        // looked for; only the length is carried out of it.
        const SilentBoxes quiet;
        CryptedFile container (file.getFullPathName(), FirmwareKey::getKey());
        auto* stream = container.getCryptedInputStream();
        switch (container.getProblem())
        {
            case CryptedFile::Problem::none: break;
            case CryptedFile::Problem::unreadable:
                return bad ("cannot read " + shownName
                            + (container.getReadError().isNotEmpty() ? ": " + container.getReadError() : juce::String()));
            case CryptedFile::Problem::tooLarge:
                return bad (shownName + " is too large to be a firmware file");
            case CryptedFile::Problem::notFirmware:
                return bad (shownName + " is not a Zelphoran firmware file (or not one for this program's key)");
        }
        // Without a stream the length is 0. The number is handed on to the console front of the
        // upload.
        payloadBytes = stream != nullptr ? stream->getTotalLength() : 0;
    }

    // Whole, as far as anything can tell: the format itself would not notice a file cut short.
    const auto fileCheck = ShippedFirmwareDigest::check (file);
    // A file that merely could not be checked may pass here; confirm() then warns about it before
    // the question.
    if (! fileCheck.mayGoOn())
        return bad (shownName + " " + fileCheck.words + "; nothing was sent. Get the firmware file again from the maker");

    context.out ("Looking for the Zelphoran...\n");
    Session session;
    // Want::any also accepts an instrument waiting in its loader, which is how an update broken
    // off earlier is finished. The true makes find() refuse several answers when no --port was
    // given.
    if (const int status = find (session, Want::any, true); status != done)
        return status;

    // The settings survive: saved before the restart, put back after it where the new
    // firmware changed them.
    using Result = SettingsKeepingUpdate::Result;
    UpdateFront front (*this, session, file, shownName, payloadBytes, result);
    // Must be set before the run starts, because confirm() reads the verdict.
    front.fileCheck = fileCheck;
    const auto backups = context.backupFolder == juce::File() ? SettingsBackup::defaultFolder() : context.backupFolder;
    // The second argument is false for an instrument found in its loader, where its firmware is
    // not running.
    switch (SettingsKeepingUpdate::run (front, ! session.found.inLoader, backups))
    {
        case Result::declined:
        case Result::settingsNotKept:
        case Result::updateFailed:
        case Result::notBack:
            // In these cases a step of the front stopped the run, and its status is the exit
            // status. It is done for a user who answered no, or who stopped waiting after a
            // complete transfer.
            return front.status;
        case Result::settingsNotRead:
            return interruptedOr (failed);
        case Result::notTaken:
            // The firmware is installed, but a setting did not go back to its old value, so the
            // command still reports a failure.
            return failed;
        case Result::nothingKept:
        case Result::unchanged:
        case Result::notPutBack:
        case Result::putBack:
            break;
    }
    return done;
}

// Turns the way an upload ended into a message and an exit status. The ending picks the message,
// and for an interruption the stage reached does, since that decides what state the instrument is
// left in and whether the update must be run again.
int Tool::updateOutcome (const HWUpdater::Outcome& outcome, const juce::File& file, double progress)
{
    using Stage = HWUpdater::Outcome::Stage;
    using Ending = HWUpdater::Outcome::Ending;
    // The path is quoted for the shell, so that the command can be pasted even when the path holds
    // spaces.
    const juce::String again = "run `zelphoran update " + ShellQuote::path (file.getFullPathName()) + "` again to finish the job";
    // The progress is a fraction of 1 and is rounded down: 0.999 reads 99%, so 100% is not shown
    // for an unfinished upload.
    const auto percent = juce::String ((int) std::floor (progress * 100.0)) + "%";

    switch (outcome.ending)
    {
        case Ending::completed:
            return done;

        case Ending::fileMissing:
        case Ending::fileRejected:
            return bad ("the firmware file " + file.getFullPathName() + " could not be read any more");

        case Ending::notFound:
            // The stage tells an instrument that was lost before anything was sent from one
            // already told to restart, which needs the update run again.
            if (outcome.reached == Stage::notStarted)
                return fail ("the Zelphoran no longer answered; nothing was sent");
            return fail ("the Zelphoran was told to restart into its firmware loader but did not answer there; check the "
                         "USB cable and that it is switched on, then " + again);

        case Ending::uploadFailed:
        {
            const auto text = HWUpdater::describe (outcome.failure);
            return fail ("the upload failed at " + percent + ": " + text.cause + "; it waits in its firmware loader: "
                         + text.next + ", then " + again);
        }

        // Leaves the switch instead of returning: the text for an interruption is put together
        // below from the stage.
        case Ending::interrupted:
            break;
    }

    juce::String where;
    switch (outcome.reached)
    {
        case Stage::notStarted:
            where = "before the update began: nothing was sent, and the Zelphoran was left as it was";
            break;
        case Stage::restarting:
            where = "while the Zelphoran was restarting into its firmware loader: it comes up there and waits; " + again;
            break;
        case Stage::inLoader:
            where = "before the upload began: the Zelphoran waits in its firmware loader; " + again;
            break;
        case Stage::uploading:
        case Stage::complete:
            where = "during the upload, at " + percent
                    + ": the update was given up and the Zelphoran waits in its firmware loader; " + again;
            break;
    }
    context.err ("zelphoran: interrupted " + where + "\n");
    return interrupted;
}

} // namespace ZelphoranTool
