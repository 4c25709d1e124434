// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ToolOptions.h"
#include "ToolSession.h"
#include "firmware/HWUpdater.h"
#include "platform/QuitRequest.h"
#include "protocol/SettingTable.h"

#include <vector>

namespace ZelphoranTool
{
    /**
        The tool's commands, one method each, in families of their own files:
        finding (list, detect: ToolFinding.cpp), settings (get, set: ToolSettings.cpp),
        files (backup, restore: ToolFiles.cpp), update (ToolUpdate.cpp) and monitor
        (ToolMonitor.cpp). Finding the instrument and reading its settings, which most
        of them share, are in ToolSession.cpp. A command returns the program's exit
        status; what it prints goes through the context.
    */
    class Tool final
    {
    public:
        Tool (Context& c, Options o) : context (c), options (std::move (o)) {}

        int list (const juce::StringArray&);
        int detect (const juce::StringArray&);
        int get (const juce::StringArray& names);
        int set (const juce::StringArray& assignments);
        int backup (const juce::StringArray& arguments);
        int restore (const juce::StringArray& arguments);
        /** Reads restore's file ("-": the standard input) ahead of restore, before a
            --demo run takes the simulated instrument: the input may be the output of
            another --demo run, which holds the instrument until it ends. */
        void readRestoreInput (const juce::StringArray& arguments);
        int update (const juce::StringArray& arguments);
        int monitor (const juce::StringArray&);

    private:
        enum class Want
        {
            firmware,   // the instrument running its firmware: settings
            any         // in its loader too
        };

        // ToolSession.cpp
        int search (bool everyInstrument, std::vector<QuickSearch::Found>& found);
        int find (Session& session, Want want, bool changesSomething);
        bool readSettings (Session& session, const std::vector<const SettingInfo*>& settings, std::vector<unsigned char>& values);
        int readFromInstrument (const std::vector<const SettingInfo*>& settings, std::vector<unsigned char>& values);

        // ToolSettings.cpp
        /** Reads the nine back and prints them, with each wanted value the instrument
            does not hold; a restore names the settings its file did not hold. */
        int readBackAndCompare (Session& session, const std::vector<const SettingInfo*>& settings,
                                const std::vector<unsigned char>& wanted, const juce::String& action,
                                const juce::StringArray& notInFile = {});

        // ToolUpdate.cpp
        class UpdateFront;
        int runUpdate (const juce::StringArray& arguments, juce::var& result);
        int updateOutcome (const HWUpdater::Outcome& outcome, const juce::File& file, double progress);

        void print (const juce::var& document);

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

        /** Nobody answered: and, when the search found ports that another program holds,
            which, and what frees them. */
        int noneAnswered();

        int interruptedOr (int status)
        {
            if (! QuitRequest::isPending())
                return status;
            context.err ("zelphoran: interrupted\n");
            return interrupted;
        }

        Context& context;
        Options options;
        juce::StringArray portsInUse;   // by the last search

        /** What readRestoreInput read, with the reason when it could not. */
        struct Input
        {
            bool read = false, ok = false;
            juce::MemoryBlock data;
            juce::String error;
        };
        Input restoreInput;
    };

    /** One command of the tool: what the parser, the usage and the help all read. The
        table of them is in ZelphoranTool.cpp. */
    struct Command
    {
        const char* name;
        const char* arguments;
        const char* summary;
        const char* help;
        int minArguments, maxArguments;   // -1: no limit
        int (Tool::*handler) (const juce::StringArray&);
        /** What the command reads from a file or a pipe before a --demo run takes the
            simulated instrument; null when it reads nothing. */
        void (Tool::*readFirst) (const juce::StringArray&) = nullptr;
    };

    /** The command table, in the order of the usage. */
    const std::vector<Command>& commands();

    /** The nine settings, in the editor's read order. */
    std::vector<const SettingInfo*> allSettings();
}
