// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScopedGlobals.h"

#include "app/zelphoranEditorApplication.h"
#include "firmware/LPC23XXUpdater.h"
#include "midi/MidiService.h"
#include "platform/Clock.h"
#include "platform/DesktopServices.h"
#include "platform/QuitRequest.h"
#include "protocol/HWDetector.h"
#include "protocol/HWMessages.h"

// Copies the readable globals into members at construction, and at destruction writes the copies
// back before resetting the settings for which no copy was taken.
ScopedGlobals::ScopedGlobals()
    : diagnosticLines (HWDetector::diagnosticLines.load()),
      family1 (HWDetector::mFamily1), family2 (HWDetector::mFamily2),
      member1 (HWDetector::mMember1), member2 (HWDetector::mMember2),
      waitResponse (HWMessages::mWaitResponse.load()),
      quitPending (QuitRequest::isPending())
{
}

ScopedGlobals::~ScopedGlobals()
{
    HWDetector::diagnosticLines = diagnosticLines;
    HWDetector::setLookedAfterFamily (family1, family2);
    HWDetector::setLookedAfterMember (member1, member2);
    HWMessages::mWaitResponse = waitResponse;
    QuitRequest::setPending (quitPending);

    // No earlier value is known for these, so they do not nest: when an inner object goes, a
    // service or clock installed under an outer one is dropped too, while the values above return
    // to the outer one's.
    MidiService::setCurrent (nullptr);
    DesktopServices::setCurrent (nullptr);
    Clock::setSource (nullptr);
    LPC23XXUpdater::setAckTimeoutMs (0);
    LPC23XXUpdater::setRebootWaitMs (0);
    zelphoranEditorApplication::setFirmwareFileForTesting ({});
    zelphoranEditorApplication::setProgramFolderForTesting ({});
}
