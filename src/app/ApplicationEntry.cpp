#include "ApplicationEntry.h"

#include "InstanceChannel.h"
#include "QuitSignals.h"
#include "zelphoranEditorApplication.h"

static juce::JUCEApplicationBase* createZelphoranApplication()
{
    return new zelphoranEditorApplication();
}

int runApplication (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &createZelphoranApplication;

    // JUCE ends a second launch on its own but, on Linux, never tells the running
    // instance; pass the word on first.
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    if (InstanceChannel::passToRunningInstance (args.joinIntoString (" ")))
        return 0;

    InstanceChannel::enabled = true;
    QuitSignals::enabled = true;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
