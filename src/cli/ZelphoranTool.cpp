// SPDX-License-Identifier: GPL-3.0-or-later
#include "ZelphoranTool.h"

#include "Console.h"
#include "DemoDesk.h"
#include "DemoStateLock.h"
#include "ToolHelp.h"
#include "ToolJson.h"
#include "firmware/FirmwareLocation.h"
#include "platform/FileOutput.h"
#include "protocol/FirmwareVersion.h"
#include "protocol/HWDetector.h"

#include <cerrno>

namespace
{
using namespace ZelphoranTool;

const char* const firmwareFileName = FirmwareLocation::fileName;

/** The detector's own console lines belong to the editor: the tool prints only what
    was asked for. */
struct QuietDetector
{
    // exchange() switches the lines off and hands back the old value in one step, so the
    // destructor restores what was set before rather than simply switching them on.
    QuietDetector() : previous (HWDetector::diagnosticLines.exchange (false)) {}
    ~QuietDetector() { HWDetector::diagnosticLines = previous; }
    bool previous;
};

/** Without a MIDI system no command can reach a device: one line says what is missing,
    in place of empty lists or a search that cannot succeed. */
bool reportMissingMidiSystem (Context& context)
{
    // This asks the current service, so run() calls it after ScopedService has installed the one
    // for this run.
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
        // A null service leaves the current one alone, and the destructor then does not reset it
        // either.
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

namespace ZelphoranTool
{
/** The tool's commands: a new one is a row here (its name, arguments and help, which
    the parser, the usage and `help` read) and a method of Tool in the file of its
    family. */
const std::vector<Command>& commands()
{
    static const std::vector<Command> table {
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
          1, 1, &Tool::restore, &Tool::readRestoreInput },
        { "update", "[FILE.zfw]", "updates the firmware (default: the firmware file in the folders of help update)",
          "Restarts the instrument into its firmware loader and uploads the firmware. Before anything is sent the\n"
          "file is checked whole: the firmware file of this program against the SHA-256 it knows, any other\n"
          "against FILE.sha256 beside it (sha256sum's format); a file that fails is refused, one without a\n"
          "checksum file is said to be unchecked. It shows the port and the versions and asks (--yes: no\n"
          "question; --force: also the same or an older version). The nine settings are saved first (in the\n"
          "state folder's backups) and put back after the restart where the new firmware changed them. Ctrl-C\n"
          "gives the upload up: the instrument then waits in its loader, and running update again finishes the\n"
          "job and puts back the settings saved by the first run.\n",
          0, 1, &Tool::update },
        { "monitor", "", "prints every MIDI message from the instrument, decoded, until Ctrl-C", "", 0, 0, &Tool::monitor },
    };
    return table;
}
} // namespace ZelphoranTool

juce::String ZelphoranTool::programVersion()
{
    return ZELPHORAN_VERSION;
}

juce::String ZelphoranTool::shippedFirmwareVersion()
{
    const auto version = FirmwareVersion::fromFileName (firmwareFileName);
    return version ? version->toText() : juce::String();
}

namespace
{
/** "--json" among the options of the line, before a "--" that ends them: known before
    the line is parsed, so that a refused option is told in JSON too. */
bool asksForJson (const juce::StringArray& arguments)
{
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& a = arguments[i];
        if (a == "--")
            return false;
        if (a == "--json")
            return true;
        // Their value, as CommandLine::parse takes it: `--port --json` names a port.
        if (a == "--port" || a == "--timeout")
            ++i;
    }
    return false;
}

/** The error of a command that printed no document: its last line on the standard
    error (the one that ended it; earlier ones are notices), without the program's name. */
juce::var errorDocument (const juce::String& errors, int status)
{
    juce::String message;
    for (auto& line : juce::StringArray::fromLines (errors))
        if (line.startsWith ("zelphoran: "))
            message = line.fromFirstOccurrenceOf ("zelphoran: ", false, false);
    if (message.isEmpty())
        message = juce::StringArray::fromLines (errors.trim())[0];

    auto* o = new juce::DynamicObject();
    o->setProperty ("error", message);
    o->setProperty ("status", status);
    return juce::var (o);
}
} // namespace

int ZelphoranTool::run (const juce::StringArray& arguments, Context& context)
{
    if (!asksForJson (arguments))
        return runLine (arguments, context);

    // With --json the standard output holds one JSON document, an error's too: a
    // command that ends without its document gets one with its error and its exit
    // status. The standard error keeps its lines for whoever reads it.
    juce::CriticalSection lock;
    juce::String errors;
    bool documentWritten = false;
    Context json = context;
    json.out = [&] (const juce::String& text)
    {
        {
            const juce::ScopedLock sl (lock);
            documentWritten = true;
        }
        context.out (text);
    };
    json.err = [&] (const juce::String& text)
    {
        {
            const juce::ScopedLock sl (lock);
            errors << text;
        }
        context.err (text);
    };

    const int status = runLine (arguments, json);
    context.closedOutputEndsQuietly = json.closedOutputEndsQuietly;

    const juce::ScopedLock sl (lock);
    if (status != done && !documentWritten)
        context.out (jsonText (
            errorDocument (errors, status == interrupted ? Console::interruptedStatus (status) : status)));
    return status;
}

int ZelphoranTool::runLine (const juce::StringArray& arguments, Context& context)
{
    CommandLine line;
    if (! line.parse (arguments, context))
        return badInput;
    const auto& options = line.options;
    const auto& rest = line.rest;

    if (line.version || rest[0] == "version")
    {
        const auto firmware = shippedFirmwareVersion();
        // Where the file is now, or where it was looked for: a package may hold none.
        const auto folders = FirmwareLocation::searchFolders (context.programFolder);
        const auto found = FirmwareLocation::find (folders);
        if (options.json)
        {
            auto* o = new juce::DynamicObject();
            o->setProperty ("version", programVersion());
            o->setProperty ("firmwareFile", firmwareFileName);
            o->setProperty ("firmware", firmware);
            o->setProperty ("firmwareFileFound", found != juce::File());
            if (found != juce::File())
                o->setProperty ("firmwareFilePath", found.getFullPathName());
            juce::Array<juce::var> lookedIn;
            for (auto& f : folders)
                lookedIn.add (f.getFullPathName());
            o->setProperty ("firmwareFileFolders", lookedIn);
            context.out (jsonText (juce::var (o)));
        }
        else
        {
            context.out ("zelphoran " + programVersion() + "\nfirmware file: " + firmwareFileName + " (firmware " + firmware
                         + ")" + (found != juce::File() ? ", in " + found.getParentDirectory().getFullPathName()
                                                       : ", not found: " + FirmwareLocation::listOf (folders))
                         + "\n");
        }
        return done;
    }

    if (line.help || rest[0] == "help")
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
            // The folders of this computer, not a list for every system.
            if (topic == "update")
                context.out ("Without FILE it takes " + juce::String (firmwareFileName) + " from the first of these folders that "
                             "holds it: " + FirmwareLocation::listOf (FirmwareLocation::searchFolders (context.programFolder))
                             + ". Put the maker's firmware file in one of them, or give its path.\n");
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
    Tool tool (context, options);
    // What the command reads comes first: a pipe from another --demo run
    // (backup - | restore -) ends only when that run has let go of the instrument.
    if (line.demo && command->readFirst != nullptr)
        (tool.*(command->readFirst)) (args);

    std::unique_ptr<DemoStateLock> stateLock;
    std::unique_ptr<DemoDesk> desk;
    juce::File stateFile;
    if (line.demo)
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

    int status = (tool.*(command->handler)) (args);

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
