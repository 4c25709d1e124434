// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateFixture.h"
#include "firmware/HWUpdater.h"
#include "ScriptedDesktopServices.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

using namespace FirmwareTest;

namespace
{
// Runs HWUpdater::Update against a simulated instrument and judges it by what it leaves behind:
// its return value, the boxes it raised, the messages and packets the instrument received, and the
// ports left open. Each test first puts the instrument, the firmware file or the acknowledge
// timeout into the state it needs, because Update returns only once the attempt has ended. The
// fixture's tear-down adds a protocol check to every test.
const juce::String firmwareName (ZELPHORAN_FIRMWARE_FILE);

// Serves the failure text only. If one block is the start of the other, or both are equal, the
// result is the shorter length: {1, 2, 3} against {1, 2, 4} gives 2, against {1, 2} also 2.
size_t firstDifference (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    size_t i = 0;
    while (i < a.getSize() && i < b.getSize() && a[i] == b[i])
        ++i;
    return i;
}

/** Clicks the "Cancel" button of the upload's progress window once it is shown. */
class CancelClicker final : private juce::Timer
{
public:
    // The timer has to run before Update is called, since that call blocks; its ticks then arrive
    // while the modal window's loop dispatches messages.
    CancelClicker() { startTimer (20); }
    ~CancelClicker() override { stopTimer(); }

    // Lets a test tell an upload ended by the click from one that ended some other way.
    bool clicked = false;

private:
    void timerCallback() override
    {
        // Index 0 is the front modal component. With none shown the cast yields null, and the next
        // tick tries again.
        auto* window = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        // An alert window's name is its title, so other boxes are left alone.
        if (window == nullptr || window->getName() != "Firmware update:")
            return;

        for (auto* child : window->getChildren())
        {
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Cancel")
            {
                // Stopped for good after one click: a clicker still in scope must not cancel a
                // second upload in the same test.
                stopTimer();
                clicked = true;
                // triggerClick posts the click, so it is handled after this callback has returned.
                button->triggerClick();
                return;
            }
        }
    }
};

class FirmwareUpdate : public UpdateFixture
{
protected:
    FirmwareUpdate() : UpdateFixture (300 * 28 + 11) {}

    void SetUp() override
    {
        UpdateFixture::SetUp();
        instrument->setRebootDelayMs (1000);
    }

    // The check uses EXPECT, so a violation is reported and the base tear-down still runs.
    void TearDown() override
    {
        // Whatever the update did, it spoke the loader's protocol as the instrument defines it.
        EXPECT_TRUE (instrument->getProtocolViolations().isEmpty())
            << instrument->getProtocolViolations().joinIntoString ("; ");
        UpdateFixture::TearDown();
    }

    int rebootMessages() const { return (int) rebootMessageTimes().size(); }
    int identityRequests() const { return (int) identityRequestTimes().size(); }

    void expectOneBox (MessageIcon icon, const juce::String& title, const juce::String& message)
    {
        // Guards the index below. ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ (boxes.boxes.size(), 1u) << boxes.titles().joinIntoString (", ");
        EXPECT_EQ (boxes.boxes[0].icon, icon);
        EXPECT_EQ (boxes.boxes[0].title, title);
        EXPECT_EQ (boxes.boxes[0].message, message);
    }

    /** The given-up box: the text everyone knows, then what went wrong and where. */
    void expectGivenUpBox (const juce::String& cause)
    {
        ASSERT_EQ (boxes.boxes.size(), 1u) << boxes.titles().joinIntoString (", ");
        EXPECT_EQ (boxes.boxes[0].icon, MessageIcon::warning);
        EXPECT_EQ (boxes.boxes[0].title, "Update error");
        EXPECT_TRUE (boxes.boxes[0].message.startsWith (HWUpdater::givenUpMessage)) << boxes.boxes[0].message;
        EXPECT_TRUE (boxes.boxes[0].message.contains (cause)) << boxes.boxes[0].message;
    }

    void expectGivenUp()
    {
        // Names no particular cause, so this asks only for the standard given-up text.
        expectGivenUpBox ({});
        EXPECT_FALSE (instrument->isUploadComplete());
        // Still being in the loader is what allows another attempt without a reboot.
        EXPECT_EQ (instrument->getMode(), SimulatedZelphoran::Mode::loader);
    }
};
} // namespace

TEST_F (FirmwareUpdate, FromNormalFirmwareRebootsFindsTheLoaderAndUploads)
{
    // The file the build made beside the programs, and the plain image it was made from.
    const auto demo = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (firmwareName);
    ASSERT_TRUE (demo.existsAsFile());
    // Replaces the fixture's firmware file, so payload has to be reloaded to match it.
    ASSERT_TRUE (demo.copyFileTo (firmware));
    payload.reset();   // loading appends
    ASSERT_TRUE (juce::File (ZELPHORAN_DEMO_IMAGE).loadFileAsData (payload));
    // Two empty images would compare as equal and prove nothing.
    ASSERT_GT (payload.getSize(), 0u);

    EXPECT_TRUE (HWUpdater::Update (&firmware));

    expectOneBox (MessageIcon::info, "Firmware update: complete",
                  "The firmware has been successfully updated!\n Please reboot your Zelphoran, then only press OK.");
    EXPECT_EQ (instrument->getRebootCount(), 1);
    EXPECT_EQ (rebootMessages(), 1);
    EXPECT_TRUE (instrument->isUploadComplete());
    const auto uploaded = instrument->getUploadedImage();
    EXPECT_EQ (uploaded.getSize(), payload.getSize());
    EXPECT_TRUE (uploaded == payload) << "first difference at byte " << firstDifference (uploaded, payload);
    expectNoPortOpen();
}

TEST_F (FirmwareUpdate, InstrumentAlreadyInItsLoaderIsUpdatedWithoutReboot)
{
    instrument->startInLoader();

    EXPECT_TRUE (HWUpdater::Update (&firmware));

    EXPECT_EQ (boxes.titles(), juce::StringArray ("Firmware update: complete"));
    // An instrument found in its loader must not be told to reboot again.
    EXPECT_EQ (rebootMessages(), 0);
    EXPECT_EQ (instrument->getUploadedImage(), payload);
    expectNoPortOpen();
}

TEST_F (FirmwareUpdate, NoInstrumentFailsAfterTwoDetections)
{
    instrument->setSilent (true);

    EXPECT_FALSE (HWUpdater::Update (&firmware));

    expectOneBox (MessageIcon::warning, "Update error",
                  "Unable to prepare the zelphoran for update.\nPlease check your connections.");
    EXPECT_EQ (identityRequests(), 4); // two per silent port and detection
    EXPECT_EQ (rebootMessages(), 0);
    expectNoPortOpen();
}

TEST_F (FirmwareUpdate, InvalidOrMissingFileEndsBeforeAnyDetection)
{
    struct Case
    {
        const char* name;
        bool exists;
        juce::StringArray titles;
    };
    for (auto& c : { Case { "invalid", true, juce::StringArray ("Checking error") },
                     Case { "missing", false, juce::StringArray ("Firmware file missing") } })
    {
        SCOPED_TRACE (c.name);
        boxes.boxes.clear();
        // Cleared for each case, so that the empty list below speaks for this call alone.
        instrument->clearReceived();

        // Deleted in both cases: the missing one needs no file there, the invalid one writes its
        // own.
        firmware.deleteFile();
        if (c.exists)
            firmware.replaceWithText ("certainly not a firmware file");

        EXPECT_FALSE (HWUpdater::Update (&firmware));
        EXPECT_EQ (boxes.titles(), c.titles) << boxes.titles().joinIntoString ("|");
        EXPECT_TRUE (instrument->getReceived().empty());
        EXPECT_EQ (firmware.existsAsFile(), c.exists);   // nothing is made in the missing file's place
        if (! c.exists)
        {
            EXPECT_EQ (boxes.boxes[0].icon, MessageIcon::warning);
            EXPECT_TRUE (boxes.boxes[0].message.contains (firmwareName));
            EXPECT_TRUE (boxes.boxes[0].message.contains (dir.getFullPathName()));
        }
        expectNoPortOpen();
    }
}

TEST_F (FirmwareUpdate, InstrumentGoneSilentIsGivenUpWithItsBox)
{
    const ScopedAckTimeout timeout (500);
    instrument->startInLoader();
    // The instrument falls silent after packet 120, so the box must name that number and the count
    // below must stop there.
    instrument->unplugAfterPacket (120);

    EXPECT_FALSE (HWUpdater::Update (&firmware));

    expectGivenUpBox ("gave no answer after packet 120 of ");
    EXPECT_EQ (instrument->getDataPacketsReceived(), 120);
    expectNoPortOpen();
}

TEST_F (FirmwareUpdate, CancelGivesTheUploadUp)
{
    const ScopedAckTimeout timeout (600000); // only Cancel can end this upload
    instrument->startInLoader();
    // With the answer to packet 20 withheld, the updater is left waiting, which gives the clicker
    // time to find the window.
    instrument->setAckFault (20, SimulatedZelphoran::AckFault::drop);

    CancelClicker clicker;
    EXPECT_FALSE (HWUpdater::Update (&firmware));

    EXPECT_TRUE (clicker.clicked);
    expectGivenUp();
    // No further packet may follow the one left unanswered.
    EXPECT_EQ (instrument->getDataPacketsReceived(), 20);
    expectNoPortOpen();

    // The instrument stayed in its loader: the next update finds it there and completes.
    boxes.boxes.clear();
    // Without this the counts below would include the cancelled run.
    instrument->clearReceived();
    EXPECT_TRUE (HWUpdater::Update (&firmware));
    EXPECT_EQ (boxes.titles(), juce::StringArray ("Firmware update: complete"));
    EXPECT_EQ (rebootMessages(), 0);
    EXPECT_EQ (instrument->getUploadedImage(), payload);
    expectNoPortOpen();
}
