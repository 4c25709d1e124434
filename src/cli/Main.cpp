// zelphoran: the command-line tool's entry point.

#include "ZelphoranTool.h"
#include "platform/QuitRequest.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace
{
void interrupt (int)
{
    // The first Ctrl-C lets the command end at its next safe point (an upload is given
    // up as the editor's Cancel does); a second one ends the program at once.
    if (QuitRequest::isPending())
        _exit (ZelphoranTool::interrupted);
    QuitRequest::setPending (true);
}

void write (std::FILE* stream, const juce::String& text)
{
    std::fputs (text.toRawUTF8(), stream);
    std::fflush (stream);
}
} // namespace

int main (int argc, char* argv[])
{
    std::signal (SIGINT, interrupt);
    std::signal (SIGTERM, interrupt);

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    int status = 0;
    {
        // The settings reads wait in JUCE's message loop: this thread is its message thread.
        juce::MessageManager::getInstance();

        ZelphoranTool::Context context;
        context.out = [] (const juce::String& text) { write (stdout, text); };
        context.err = [] (const juce::String& text) { write (stderr, text); };
        context.outputIsTerminal = isatty (STDOUT_FILENO) != 0;
        context.programFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();

        status = ZelphoranTool::run (arguments, context);

        juce::MessageManager::deleteInstance();
    }
    juce::DeletedAtShutdown::deleteAll();
    return status;
}
