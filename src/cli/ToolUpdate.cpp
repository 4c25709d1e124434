#include "Tool.h"

#include "ConsoleFront.h"
#include "FileOutput.h"
#include "ToolJson.h"
#include "container/CryptedFile.h"
#include "container/FirmwareKey.h"
#include "firmware/FirmwareLocation.h"
#include "firmware/SettingsBackup.h"

namespace
{
/** How long the tool waits for the instrument to come back running its new firmware. */
constexpr int restartWaitMs = 120000;

/** -1, 0 or 1 as version a is older than, the same as, or newer than b. */
int compareVersions (const juce::String& a, const juce::String& b)
{
    const auto x = juce::StringArray::fromTokens (a, ".", {}), y = juce::StringArray::fromTokens (b, ".", {});
    for (int i = 0; i < 4; ++i)
        if (x[i].getIntValue() != y[i].getIntValue())
            return x[i].getIntValue() < y[i].getIntValue() ? -1 : 1;
    return 0;
}
} // namespace

namespace ZelphoranTool
{
/** The version in a firmware file's name ("..._V1.0.2.1.zfw"); empty when it has none. */
juce::String versionInFileName (const juce::String& name)
{
    const auto stem = name.upToLastOccurrenceOf (".", false, false);
    const auto tail = stem.fromLastOccurrenceOf ("_V", false, true);
    const auto parts = juce::StringArray::fromTokens (tail, ".", {});
    if (tail == stem || parts.size() != 4)
        return {};
    for (auto& p : parts)
        if (p.isEmpty() || ! p.containsOnly ("0123456789"))
            return {};
    return tail;
}

int Tool::update (const juce::StringArray& arguments)
{
    // With --json the standard output holds the one document: the words of the
    // update go to the standard error.
    if (options.json)
    {
        Context words = context;
        words.out = context.err;
        words.outputIsTerminal = false;
        Options quiet = options;
        quiet.json = false;
        Tool tool (words, quiet);
        juce::var result;
        const int status = tool.runUpdate (arguments, result);
        if (! result.isVoid())
            print (result);
        return status;
    }

    juce::var ignored;
    return runUpdate (arguments, ignored);
}

int Tool::runUpdate (const juce::StringArray& arguments, juce::var& result)
{
    const bool named = arguments.size() > 0;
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
    const auto shownName = named ? arguments[0] : file.getFullPathName();

    // The file first: nothing goes to the instrument for a file that cannot be installed.
    if (! file.existsAsFile())
    {
        if (file.isDirectory())
            return bad (shownName + " is a folder, not a firmware file");
        return bad ("cannot read " + shownName + ": " + FileOutput::reason (ENOENT));
    }

    juce::int64 payloadBytes = 0;
    {
        const SilentBoxes quiet;
        CryptedFile container (file.getFullPathName(), FirmwareKey::getKey());
        auto* stream = container.getCryptedInputStream();
        switch (container.getProblem())
        {
            case CryptedFile::Problem::none: break;
            case CryptedFile::Problem::unreadable:
            {
                juce::MemoryBlock ignored;
                juce::String reason;
                readWholeFile (file.getFullPathName(), ignored, reason);
                return bad ("cannot read " + shownName + (reason.isNotEmpty() ? ": " + reason : juce::String()));
            }
            case CryptedFile::Problem::tooLarge:
                return bad (shownName + " is too large to be a firmware file");
            case CryptedFile::Problem::notFirmware:
                return bad (shownName + " is not a Zelphoran firmware file (or not one for this program's key)");
        }
        payloadBytes = stream != nullptr ? stream->getTotalLength() : 0;
    }
    const auto fileVersion = versionInFileName (file.getFileName());

    context.out ("Looking for the Zelphoran...\n");
    Session session;
    if (const int status = find (session, Want::any, true); status != done)
        return status;
    const auto found = session.found;

    // What is about to happen, on one line, before anything is sent.
    const auto from = found.inLoader ? juce::String ("(in its firmware loader)") : found.versionText();
    const auto to = fileVersion.isNotEmpty() ? fileVersion : juce::String ("the file's firmware");
    context.out ("Zelphoran on \"" + found.outputName + "\": firmware " + from + " -> " + to + " (" + shownName + ")\n");

    if (! found.inLoader && fileVersion.isNotEmpty() && compareVersions (fileVersion, found.versionText()) <= 0
        && ! options.force)
        return bad ("the Zelphoran already runs firmware " + found.versionText() + ", and the file holds "
                    + (compareVersions (fileVersion, found.versionText()) == 0 ? "the same" : "an older one")
                    + ": add --force to install it all the same");

    if (! options.yes)
    {
        if (! context.inputIsTerminal || ! context.readLine)
            return bad ("an update asks before it starts: add --yes to update without a question");
        context.out ("Update " + from + " -> " + to + "? [y/N] ");
        const auto answer = context.readLine().trim();
        if (QuitRequest::isPending())
        {
            HWUpdater::Outcome notStarted;
            notStarted.ending = HWUpdater::Outcome::Ending::interrupted;
            context.out ("\n");
            return updateOutcome (notStarted, file, 0.0);
        }
        if (! (answer.equalsIgnoreCase ("y") || answer.equalsIgnoreCase ("yes")))
        {
            context.out ("Nothing was sent.\n");
            return done;
        }
    }

    // The settings survive: saved before the restart, put back after it where the new
    // firmware changed them.
    std::vector<unsigned char> before;
    juce::File saved;
    if (! found.inLoader)
    {
        const auto all = allSettings();
        if (! readSettings (session, all, before))
            return interruptedOr (failed);
        juce::String error;
        saved = SettingsBackup::save (before, context.backupFolder == juce::File() ? SettingsBackup::defaultFolder()
                                                                                   : context.backupFolder, error);
        if (saved == juce::File())
            return fail ("cannot save the settings before the update (" + error + "); nothing was sent");
        context.out ("Saved the nine settings to " + saved.getFullPathName() + "\n");
    }
    session.close();

    auto firmware = file;
    const SilentBoxes quiet;
    ConsoleFront front (context, payloadBytes, options.search);
    const auto outcome = HWUpdater::runUpdate (&firmware, front);

    if (! outcome.completed())
        return updateOutcome (outcome, file, front.lastProgress);

    return waitForRestart (fileVersion, before, saved, result);
}

int Tool::updateOutcome (const HWUpdater::Outcome& outcome, const juce::File& file, double progress)
{
    using Stage = HWUpdater::Outcome::Stage;
    using Ending = HWUpdater::Outcome::Ending;
    const juce::String again = "run `zelphoran update` again to finish the job";
    const auto percent = juce::String ((int) std::floor (progress * 100.0)) + "%";

    switch (outcome.ending)
    {
        case Ending::completed:
            return done;

        case Ending::fileMissing:
        case Ending::fileRejected:
            return bad ("the firmware file " + file.getFullPathName() + " could not be read any more");

        case Ending::notFound:
            if (outcome.reached == Stage::notStarted)
                return fail ("the Zelphoran no longer answered; nothing was sent");
            return fail ("the Zelphoran was told to restart into its firmware loader but did not answer there; check the "
                         "USB cable and that it is switched on, then " + again);

        case Ending::uploadFailed:
            return fail ("the upload failed at " + percent + ": the Zelphoran stopped acknowledging the firmware; "
                         "it waits in its firmware loader: " + again);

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

int Tool::waitForRestart (const juce::String& fileVersion, const std::vector<unsigned char>& before, const juce::File& saved,
                          juce::var& result)
{
    auto* document = new juce::DynamicObject();
    result = juce::var (document);
    document->setProperty ("updated", true);

    context.out ("The firmware was transferred whole. Restart the Zelphoran now (switch it off and on); "
                 "waiting for it to come back (Ctrl-C stops waiting)...\n");

    // Running its firmware again: the new version, and the settings as they are now.
    Session session;
    QuickSearch::Options searchOptions = options.search;
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) restartWaitMs;
    bool back = false;
    while (! back && ! QuitRequest::isPending() && (juce::int32) (end - juce::Time::getMillisecondCounter()) > 0)
    {
        QuickSearch search (searchOptions);
        for (auto& f : search.run ([] { return QuitRequest::isPending(); }))
        {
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
            context.out ("Stopped waiting: the update is complete. Once the Zelphoran is restarted, `zelphoran detect` "
                         "shows its version"
                         + (saved != juce::File() ? ", and `zelphoran restore " + saved.getFullPathName()
                                                        + "` puts back the settings from before"
                                                  : juce::String())
                         + ".\n");
            return done;
        }
        return fail ("the Zelphoran did not come back running its firmware within two minutes; once restarted, "
                     "`zelphoran detect` shows its version");
    }

    const auto version = session.found.versionText();
    document->setProperty ("firmware", version);
    context.out ("The Zelphoran runs firmware " + version + ".\n");
    if (fileVersion.isNotEmpty() && version != fileVersion)
        context.err ("zelphoran: the Zelphoran reports firmware " + version + ", not the file's " + fileVersion + "\n");

    if (before.empty())
        return done;

    const auto all = allSettings();
    std::vector<unsigned char> now;
    if (! readSettings (session, all, now))
        return interruptedOr (failed);

    std::vector<const SettingInfo*> changed;
    std::vector<unsigned char> wanted;
    juce::Array<juce::var> restored;
    for (size_t i = 0; i < all.size(); ++i)
    {
        if (now[i] == before[i])
            continue;
        changed.push_back (all[i]);
        wanted.push_back (before[i]);
        restored.add (all[i]->name);
        context.out (juce::String ("Putting back ") + all[i]->name + "=" + wordOf (*all[i], before[i]) + " (the new firmware set "
                     + wordOf (*all[i], now[i]) + ")\n");
        all[i]->set (session.output.get(), before[i]);
    }
    document->setProperty ("settingsPutBack", restored);

    if (changed.empty())
    {
        context.out ("The nine settings are as they were.\n");
        return done;
    }

    std::vector<unsigned char> after;
    if (! readSettings (session, changed, after))
        return interruptedOr (failed);
    int notTaken = 0;
    for (size_t i = 0; i < changed.size(); ++i)
    {
        if (after[i] != wanted[i])
        {
            ++notTaken;
            context.err (juce::String ("zelphoran: ") + changed[i]->name + " stayed " + wordOf (*changed[i], after[i])
                         + "; the saved settings can be sent with `zelphoran restore`\n");
        }
    }
    return notTaken == 0 ? done : failed;
}
} // namespace ZelphoranTool
