// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstrumentPower.h"

#include <algorithm>
#include <utility>

void InstrumentPower::setRebootDelayMs (int ms)
{
    // A negative delay counts as 0, so the reboot falls due at once and rebootDue is not pulled
    // before now.
    rebootDelayMs = std::max (0, ms);
}

// With neverReturn no timer is started: the mode stays off, and hung remembers that the next power
// cycle must end in the loader.
void InstrumentPower::reboot (double now)
{
    ++rebootCount;
    mode = neverReturn ? Mode::off : Mode::rebooting;
    hung = neverReturn;
    if (! neverReturn)
        rebootDue = now + rebootDelayMs;
}

void InstrumentPower::uploadEnded (double now)
{
    // A negative autoRestartMs means no restart is scheduled.
    if (autoRestartMs >= 0)
        restartDue = now + autoRestartMs;
}

bool InstrumentPower::restart()
{
    if (mode == Mode::off)
        return false;
    mode = Mode::normal;
    rebootDue = restartDue = -1;
    return true;
}

void InstrumentPower::unplug()
{
    // Only the first unplug saves the mode; a second would save off over it.
    if (! unplugged)
        modeWhileUnplugged = mode;
    unplugged = true;
    mode = Mode::off;
}

bool InstrumentPower::plugInAgain()
{
    if (! unplugged)
        return false;
    unplugged = false;
    mode = modeWhileUnplugged;
    return true;
}

bool InstrumentPower::isTowardsLoader (Mode was) const noexcept
{
    // An unfinished update leaves nothing else to start.
    return was == Mode::loader || was == Mode::rebooting || rebootDue >= 0 || hung;
}

bool InstrumentPower::powerCycle()
{
    // While unplugged or switched off, mode itself reads off, so the state to judge comes from the
    // saved copy.
    const auto was = unplugged ? modeWhileUnplugged : switchedOff ? modeWhenSwitchedOff : mode;
    // Decided before the next lines clear hung and rebootDue, which isTowardsLoader reads.
    mode = isTowardsLoader (was) ? Mode::loader : Mode::normal;
    switchedOff = hung = false;
    rebootDue = restartDue = -1;
    return std::exchange (unplugged, false);
}

bool InstrumentPower::switchOff()
{
    if (switchedOff || unplugged)
        return false;
    // A pending reboot is folded into the saved mode here, because its timer is cleared below.
    modeWhenSwitchedOff = isTowardsLoader (mode) ? Mode::loader : Mode::normal;
    switchedOff = true;
    mode = Mode::off;
    rebootDue = restartDue = -1;
    return true;
}

// Lowers next to the earliest timer still pending, never raises it: with a reboot due at 500, t
// 200 and next 1000, next becomes 500. The result is true only when the restart fires, not when
// the loader comes up.
bool InstrumentPower::runTimers (double t, double& next)
{
    if (rebootDue >= 0)
    {
        if (t >= rebootDue)
        {
            rebootDue = -1;
            // Unplugged meanwhile: it still comes up in its loader, behind the pulled cable.
            (unplugged ? modeWhileUnplugged : mode) = Mode::loader;
        }
        else
        {
            next = std::min (next, rebootDue);
        }
    }

    if (restartDue >= 0)
    {
        if (t >= restartDue)
        {
            restartDue = -1;
            mode = Mode::normal;
            return true;
        }
        next = std::min (next, restartDue);
    }
    return false;
}
