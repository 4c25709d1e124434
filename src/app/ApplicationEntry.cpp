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

int runApplication (int argc, char* argv[], const juce::StringArray& arguments)
{
    juce::JUCEApplicationBase::createInstance = &createZelphoranApplication;

    // Each a file, named from this launch's folder: the running instance has a folder
    // of its own. One a line in the hand-over, since a path may hold blanks.
    juce::StringArray files;
    for (auto& argument : arguments)
        if (argument.isNotEmpty())
            files.add (juce::File::getCurrentWorkingDirectory().getChildFile (argument).getFullPathName());

    // One editor per user: a second launch hands its files to the running one and
    // ends. The lock is held until this function returns.
    InstanceLock instanceLock;
    if (! instanceLock.tryAcquire())
    {
        InstanceChannel::passToRunningInstance (files.joinIntoString ("\n"));
        return 0;
    }

    zelphoranEditorApplication::startupFiles = files;
    InstanceChannel::enabled = true;
    QuitSignals::enabled = true;
   #if JUCE_WINDOWS && ! defined (_CONSOLE)
    // A window program on Windows: JUCE reads the wide command line itself.
    juce::ignoreUnused (argc, argv);
    return juce::JUCEApplicationBase::main();
   #else
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
   #endif
}
