// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApplicationEntry.h"

#include "InstanceChannel.h"
#include "InstanceLock.h"
#include "QuitSignals.h"
#include "zelphoranEditorApplication.h"

static juce::JUCEApplicationBase* createZelphoranApplication()
{
    return new zelphoranEditorApplication();
}

int runApplication (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &createZelphoranApplication;

    // One editor per user: a second launch hands its command line to the running one
    // and ends. The lock is held until this function returns.
    InstanceLock instanceLock;
    if (! instanceLock.tryAcquire())
    {
        juce::StringArray args;
        for (int i = 1; i < argc; ++i)
            args.add (argv[i]);
        InstanceChannel::passToRunningInstance (args.joinIntoString (" "));
        return 0;
    }

    InstanceChannel::enabled = true;
    QuitSignals::enabled = true;
   #if JUCE_WINDOWS && ! defined (_CONSOLE)
    // A window program on Windows: JUCE reads the wide command line itself.
    return juce::JUCEApplicationBase::main();
   #else
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
   #endif
}
