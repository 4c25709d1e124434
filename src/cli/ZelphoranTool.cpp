#include "ZelphoranTool.h"

#include "ConsoleFront.h"
#include "DemoDesk.h"
#include "DemoStateLock.h"
#include "FileOutput.h"
#include "MessageDecoder.h"
#include "protocol/QuickSearch.h"
#include "protocol/SettingsFile.h"
#include "container/CryptedFile.h"
#include "container/FirmwareKey.h"
#include "firmware/FirmwareLocation.h"
#include "firmware/HWUpdater.h"
#include "firmware/HWUpdaterMidiCallback.h"
#include "firmware/SettingsBackup.h"
#include "platform/QuitRequest.h"
#include "protocol/HWDetector.h"
#include "protocol/HWMessages.h"

#include <cerrno>
#include <cmath>

namespace
{
using namespace ZelphoranTool;

const char* const firmwareFileName = FirmwareLocation::fileName;

/** How long the tool waits for the instrument to come back running its new firmware. */
constexpr int restartWaitMs = 120000;

juce::String settingsHelp()
{
    juce::String text = "settings and their values:\n";
    for (auto& s : SettingTable::all())
        text << "  " << juce::String (s.name).paddedRight (' ', 18) << s.words().joinIntoString (", ") << "\n";
    text << "The curves: linear; logarithmic rises fast then flattens (loud early, for a light touch);\n"
            "exponential rises slowly then steeply (for a firm touch).\n";
    return text;
}

/** Levenshtein distance, for "did you mean". */
int distance (const juce::String& a, const juce::String& b)
{
    std::vector<int> row ((size_t) b.length() + 1);
    for (int j = 0; j <= b.length(); ++j)
        row[(size_t) j] = j;
    for (int i = 1; i <= a.length(); ++i)
    {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.length(); ++j)
        {
            const int above = row[(size_t) j];
            const int cost = juce::CharacterFunctions::toLowerCase (a[i - 1]) == juce::CharacterFunctions::toLowerCase (b[j - 1]) ? 0 : 1;
            row[(size_t) j] = juce::jmin (above + 1, row[(size_t) j - 1] + 1, diagonal + cost);
            diagonal = above;
        }
    }
    return row[(size_t) b.length()];
}

/** "; did you mean X?" for the nearest of the names, when one is near enough. */
juce::String suggestion (const juce::String& word, const juce::StringArray& names)
{
    juce::String best;
    int bestDistance = 3;
    for (auto& n : names)
    {
        const int d = distance (word, n);
        if (d < bestDistance && d <= juce::jmax (1, n.length() / 3))
        {
            best = n;
            bestDistance = d;
        }
    }
    return best.isEmpty() ? juce::String() : "; did you mean " + best + "?";
}

/** The nine settings, in the editor's read order. */
std::vector<const SettingInfo*> allSettings()
{
    std::vector<const SettingInfo*> all;
    for (auto& s : SettingTable::all())
        all.push_back (&s);
    return all;
}

/** A setting by its name, in any case. */
const SettingInfo* settingNamed (const juce::String& name)
{
    for (auto& s : SettingTable::all())
        if (name.equalsIgnoreCase (s.name))
            return &s;
    return nullptr;
}

juce::StringArray settingNames()
{
    juce::StringArray names;
    for (auto& s : SettingTable::all())
        names.add (s.name);
    return names;
}

/** A setting's value in JSON: a channel as a number, a word as a string. */
juce::var jsonValue (const SettingInfo& s, unsigned char value)
{
    const auto word = s.takes (value) ? s.wordFor (value) : juce::String ((int) value);
    return word.containsOnly ("0123456789") ? juce::var (word.getIntValue()) : juce::var (word);
}

juce::String wordOf (const SettingInfo& s, unsigned char value)
{
    return s.takes (value) ? s.wordFor (value) : juce::String ((int) value);
}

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

/** -1, 0 or 1 as version a is older than, the same as, or newer than b. */
int compareVersions (const juce::String& a, const juce::String& b)
{
    const auto x = juce::StringArray::fromTokens (a, ".", {}), y = juce::StringArray::fromTokens (b, ".", {});
    for (int i = 0; i < 4; ++i)
        if (x[i].getIntValue() != y[i].getIntValue())
            return x[i].getIntValue() < y[i].getIntValue() ? -1 : 1;
    return 0;
}

/** The instrument's ports, open, with the answers handed to the settings reads. */
class Session final : public MidiInputPortCallback
{
public:
    ~Session() override { close(); }

    void handleIncomingMidiMessage (MidiInputPort*, const juce::MidiMessage& message) override
    {
        if (onMessage)
            onMessage (message);
        if (! message.isActiveSense())
            HWMessages::midiReceived (message);
    }

    void close()
    {
        if (input != nullptr)
        {
            input->stop();
            input.reset();
        }
        output.reset();
    }

    std::function<void (const juce::MidiMessage&)> onMessage;
    std::unique_ptr<MidiInputPort> input;
    std::unique_ptr<MidiOutputPort> output;
    QuickSearch::Found found;
};

//==============================================================================
class Tool
{
public:
    struct Options
    {
        bool json = false, yes = false, force = false;
        QuickSearch::Options search;
    };

    Tool (Context& c, Options o) : context (c), options (std::move (o)) {}

    int list (const juce::StringArray&);
    int detect (const juce::StringArray&);
    int get (const juce::StringArray& names);
    int set (const juce::StringArray& assignments);
    int backup (const juce::StringArray& arguments);
    int restore (const juce::StringArray& arguments);
    int update (const juce::StringArray& arguments);
    int monitor (const juce::StringArray&);

private:
    enum class Want
    {
        firmware,   // the instrument running its firmware: settings
        any         // in its loader too
    };

    int search (bool everyInstrument, std::vector<QuickSearch::Found>& found);
    int find (Session& session, Want want, bool changesSomething);
    bool readSettings (Session& session, const std::vector<const SettingInfo*>& settings, std::vector<unsigned char>& values);
    int readFromInstrument (const std::vector<const SettingInfo*>& settings, std::vector<unsigned char>& values);
    int readBackAndCompare (Session& session, const std::vector<const SettingInfo*>& settings,
                            const std::vector<unsigned char>& wanted, const juce::String& action);
    int runUpdate (const juce::StringArray& arguments, juce::var& result);
    int updateOutcome (const HWUpdater::Outcome& outcome, const juce::File& file, double progress);
    int waitForRestart (const juce::String& fileVersion, const std::vector<unsigned char>& before, const juce::File& saved,
                        juce::var& result);

    void print (const juce::var& document) { context.out (juce::JSON::toString (document, true) + "\n"); }

    int bad (const juce::String& message)
    {
        context.err ("zelphoran: " + message + "\n");
        return badInput;
    }

    int fail (const juce::String& message)
    {
        context.err ("zelphoran: " + message + "\n");
        return failed;
    }

    /** A setting that the MIDI layer could not send: the instrument's port is gone. */
    int notSent (const Session& session, const juce::String& setting)
    {
        return fail ("the Zelphoran's MIDI port \"" + session.found.outputName + "\" is gone: "
                     + setting + " was not sent");
    }

    int interruptedOr (int status)
    {
        if (! QuitRequest::isPending())
            return status;
        context.err ("zelphoran: interrupted\n");
        return interrupted;
    }

    Context& context;
    Options options;
};

int Tool::search (bool everyInstrument, std::vector<QuickSearch::Found>& found)
{
    QuickSearch::Options searchOptions = options.search;
    searchOptions.everyInstrument = everyInstrument;
    QuickSearch quickSearch (searchOptions);
    found = quickSearch.run ([] { return QuitRequest::isPending(); });

    if (QuitRequest::isPending())
        return interruptedOr (failed);
    if (quickSearch.portOptionMatchedNothing())
        return bad ("no MIDI port matches '" + options.search.port + "' (see zelphoran list)");
    return done;
}

int Tool::find (Session& session, Want want, bool changesSomething)
{
    // A command that changes something must know that it talks to the only one.
    std::vector<QuickSearch::Found> found;
    if (const int status = search (changesSomething, found); status != done)
        return status;
    if (found.empty())
        return fail ("no Zelphoran answered on the MIDI ports");

    if (changesSomething && found.size() > 1 && options.search.port.isEmpty())
    {
        juce::StringArray ports;
        for (auto& f : found)
            ports.add ("\"" + f.outputName + "\"");
        return bad (juce::String ((int) found.size()) + " Zelphorans answered (on " + ports.joinIntoString (", ")
                    + "): choose one with --port NAME");
    }

    const auto& chosen = found.front();
    if (want == Want::firmware && chosen.inLoader)
        return fail ("the Zelphoran waits in its firmware loader: run `zelphoran update`");

    if (! QuickSearch::open (chosen, &session, &session.input, &session.output))
        return fail ("the Zelphoran answered on \"" + chosen.outputName + "\", but its ports could not be opened again");

    session.found = chosen;
    return done;
}

int Tool::list (const juce::StringArray&)
{
    auto& service = MidiService::current();
    const auto inputs = service.getInputDeviceNames();
    const auto outputs = service.getOutputDeviceNames();

    if (options.json)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("inputs", juce::var (inputs));
        o->setProperty ("outputs", juce::var (outputs));
        print (juce::var (o));
        return done;
    }

    context.out ("inputs:\n");
    for (int i = 0; i < inputs.size(); ++i)
        context.out ("  " + juce::String (i) + "  " + inputs[i] + "\n");
    context.out ("outputs:\n");
    for (int i = 0; i < outputs.size(); ++i)
        context.out ("  " + juce::String (i) + "  " + outputs[i] + "\n");
    return done;
}

int Tool::detect (const juce::StringArray&)
{
    std::vector<QuickSearch::Found> found;
    if (const int status = search (true, found); status != done)
        return status;

    auto describe = [] (const QuickSearch::Found& f)
    {
        juce::DynamicObject::Ptr o (new juce::DynamicObject());
        o->setProperty ("input", f.inputName);
        o->setProperty ("output", f.outputName);
        // In its loader the instrument tells no firmware version worth showing.
        if (! f.inLoader)
            o->setProperty ("firmware", f.versionText());
        o->setProperty ("mode", f.inLoader ? "loader" : "firmware");
        return o;
    };

    if (options.json)
    {
        // "found" first, as a reader expects, then the first instrument's fields.
        auto* o = new juce::DynamicObject();
        o->setProperty ("found", ! found.empty());
        if (! found.empty())
        {
            const auto first = describe (found.front());
            for (auto& p : first->getProperties())
                o->setProperty (p.name, p.value);
        }
        if (found.size() > 1)
        {
            juce::Array<juce::var> all;
            for (auto& f : found)
                all.add (juce::var (describe (f).get()));
            o->setProperty ("instruments", all);
        }
        print (juce::var (o));
    }

    if (found.empty())
        return fail ("no Zelphoran answered on the MIDI ports");

    if (! options.json)
    {
        for (auto& f : found)
            context.out ("Zelphoran found\n  input:    " + f.inputName + "\n  output:   " + f.outputName
                         + "\n  firmware: " + (f.inLoader ? juce::String ("(in its loader)") : f.versionText())
                         + "\n  running:  "
                         + (f.inLoader ? "its firmware loader: an update was not finished, run `zelphoran update`"
                                       : "its firmware")
                         + "\n");
    }
    return done;
}

bool Tool::readSettings (Session& session, const std::vector<const SettingInfo*>& settings, std::vector<unsigned char>& values)
{
    values.clear();
    for (auto* s : settings)
    {
        unsigned char value = 0;
        if (QuitRequest::isPending())
            return false;
        if (! s->get (session.output.get(), &value))
        {
            context.err (juce::String ("zelphoran: the Zelphoran did not answer when asked for ") + s->name + "\n");
            return false;
        }
        values.push_back (value);
    }
    return true;
}

int Tool::readFromInstrument (const std::vector<const SettingInfo*>& settings, std::vector<unsigned char>& values)
{
    Session session;
    if (const int status = find (session, Want::firmware, false); status != done)
        return status;
    return readSettings (session, settings, values) ? done : interruptedOr (failed);
}

int Tool::get (const juce::StringArray& names)
{
    // In the order asked; all nine in the editor's order when none are named.
    std::vector<const SettingInfo*> wanted;
    for (auto& name : names)
    {
        auto* s = settingNamed (name);
        if (s == nullptr)
            return bad ("'" + name + "' is not a setting" + suggestion (name, settingNames()) + " (see zelphoran help get)");
        wanted.push_back (s);
    }
    if (names.isEmpty())
        for (auto& s : SettingTable::all())
            wanted.push_back (&s);

    std::vector<unsigned char> values;
    if (const int status = readFromInstrument (wanted, values); status != done)
        return status;

    if (options.json)
    {
        auto* o = new juce::DynamicObject();
        for (size_t i = 0; i < wanted.size(); ++i)
            o->setProperty (wanted[i]->name, jsonValue (*wanted[i], values[i]));
        print (juce::var (o));
        return done;
    }

    for (size_t i = 0; i < wanted.size(); ++i)
        context.out (juce::String (wanted[i]->name) + "=" + wordOf (*wanted[i], values[i]) + "\n");
    return done;
}

int Tool::set (const juce::StringArray& assignments)
{
    std::vector<const SettingInfo*> settings;
    std::vector<unsigned char> values;
    for (auto& a : assignments)
    {
        const auto name = a.upToFirstOccurrenceOf ("=", false, false);
        auto* s = settingNamed (name);
        if (! a.contains ("="))
            return bad ("'" + a + "' is not SETTING=VALUE (see zelphoran help set)");
        if (s == nullptr)
            return bad ("'" + name + "' is not a setting" + suggestion (name, settingNames()) + " (see zelphoran help set)");
        const auto word = a.fromFirstOccurrenceOf ("=", false, false);
        const int value = s->valueFor (word);
        if (value < 0)
            return bad ("'" + a + "': " + s->name + " takes " + s->words().joinIntoString (", ")
                        + suggestion (word, s->words()));

        // A setting named twice: the last value wins, as in a settings file.
        if (auto it = std::find (settings.begin(), settings.end(), s); it != settings.end())
        {
            values[(size_t) (it - settings.begin())] = (unsigned char) value;
            continue;
        }
        settings.push_back (s);
        values.push_back ((unsigned char) value);
    }

    Session session;
    if (const int status = find (session, Want::firmware, true); status != done)
        return status;

    for (size_t i = 0; i < settings.size(); ++i)
        if (! settings[i]->set (session.output.get(), values[i]))
            return notSent (session, settings[i]->name);

    return readBackAndCompare (session, settings, values, "set");
}

int Tool::readBackAndCompare (Session& session, const std::vector<const SettingInfo*>& settings,
                              const std::vector<unsigned char>& wanted, const juce::String& action)
{
    const auto all = allSettings();

    std::vector<unsigned char> now;
    if (! readSettings (session, all, now))
        return interruptedOr (failed);

    int differences = 0;
    auto* document = new juce::DynamicObject();
    auto* read = new juce::DynamicObject();
    juce::Array<juce::var> refused;
    for (size_t i = 0; i < all.size(); ++i)
    {
        read->setProperty (all[i]->name, jsonValue (*all[i], now[i]));
        for (size_t k = 0; k < settings.size(); ++k)
        {
            if (settings[k] == all[i] && wanted[k] != now[i])
            {
                ++differences;
                refused.add (all[i]->name);
                context.err (juce::String ("zelphoran: ") + all[i]->name + " is " + wordOf (*all[i], now[i])
                             + " after the " + action + ", not " + wordOf (*all[i], wanted[k]) + "\n");
            }
        }
        if (! options.json)
            context.out (juce::String (all[i]->name) + "=" + wordOf (*all[i], now[i]) + "\n");
    }

    document->setProperty ("settings", juce::var (read));
    document->setProperty ("notTaken", refused);
    if (options.json)
        print (juce::var (document));
    else
        delete document;
    return differences == 0 ? done : failed;
}

int Tool::backup (const juce::StringArray& arguments)
{
    const auto& path = arguments[0];
    if (path != "-" && juce::File::getCurrentWorkingDirectory().getChildFile (path).isDirectory())
        return bad (path + " is a folder");
    if (path == "-" && context.outputIsTerminal)
        return bad ("backup - writes SysEx bytes to the standard output, which is a terminal: redirect it or name a file");
    if (path == "-" && options.json)
        return bad ("backup - and --json would both use the standard output");

    // Before the instrument is asked anything: a file that cannot be written is
    // known now, not after the read.
    FileOutput output;
    juce::String error;
    if (! output.open (path, error))
        return fail ("cannot write " + path + ": " + error);

    const auto all = allSettings();
    std::vector<unsigned char> values;
    if (const int status = readFromInstrument (all, values); status != done)
        return status;

    juce::MemoryBlock data;
    for (size_t i = 0; i < all.size(); ++i)
    {
        const auto frame = SettingsFile::makeFrame (*all[i], values[i]);
        data.append (frame.data(), frame.size());
    }

    if (! output.write (data.getData(), data.getSize(), error))
        return fail ("cannot write " + output.describe() + ": " + error);

    if (options.json)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("file", output.describe());
        auto* settings = new juce::DynamicObject();
        for (size_t i = 0; i < all.size(); ++i)
            settings->setProperty (all[i]->name, jsonValue (*all[i], values[i]));
        o->setProperty ("settings", juce::var (settings));
        print (juce::var (o));
    }
    else if (! output.isStandardOutput())
    {
        context.out ("Saved the nine settings to " + output.describe() + "\n");
    }
    return done;
}

int Tool::restore (const juce::StringArray& arguments)
{
    const auto& path = arguments[0];
    const auto name = path == "-" ? juce::String ("the standard input") : path;
    juce::MemoryBlock data;
    juce::String error;
    if (! readWholeFile (path, data, error))
        return bad ("cannot read " + name + ": " + error);

    // Every frame is checked before anything is sent.
    std::vector<SettingsFile::Frame> frames;
    juce::String problem;
    if (! SettingsFile::parse (data, frames, problem))
        return bad ((path == "-" ? name : juce::File::getCurrentWorkingDirectory().getChildFile (path).getFileName()) + ": "
                    + problem);

    Session session;
    if (const int status = find (session, Want::firmware, true); status != done)
        return status;

    for (auto& f : frames)
        if (! session.output->sendMessageNow (juce::MidiMessage (f.bytes.data(), (int) f.bytes.size(), 0.0)))
            return notSent (session, f.setting->name);

    // The last frame of a setting is the one the instrument keeps.
    std::vector<const SettingInfo*> settings;
    std::vector<unsigned char> values;
    for (auto& s : SettingTable::all())
    {
        for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        {
            if (it->setting == &s)
            {
                settings.push_back (&s);
                values.push_back (it->value);
                break;
            }
        }
    }

    return readBackAndCompare (session, settings, values, "restore");
}

//==============================================================================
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

int Tool::monitor (const juce::StringArray&)
{
    Session session;
    std::atomic<juce::uint32> lastActiveSense { 0 };
    bool sensing = false;

    session.onMessage = [&] (const juce::MidiMessage& m)
    {
        // Active Sensing comes ten times a second: only its start and end are told.
        if (m.isActiveSense())
        {
            lastActiveSense = juce::Time::getMillisecondCounter();
            return;
        }
        context.out (MessageDecoder::describe (m) + "\n");
    };

    if (const int status = find (session, Want::any, false); status != done)
        return status;

    context.out ("Listening to " + session.input->getName() + (session.found.inLoader ? " (in its firmware loader)" : "")
                 + "; Ctrl-C ends.\n");

    while (! QuitRequest::isPending())
    {
        juce::Thread::sleep (50);
        const auto last = lastActiveSense.load();
        const bool now = last != 0 && juce::Time::getMillisecondCounter() - last < 1000;
        if (now != sensing)
        {
            sensing = now;
            context.out (now ? "active sensing (every 100 ms or so)\n" : "active sensing stopped\n");
        }
    }
    return done;
}

//==============================================================================
/** One command of the tool: what the parser, the usage and the help all read. */
struct Command
{
    const char* name;
    const char* arguments;
    const char* summary;
    const char* help;
    int minArguments, maxArguments;   // -1: no limit
    int (Tool::*handler) (const juce::StringArray&);
};

const Command commands[] = {
    { "list", "", "the MIDI input and output devices, with the numbers --port takes", "", 0, 0, &Tool::list },
    { "detect", "", "finds every Zelphoran: its ports, firmware version, firmware or loader", "", 0, 0, &Tool::detect },
    { "get", "[SETTING...]", "prints settings, all nine by default, one NAME=VALUE line each",
      "Prints the settings asked for, in the order asked (all nine by default, in the editor's order).\n", 0, -1,
      &Tool::get },
    { "set", "SETTING=VALUE...", "writes settings (and reads them back)",
      "Writes the settings (a setting named twice takes its last value), then reads the nine back and\n"
      "prints them; a value the instrument did not take is named on the standard error (exit 1).\n",
      1, -1, &Tool::set },
    { "backup", "FILE.syx", "saves the nine settings as a SysEx file (-: standard output)",
      "Saves the nine settings as the nine set frames the editor sends. The file is written as a shell's >\n"
      "writes it: through a link, in place into a FIFO or device, over an old file only once whole.\n"
      "The file is plain SysEx: any SysEx librarian or amidi can send it to the instrument.\n",
      1, 1, &Tool::backup },
    { "restore", "FILE.syx", "checks every frame, sends them, reads back and compares (-: standard input)",
      "Checks every frame first and sends nothing if one is bad, then sends them, reads the nine settings\n"
      "back and compares.\n",
      1, 1, &Tool::restore },
    { "update", "[FILE.zfw]", "updates the firmware (default: the file that ships with the program)",
      "Restarts the instrument into its firmware loader and uploads the firmware. Without FILE, the firmware\n"
      "file is looked for beside the program, then in $XDG_DATA_HOME/zelphoran (~/.local/share/zelphoran),\n"
      "then in the zelphoran folder of each of $XDG_DATA_DIRS (/usr/local/share, /usr/share).\n"
      "Before anything is sent it\n"
      "shows the versions and asks (--yes: no question; --force: also the same or an older version). The\n"
      "nine settings are saved first (in $XDG_STATE_HOME/zelphoran/backups) and put back after the restart\n"
      "where the new firmware changed them. Ctrl-C gives the upload up: the instrument then waits in its\n"
      "loader, and running update again finishes the job.\n",
      0, 1, &Tool::update },
    { "monitor", "", "prints every MIDI message from the instrument, decoded, until Ctrl-C", "", 0, 0, &Tool::monitor },
};

const Command* commandNamed (const juce::String& name)
{
    for (auto& c : commands)
        if (name == c.name)
            return &c;
    return nullptr;
}

juce::StringArray commandNames()
{
    juce::StringArray names { "help", "version" };
    for (auto& c : commands)
        names.add (c.name);
    return names;
}

juce::String usage()
{
    juce::String text = "usage: zelphoran [OPTIONS] COMMAND [ARGS...]\n";
    for (auto& c : commands)
        text << "  " << (juce::String (c.name) + " " + c.arguments).paddedRight (' ', 25) << c.summary << "\n";
    text << "  " << juce::String ("version").paddedRight (' ', 25) << "the program's version and its firmware file's\n"
         << "  " << juce::String ("help [COMMAND]").paddedRight (' ', 25) << "this text, or a command's own\n"
         << "options (anywhere on the line; -- ends them):\n"
            "  --demo           a simulated instrument, which keeps its state between runs\n"
            "  --json           one JSON document with the result\n"
            "  --port NAME      only the MIDI port whose name holds NAME (any case), or number NAME of list\n"
            "  --timeout MS     how long to wait for an answer (default 1000)\n"
            "  --yes, -y        update without asking;  --force  also to the same or an older version\n"
            "  --help, -h       help;  --version, -V  the version\n"
            "exit status: 0 done; 1 the instrument was not found, did not answer or is in its loader, or a file\n"
            "or the output could not be written; 2 bad arguments or a bad file; 3 no MIDI system on this\n"
            "computer (no device can show up); 130 interrupted (129 hang-up, 143 terminated)\n";
    return text;
}

juce::String commandHelp (const Command& c)
{
    juce::String text = "zelphoran " + juce::String (c.name) + (juce::String (c.arguments).isEmpty() ? "" : " ")
                        + c.arguments + "\n" + (juce::String (c.help).isEmpty() ? juce::String (c.summary) + "\n" : c.help);
    if (juce::String (c.name) == "get" || juce::String (c.name) == "set")
        text << settingsHelp();
    return text;
}

/** The detector's own console lines belong to the editor: the tool prints only what
    was asked for. */
struct QuietDetector
{
    QuietDetector() : previous (HWDetector::diagnosticLines.exchange (false)) {}
    ~QuietDetector() { HWDetector::diagnosticLines = previous; }
    bool previous;
};

/** Without a MIDI system no command can reach a device: one line says what is missing,
    in place of empty lists or a search that cannot succeed. */
bool reportMissingMidiSystem (Context& context)
{
    const auto missing = MidiService::current().getMissingSystem();
    if (missing.isEmpty())
        return false;
    context.err ("zelphoran: no MIDI system: " + missing + "\n");
    return true;
}

/** The MIDI service of this run, put back when it ends. */
struct ScopedService
{
    explicit ScopedService (MidiService* service)
    {
        if (service != nullptr)
        {
            MidiService::setCurrent (service);
            installed = true;
        }
    }
    ~ScopedService()
    {
        if (installed)
            MidiService::setCurrent (nullptr);
    }
    bool installed = false;
};
} // namespace

juce::String ZelphoranTool::programVersion()
{
    return ZELPHORAN_VERSION;
}

juce::String ZelphoranTool::shippedFirmwareVersion()
{
    return versionInFileName (firmwareFileName);
}

int ZelphoranTool::run (const juce::StringArray& arguments, Context& context)
{
    // Options may stand anywhere on the line; "--" ends them, and "-" alone is a file
    // (the standard output or input).
    bool demo = false, help = false, version = false, optionsEnded = false;
    Tool::Options options;
    juce::StringArray rest;
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& a = arguments[i];
        auto value = [&] (const char* option, juce::String& into)
        {
            if (a.startsWith (juce::String (option) + "="))
            {
                into = a.fromFirstOccurrenceOf ("=", false, false);
                return true;
            }
            if (a != option)
                return false;
            into = i + 1 < arguments.size() ? arguments[++i] : juce::String();
            return true;
        };

        juce::String text;
        if (optionsEnded || a == "-" || ! a.startsWith ("-"))
            rest.add (a);
        else if (a == "--")
            optionsEnded = true;
        else if (a == "--demo")
            demo = true;
        else if (a == "--json")
            options.json = true;
        else if (a == "--help" || a == "-h")
            help = true;
        else if (a == "--version" || a == "-V")
            version = true;
        else if (a == "--yes" || a == "-y")
            options.yes = true;
        else if (a == "--force")
            options.force = true;
        else if (value ("--port", text))
        {
            if (text.isEmpty())
            {
                context.err ("zelphoran: --port needs a port's name or number\n");
                return badInput;
            }
            options.search.port = text;
        }
        else if (value ("--timeout", text))
        {
            if (! text.containsOnly ("0123456789") || text.isEmpty() || text.getIntValue() <= 0)
            {
                context.err ("zelphoran: --timeout needs a number of milliseconds\n");
                return badInput;
            }
            options.search.timeoutMs = text.getIntValue();
        }
        else
        {
            context.err ("zelphoran: unknown option " + a
                         + suggestion (a, { "--demo", "--json", "--help", "--version", "--port", "--timeout", "--yes", "--force" })
                         + " (see zelphoran help)\n");
            return badInput;
        }
    }

    if (version || rest[0] == "version")
    {
        const auto firmware = shippedFirmwareVersion();
        if (options.json)
        {
            auto* o = new juce::DynamicObject();
            o->setProperty ("version", programVersion());
            o->setProperty ("firmwareFile", firmwareFileName);
            o->setProperty ("firmware", firmware);
            context.out (juce::JSON::toString (juce::var (o), true) + "\n");
        }
        else
        {
            context.out ("zelphoran " + programVersion() + "\nfirmware file: " + firmwareFileName + " (firmware " + firmware
                         + ")\n");
        }
        return done;
    }

    if (help || rest[0] == "help")
    {
        const auto topic = rest[0] == "help" ? rest[1] : rest[0];
        if (topic.isEmpty() || topic == "help")
        {
            context.out (usage() + settingsHelp());
            return done;
        }
        if (topic == "version")
        {
            context.out ("zelphoran version\nThe program's version, and the firmware file it ships with.\n");
            return done;
        }
        if (auto* c = commandNamed (topic))
        {
            context.out (commandHelp (*c));
            return done;
        }
        context.err ("zelphoran: no help for '" + topic + "': it is not a command" + suggestion (topic, commandNames())
                     + " (see zelphoran help)\n");
        return badInput;
    }

    if (rest.isEmpty())
    {
        context.err ("zelphoran: no command given\n" + usage());
        return badInput;
    }

    const auto* command = commandNamed (rest[0]);
    if (command == nullptr)
    {
        context.err ("zelphoran: unknown command '" + rest[0] + "'" + suggestion (rest[0], commandNames())
                     + " (see zelphoran help)\n");
        return badInput;
    }

    const auto args = juce::StringArray (rest.begin() + 1, rest.size() - 1);
    if (args.size() < command->minArguments || (command->maxArguments >= 0 && args.size() > command->maxArguments))
    {
        context.err ("zelphoran: wrong arguments for " + juce::String (command->name) + "\n" + commandHelp (*command));
        return badInput;
    }

    const QuietDetector quiet;
    std::unique_ptr<DemoStateLock> stateLock;
    std::unique_ptr<DemoDesk> desk;
    juce::File stateFile;
    if (demo)
    {
        stateFile = context.demoStateFile == juce::File() ? DemoDesk::defaultStateFile() : context.demoStateFile;

        // One run at a time on the simulated instrument: its state is read now and
        // written at the end.
        stateLock = std::make_unique<DemoStateLock> (stateFile);
        juce::String error;
        const bool locked = stateLock->acquire (
            [&] { context.err ("zelphoran: another `zelphoran --demo` is using the simulated instrument; waiting for it "
                               "to end (Ctrl-C gives up)\n"); },
            [] { return QuitRequest::isPending(); }, error);
        if (! locked)
        {
            if (QuitRequest::isPending())
                return interrupted;
            context.err ("zelphoran: the simulated instrument's state cannot be kept in "
                         + stateFile.getParentDirectory().getFullPathName() + ": " + error + "\n");
            return failed;
        }

        if (stateFile.isDirectory())
        {
            context.err ("zelphoran: the simulated instrument's state cannot be kept in " + stateFile.getFullPathName()
                         + ": " + FileOutput::reason (EISDIR) + "\n");
            return failed;
        }

        desk = std::make_unique<DemoDesk> (stateFile);
        if (desk->getLoadProblem().isNotEmpty())
            context.err ("zelphoran: the simulated instrument's state in " + stateFile.getFullPathName()
                         + " could not be read (" + desk->getLoadProblem() + "); it starts afresh\n");
    }
    const ScopedService service (desk != nullptr ? &desk->getService() : context.midi);
    if (reportMissingMidiSystem (context))
        return noMidiSystem;

    int status = failed;
    {
        Tool tool (context, options);
        status = (tool.*(command->handler)) (args);
    }

    if (desk != nullptr)
    {
        juce::String error;
        if (! desk->finish (error))
        {
            context.err ("zelphoran: the simulated instrument's state could not be saved in " + stateFile.getFullPathName()
                         + ": " + error + "; the next run will not find it as this one left it\n");
            if (status == done)
                status = failed;
        }
    }
    return status;
}
