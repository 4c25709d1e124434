#include "ZelphoranTool.h"

#include "DemoDesk.h"
#include "MessageDecoder.h"
#include "SettingsFile.h"
#include "container/FirmwareKey.h"
#include "firmware/HWUpdater.h"
#include "firmware/HWUpdaterMidiCallback.h"
#include "platform/DesktopServices.h"
#include "platform/QuitRequest.h"
#include "protocol/HWDetector.h"
#include "protocol/HWMessages.h"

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
    "  backup FILE.syx          saves the nine settings as a SysEx file\n"
    "  restore FILE.syx         checks every frame of the file, sends them, reads the nine settings\n"
    "                           back and compares\n"
    "  update [FILE.zfw]        updates the firmware (default: the file beside the program)\n"
    "  monitor                  prints every MIDI message from the instrument, decoded, until Ctrl-C\n"
    "  help [COMMAND]\n"
    "options:\n"
    "  --demo   runs against a simulated instrument, which keeps its state between runs\n"
    "  --json   one JSON document for list, detect and get\n";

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
        titles.add (title);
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

    juce::StringArray titles;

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
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        if (file.isDirectory())
            return bad (path + " is a folder");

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

        // Through a temporary file, so that a failed write leaves an older backup whole.
        juce::TemporaryFile temporary (file);
        if (! temporary.getFile().replaceWithData (data.getData(), data.getSize()) || ! temporary.overwriteTargetFileWithTemporary())
            return bad ("cannot write " + file.getFullPathName());

        context.out ("Saved the nine settings to " + file.getFullPathName() + "\n");
        return done;
    }

    int restore (const juce::String& path)
    {
        if (path.isEmpty())
            return bad ("restore needs the settings file (FILE.syx)");
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        juce::MemoryBlock data;
        if (! file.existsAsFile() || ! file.loadFileAsData (data))
            return bad ("cannot read " + file.getFullPathName());

        // Every frame is checked before anything is sent.
        std::vector<SettingsFile::Frame> frames;
        juce::String problem;
        if (! SettingsFile::parse (data, frames, problem))
            return bad (file.getFileName() + ": " + problem);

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

        const bool updated = HWUpdater::runUpdate (&file, front);

        // Ctrl-C that came once the upload had completed gave nothing up.
        if (QuitRequest::isPending() && ! updated)
        {
            context.err ("zelphoran: interrupted: the update was given up and the Zelphoran waits in its firmware loader; "
                         "run `zelphoran update` again to finish it\n");
            return interrupted;
        }

        if (updated)
            return done;

        // The file's own problems are bad input; the rest is the instrument.
        for (auto& title : boxes.titles)
            if (title == "Firmware file missing" || title == "Checking error" || title == "Loading error")
                return badInput;
        return notFound;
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
    bool demo = false, json = false;
    juce::StringArray rest;
    for (auto& a : arguments)
    {
        if (rest.isEmpty() && a == "--demo")
            demo = true;
        else if (rest.isEmpty() && a == "--json")
            json = true;
        else if (rest.isEmpty() && (a == "--help" || a == "-h"))
            rest.add ("help");
        else if (rest.isEmpty() && a.startsWith ("-"))
        {
            context.err ("zelphoran: unknown option " + a + " (see zelphoran help)\n");
            return badInput;
        }
        else
            rest.add (a);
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
    std::unique_ptr<DemoDesk> desk;
    if (demo)
        desk = std::make_unique<DemoDesk> (context.demoStateFile == juce::File() ? DemoDesk::defaultStateFile()
                                                                                 : context.demoStateFile);
    const ScopedService service (desk != nullptr ? &desk->getService() : context.midi);

    Tool tool (context, json);
    if (command == "list")    return tool.list();
    if (command == "detect")  return tool.detect();
    if (command == "get")     return tool.get (args);
    if (command == "set")     return tool.set (args);
    if (command == "backup")  return tool.backup (args[0]);
    if (command == "restore") return tool.restore (args[0]);
    if (command == "update")  return tool.update (args[0]);
    return tool.monitor();
}
