#include "ZelphoranTool.h"

#include "DemoDesk.h"
#include "DemoStateLock.h"
#include "FileOutput.h"
#include "MessageDecoder.h"
#include "SettingsFile.h"
#include "container/FirmwareKey.h"
#include "firmware/HWUpdater.h"
#include "firmware/HWUpdaterMidiCallback.h"
#include "platform/DesktopServices.h"
#include "platform/QuitRequest.h"
#include "protocol/HWDetector.h"
#include "protocol/HWMessages.h"

#include <cerrno>
#include <cmath>

namespace
{
using namespace ZelphoranTool;

const char* const firmwareFileName = "Zelphoran_Firmware_Release_V1.0.2.1.zfw";

const char* const usage =
    "usage: zelphoran [--demo] [--json] COMMAND [ARGS...]\n"
    "  list                     the MIDI input and output devices\n"
    "  detect                   finds the instrument: its ports, firmware version, and whether it runs\n"
    "                           its firmware or its loader\n"
    "  get [SETTING...]         prints settings, all nine by default, one NAME=VALUE line each\n"
    "  set SETTING=VALUE...     writes settings\n"
    "  backup FILE.syx          saves the nine settings as a SysEx file (-: standard output)\n"
    "  restore FILE.syx         checks every frame of the file, sends them, reads the nine settings\n"
    "                           back and compares (-: standard input)\n"
    "  update [FILE.zfw]        updates the firmware (default: the file beside the program)\n"
    "  monitor                  prints every MIDI message from the instrument, decoded, until Ctrl-C\n"
    "  help [COMMAND]\n"
    "options (anywhere on the line; -- ends them):\n"
    "  --demo   runs against a simulated instrument, which keeps its state between runs\n"
    "  --json   one JSON document for list, detect and get\n"
    "  --help   this text, or a command's own\n"
    "exit status: 0 done, 1 the instrument was not found or did not answer, or a file or the output\n"
    "could not be written, 2 bad arguments or a bad file, 130 interrupted (129 hang-up, 143 terminated)\n";

juce::String settingsHelp()
{
    juce::String text = "settings and their values:\n";
    for (auto& s : SettingTable::all())
        text << "  " << juce::String (s.name).paddedRight (' ', 18) << s.words().joinIntoString (", ") << "\n";
    text << "The curves: linear; logarithmic rises fast then flattens (loud early, for a light touch);\n"
            "exponential rises slowly then steeply (for a firm touch).\n";
    return text;
}

juce::String commandHelp (const juce::String& command)
{
    if (command == "get" || command == "set")
        return juce::String ("zelphoran get [SETTING...]\nzelphoran set SETTING=VALUE...\n") + settingsHelp();
    if (command == "backup" || command == "restore")
        return "zelphoran backup FILE.syx    saves the nine settings as the nine set frames the editor sends\n"
               "zelphoran restore FILE.syx   checks every frame first and sends nothing if one is bad, then\n"
               "                             sends them, reads the nine settings back and compares\n"
               "The file is plain SysEx: any SysEx librarian or amidi can send it to the instrument.\n";
    if (command == "update")
        return "zelphoran update [FILE.zfw]\n"
               "Restarts the instrument into its firmware loader and uploads the firmware. Ctrl-C gives the\n"
               "upload up: the instrument then waits in its loader, and running update again finishes the job.\n";
    if (command == "monitor")
        return "zelphoran monitor\nPrints every MIDI message from the instrument, one decoded line each, until Ctrl-C.\n";
    return usage + settingsHelp();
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
    bool inLoader = false;
    juce::String version;
};

/** A search that ends at its next look once Ctrl-C was pressed. */
struct StopOnInterrupt final : ProgressObserver
{
    bool shouldStop() override { return QuitRequest::isPending(); }
};

juce::String versionText()
{
    unsigned char a, b, c, d;
    HWDetector::getSoftwareRev (a, b, c, d);
    return juce::String (a) + "." + juce::String (b) + "." + juce::String (c) + "." + juce::String (d);
}

/** Finds the instrument running its firmware, or else (when allowed) its loader. */
bool find (Session& session, bool acceptLoader)
{
    StopOnInterrupt observer;
    HWDetector::setLookedAfterFamily (4, 0);
    HWDetector::setLookedAfterMember (1, 1);
    session.inLoader = false;

    if (! HWDetector::searchHardware (observer, &session, &session.input, &session.output))
    {
        if (! acceptLoader || QuitRequest::isPending())
            return false;

        HWDetector::setLookedAfterMember (1, 3);
        if (! HWDetector::searchHardware (observer, &session, &session.input, &session.output))
            return false;
        session.inLoader = true;
    }

    session.version = versionText();
    return true;
}

/** The nine settings, in the editor's read order. */
std::vector<const SettingInfo*> allSettings()
{
    std::vector<const SettingInfo*> all;
    for (auto& s : SettingTable::all())
        all.push_back (&s);
    return all;
}

juce::String jsonString (const juce::String& text)
{
    return juce::JSON::toString (juce::var (text));
}

/** Boxes of the engine (the firmware file's, the update's) as lines: information on
    the standard output, warnings on the standard error. */
class ConsoleBoxes final : public DesktopServices
{
public:
    explicit ConsoleBoxes (Context& c) : context (c) { DesktopServices::setCurrent (this); }
    ~ConsoleBoxes() override { DesktopServices::setCurrent (nullptr); }

    void showMessageBox (MessageIcon icon, const juce::String& title, const juce::String& message) override
    {
        const auto line = title + ": " + message.replaceCharacters ("\r\n", "  ").trim() + "\n";
        if (icon == MessageIcon::info)
            context.out (line);
        else
            context.err ("zelphoran: " + line);
    }

    bool showOkCancelBox (MessageIcon icon, const juce::String& title, const juce::String& message) override
    {
        showMessageBox (icon, title, message);
        return false;
    }

    bool launchInDefaultBrowser (const juce::URL&) override { return false; }

private:
    Context& context;
};

/** The update on a terminal: quiet searches, a progress line, Ctrl-C as Cancel. */
class ConsoleFront final : public HWUpdater::Front
{
public:
    ConsoleFront (Context& c, juce::int64 payloadBytes) : context (c), totalBytes (payloadBytes) {}

    bool findHardware (MidiInputPortCallback* callback, std::unique_ptr<MidiInputPort>* input,
                       std::unique_ptr<MidiOutputPort>* output) override
    {
        context.out (searches++ == 0 ? "Looking for the Zelphoran...\n"
                                     : "Looking for the Zelphoran in its firmware loader...\n");
        StopOnInterrupt observer;
        return HWDetector::searchHardware (observer, callback, input, output);
    }

    void pause (int milliseconds) override
    {
        for (int waited = 0; waited < milliseconds && ! QuitRequest::isPending(); waited += 10)
            juce::Thread::sleep (10);
    }

    /** How far the upload got, 0..1. */
    double lastProgress = 0.0;

    void followUpload (LPC23XXUpdater& updater) override
    {
        context.out ("Uploading the firmware: do not unplug or power off the Zelphoran.\n");
        const auto start = juce::Time::getMillisecondCounterHiRes();
        int lastTenth = -1;

        while (updater.IsUpdating() && ! QuitRequest::isPending())
        {
            show (updater.GetProgression(), juce::Time::getMillisecondCounterHiRes() - start, lastTenth);
            juce::Thread::sleep (100);
        }

        if (updater.HasCompleted())
            show (1.0, juce::Time::getMillisecondCounterHiRes() - start, lastTenth);
        if (context.outputIsTerminal)
            context.out ("\n");
    }

private:
    void show (double progress, double elapsedMs, int& lastTenth)
    {
        lastProgress = progress;
        const int percent = juce::jlimit (0, 100, (int) std::floor (progress * 100.0));

        if (! context.outputIsTerminal)
        {
            // Plain lines for a log: one each tenth of the way.
            if (percent / 10 > lastTenth)
            {
                lastTenth = percent / 10;
                context.out (juce::String (lastTenth * 10) + "%\n");
            }
            return;
        }

        const auto bytes = (juce::int64) (progress * (double) totalBytes);
        const auto packets = (bytes + LPC23XXUpdater::packetSize - 1) / LPC23XXUpdater::packetSize;
        const auto allPackets = (totalBytes + LPC23XXUpdater::packetSize - 1) / LPC23XXUpdater::packetSize;
        const double rate = elapsedMs > 0 ? (double) bytes * 1000.0 / elapsedMs : 0.0;
        const auto left = rate > 0 ? (int) std::ceil ((double) (totalBytes - bytes) / rate) : -1;

        constexpr int width = 30;
        const int filled = percent * width / 100;
        context.out ("\r[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString (".", width - filled)
                     + "] " + juce::String (percent).paddedLeft (' ', 3) + "%  " + juce::String (packets) + "/"
                     + juce::String (allPackets) + " packets  " + juce::String (rate / 1000.0, 1) + " kB/s  "
                     + (left >= 0 ? juce::String (left) + " s left " : juce::String ("          ")));
    }

    Context& context;
    juce::int64 totalBytes;
    int searches = 0;
};

//==============================================================================
class Tool
{
public:
    Tool (Context& c, bool jsonOutput) : context (c), json (jsonOutput) {}

    int list()
    {
        auto& service = MidiService::current();
        const auto inputs = service.getInputDeviceNames();
        const auto outputs = service.getOutputDeviceNames();

        if (json)
        {
            auto array = [] (const juce::StringArray& names)
            {
                juce::StringArray quoted;
                for (auto& n : names)
                    quoted.add (jsonString (n));
                return "[" + quoted.joinIntoString (", ") + "]";
            };
            context.out ("{\"inputs\": " + array (inputs) + ", \"outputs\": " + array (outputs) + "}\n");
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

    int detect()
    {
        Session session;
        if (! find (session, true))
        {
            if (json)
                context.out ("{\"found\": false}\n");
            return notFoundOrInterrupted ("no Zelphoran answered on the MIDI ports");
        }

        const auto inName = session.input->getName(), outName = session.output->getName();
        if (json)
        {
            context.out ("{\"found\": true, \"input\": " + jsonString (inName) + ", \"output\": " + jsonString (outName)
                         + ", \"firmware\": " + jsonString (session.version) + ", \"mode\": "
                         + jsonString (session.inLoader ? "loader" : "firmware") + "}\n");
            return done;
        }

        context.out ("Zelphoran found\n  input:    " + inName + "\n  output:   " + outName + "\n  firmware: "
                     + (session.inLoader ? juce::String ("(in its loader)") : session.version) + "\n  running:  "
                     + (session.inLoader ? "its firmware loader: an update was not finished, run `zelphoran update`"
                                         : "its firmware")
                     + "\n");
        return done;
    }

    int get (const juce::StringArray& names)
    {
        std::vector<const SettingInfo*> wanted;
        if (! pickSettings (names, wanted))
            return badInput;

        std::vector<unsigned char> values;
        if (const int status = readFromInstrument (wanted, values); status != done)
            return status;

        juce::StringArray lines;
        for (size_t i = 0; i < wanted.size(); ++i)
            lines.add (json ? jsonString (wanted[i]->name) + ": " + jsonString (word (*wanted[i], values[i]))
                            : juce::String (wanted[i]->name) + "=" + word (*wanted[i], values[i]));

        context.out (json ? "{" + lines.joinIntoString (", ") + "}\n" : lines.joinIntoString ("\n") + "\n");
        return done;
    }

    int set (const juce::StringArray& assignments)
    {
        if (assignments.isEmpty())
            return bad ("set needs SETTING=VALUE arguments (see zelphoran help set)");

        std::vector<const SettingInfo*> settings;
        std::vector<unsigned char> values;
        for (auto& a : assignments)
        {
            auto* s = SettingTable::byName (a.upToFirstOccurrenceOf ("=", false, false));
            if (s == nullptr || ! a.contains ("="))
                return bad ("'" + a + "' is not SETTING=VALUE with one of the nine settings (see zelphoran help set)");
            const int value = s->valueFor (a.fromFirstOccurrenceOf ("=", false, false));
            if (value < 0)
                return bad ("'" + a + "': " + s->name + " takes " + s->words().joinIntoString (", "));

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
        if (! find (session, false))
            return notFoundOrInterrupted ("no Zelphoran running its firmware answered on the MIDI ports");

        for (size_t i = 0; i < settings.size(); ++i)
            settings[i]->set (session.output.get(), values[i]);

        return readBackAndCompare (session, settings, values);
    }

    int backup (const juce::String& path)
    {
        if (path.isEmpty())
            return bad ("backup needs the file to write (FILE.syx)");
        if (path != "-" && juce::File::getCurrentWorkingDirectory().getChildFile (path).isDirectory())
            return bad (path + " is a folder");
        if (path == "-" && context.outputIsTerminal)
            return bad ("backup - writes SysEx bytes to the standard output, which is a terminal: "
                        "redirect it or name a file");

        // Before the instrument is asked anything: a file that cannot be written is
        // known now, not after the read.
        FileOutput output;
        juce::String error;
        if (! output.open (path, error))
            return cannotWrite (path, error);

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
            return cannotWrite (output.describe(), error);

        if (! output.isStandardOutput())
            context.out ("Saved the nine settings to " + output.describe() + "\n");
        return done;
    }

    int restore (const juce::String& path)
    {
        if (path.isEmpty())
            return bad ("restore needs the settings file (FILE.syx)");
        const auto name = path == "-" ? juce::String ("the standard input") : path;
        juce::MemoryBlock data;
        juce::String error;
        if (! readWholeFile (path, data, error))
            return bad ("cannot read " + name + ": " + error);

        // Every frame is checked before anything is sent.
        std::vector<SettingsFile::Frame> frames;
        juce::String problem;
        if (! SettingsFile::parse (data, frames, problem))
            return bad ((path == "-" ? name : juce::File::getCurrentWorkingDirectory().getChildFile (path).getFileName())
                        + ": " + problem);

        Session session;
        if (! find (session, false))
            return notFoundOrInterrupted ("no Zelphoran running its firmware answered on the MIDI ports");

        for (auto& f : frames)
            session.output->sendMessageNow (juce::MidiMessage (f.bytes.data(), (int) f.bytes.size(), 0.0));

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

        return readBackAndCompare (session, settings, values);
    }

    int update (const juce::String& path)
    {
        auto file = path.isNotEmpty() ? juce::File::getCurrentWorkingDirectory().getChildFile (path)
                                      : context.programFolder.getChildFile (firmwareFileName);

        const auto payloadBytes = juce::jmax ((juce::int64) 0, file.getSize() - FirmwareKey::getKey().length() - 1);
        ConsoleBoxes boxes (context);
        ConsoleFront front (context, payloadBytes);

        const auto outcome = HWUpdater::runUpdate (&file, front);

        using Ending = HWUpdater::Outcome::Ending;
        switch (outcome.ending)
        {
            case Ending::completed:
                return done;
            case Ending::interrupted:
                context.err ("zelphoran: interrupted " + whereInterrupted (outcome.reached, front.lastProgress) + "\n");
                return interrupted;
            case Ending::fileMissing:
            case Ending::fileRejected:
                return badInput;
            case Ending::notFound:
            case Ending::uploadFailed:
                break;
        }
        return notFound;
    }

    /** What an interrupted update leaves behind, by the stage it reached. */
    static juce::String whereInterrupted (HWUpdater::Outcome::Stage stage, double progress)
    {
        const juce::String again = "run `zelphoran update` again to finish the job";
        using Stage = HWUpdater::Outcome::Stage;
        switch (stage)
        {
            case Stage::notStarted:
                return "before the update began: nothing was sent, and the Zelphoran was left as it was";
            case Stage::restarting:
                return "while the Zelphoran was restarting into its firmware loader: it comes up there and waits; " + again;
            case Stage::inLoader:
                return "before the upload began: the Zelphoran waits in its firmware loader; " + again;
            case Stage::uploading:
            case Stage::complete:
                break;
        }
        return "during the upload, at " + juce::String ((int) std::floor (progress * 100.0))
               + "%: the update was given up and the Zelphoran waits in its firmware loader; " + again;
    }

    int monitor()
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

        if (! find (session, true))
            return notFoundOrInterrupted ("no Zelphoran answered on the MIDI ports");

        context.out ("Listening to " + session.input->getName() + (session.inLoader ? " (in its firmware loader)" : "")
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

private:
    /** Finds the instrument running its firmware and reads these settings from it. */
    int readFromInstrument (const std::vector<const SettingInfo*>& settings, std::vector<unsigned char>& values)
    {
        Session session;
        if (! find (session, false))
            return notFoundOrInterrupted ("no Zelphoran running its firmware answered on the MIDI ports");

        if (! readSettings (session, settings, values))
            return notFoundOrInterrupted ({});

        return done;
    }

    bool pickSettings (const juce::StringArray& names, std::vector<const SettingInfo*>& wanted)
    {
        for (auto& name : names)
        {
            if (SettingTable::byName (name) == nullptr)
            {
                bad ("'" + name + "' is not a setting (see zelphoran help get)");
                return false;
            }
        }

        // In the editor's read order, whatever order they were asked in.
        for (auto& s : SettingTable::all())
            if (names.isEmpty() || names.contains (s.name))
                wanted.push_back (&s);
        return true;
    }

    bool readSettings (Session& session, const std::vector<const SettingInfo*>& settings, std::vector<unsigned char>& values)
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

    int readBackAndCompare (Session& session, const std::vector<const SettingInfo*>& settings,
                            const std::vector<unsigned char>& wanted)
    {
        const auto all = allSettings();

        std::vector<unsigned char> now;
        if (! readSettings (session, all, now))
            return notFoundOrInterrupted ({});

        int differences = 0;
        for (size_t i = 0; i < all.size(); ++i)
        {
            juce::String line = juce::String (all[i]->name) + "=" + word (*all[i], now[i]);
            for (size_t k = 0; k < settings.size(); ++k)
            {
                if (settings[k] == all[i] && wanted[k] != now[i])
                {
                    ++differences;
                    context.err (juce::String ("zelphoran: ") + all[i]->name + " is " + word (*all[i], now[i]) + ", not "
                                 + word (*all[i], wanted[k]) + "\n");
                }
            }
            context.out (line + "\n");
        }
        return differences == 0 ? done : notFound;
    }

    static juce::String word (const SettingInfo& s, unsigned char value)
    {
        return s.takes (value) ? s.wordFor (value) : juce::String ((int) value);
    }

    int cannotWrite (const juce::String& name, const juce::String& reason)
    {
        context.err ("zelphoran: cannot write " + name + ": " + reason + "\n");
        return failed;
    }

    int bad (const juce::String& message)
    {
        context.err ("zelphoran: " + message + "\n");
        return badInput;
    }

    int notFoundOrInterrupted (const juce::String& message)
    {
        if (QuitRequest::isPending())
        {
            context.err ("zelphoran: interrupted\n");
            return interrupted;
        }
        if (message.isNotEmpty())
            context.err ("zelphoran: " + message + "\n");
        return notFound;
    }

    Context& context;
    bool json;
};

/** The detector's own console lines belong to the editor: the tool prints only what
    was asked for. */
struct QuietDetector
{
    QuietDetector() : previous (HWDetector::diagnosticLines.exchange (false)) {}
    ~QuietDetector() { HWDetector::diagnosticLines = previous; }
    bool previous;
};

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

int ZelphoranTool::run (const juce::StringArray& arguments, Context& context)
{
    // Options may stand anywhere on the line; "--" ends them, and "-" alone is a file
    // (the standard output or input).
    bool demo = false, json = false, help = false, optionsEnded = false;
    juce::StringArray rest;
    for (auto& a : arguments)
    {
        if (optionsEnded || a == "-" || ! a.startsWith ("-"))
            rest.add (a);
        else if (a == "--")
            optionsEnded = true;
        else if (a == "--demo")
            demo = true;
        else if (a == "--json")
            json = true;
        else if (a == "--help" || a == "-h")
            help = true;
        else
        {
            context.err ("zelphoran: unknown option " + a + " (see zelphoran help)\n");
            return badInput;
        }
    }

    if (help)
    {
        context.out (commandHelp (rest[0] == "help" ? rest[1] : rest[0]));
        return done;
    }

    if (rest.isEmpty())
    {
        context.err (juce::String ("zelphoran: no command given\n") + usage);
        return badInput;
    }

    const auto command = rest[0];
    const auto args = juce::StringArray (rest.begin() + 1, rest.size() - 1);

    if (command == "help")
    {
        context.out (commandHelp (args[0]));
        return done;
    }

    const juce::StringArray known { "list", "detect", "get", "set", "backup", "restore", "update", "monitor" };
    if (! known.contains (command))
    {
        context.err ("zelphoran: unknown command '" + command + "' (see zelphoran help)\n");
        return badInput;
    }

    const bool takesNoArguments = command == "list" || command == "detect" || command == "monitor";
    const bool takesOneFile = command == "backup" || command == "restore";
    if ((takesNoArguments && args.size() > 0) || (takesOneFile && args.size() != 1) || (command == "update" && args.size() > 1))
    {
        context.err ("zelphoran: wrong arguments for " + command + "\n" + commandHelp (command));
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

    int status = failed;
    {
        Tool tool (context, json);
        if (command == "list")         status = tool.list();
        else if (command == "detect")  status = tool.detect();
        else if (command == "get")     status = tool.get (args);
        else if (command == "set")     status = tool.set (args);
        else if (command == "backup")  status = tool.backup (args[0]);
        else if (command == "restore") status = tool.restore (args[0]);
        else if (command == "update")  status = tool.update (args[0]);
        else                           status = tool.monitor();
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
