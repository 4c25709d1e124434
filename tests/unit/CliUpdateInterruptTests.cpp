// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl-C that comes as the update ends: the tool tells what happened, not what it
// feared.

#include "FirmwareTestSupport.h"
#include "ScopedGlobals.h"
#include "cli/ZelphoranTool.h"
#include "platform/QuitRequest.h"
#include "sim/SimulatedZelphoran.h"

#include <gtest/gtest.h>

using namespace FirmwareTest;

TEST (CliUpdateInterrupt, CtrlCAfterTheUploadCompletedIsNoInterruptedUpdate)
{
    const ScopedGlobals globals;
    VirtualMidiService service;
    SimulatedZelphoran instrument (service, "Zelphoran MIDI 1");
    instrument.startInLoader();

    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto payload = makeImage (3 * 28);
    writeFirmwareFile (folder.getFile().getChildFile (ZELPHORAN_FIRMWARE_FILE), payload);

    juce::CriticalSection lock;
    juce::String out, err;
    ZelphoranTool::Context context;
    context.midi = &service;
    context.programFolder = folder.getFile();
    // Ctrl-C pressed just as the success is printed: the upload is over by then.
    context.out = [&] (const juce::String& t)
    {
        const juce::ScopedLock sl (lock);
        out << t;
        if (t.contains ("transferred whole"))
            QuitRequest::setPending (true);
    };
    context.err = [&] (const juce::String& t) { const juce::ScopedLock sl (lock); err << t; };

    const int status = ZelphoranTool::run ({ "update", "--yes" }, context);
    folder.getFile().deleteRecursively();

    EXPECT_EQ (instrument.getUploadedImage(), payload);
    EXPECT_EQ (status, ZelphoranTool::done) << err;
    EXPECT_FALSE (err.contains ("interrupted")) << err;
    EXPECT_TRUE (out.contains ("Stopped waiting: the update is complete")) << out;
}
