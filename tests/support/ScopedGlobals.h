// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>

/**
    Every setting that the program keeps in a global, put back when the object goes:
    a test or a benchmark makes one before it changes any of them, and changes them
    freely.

    Saved and put back as they were: the detector's diagnostic lines and the family
    and member codes it looks for, the settings exchange's waiting flag, and the quit
    request. Put back to the program's start, because nothing installed can be read
    back: the MIDI service and the desktop (the system's), the clock (the real one),
    the upload's time-outs (their defaults), and the editor's firmware file and
    program folder (looked for as the program does).

    A new global setting of the program belongs here, so that no test leaves it
    behind for the next one.
*/
class ScopedGlobals final
{
public:
    ScopedGlobals();
    ~ScopedGlobals();

    ScopedGlobals (const ScopedGlobals&) = delete;
    ScopedGlobals& operator= (const ScopedGlobals&) = delete;

private:
    bool diagnosticLines;
    unsigned char family1, family2, member1, member2;
    bool waitResponse;
    bool quitPending;
};
