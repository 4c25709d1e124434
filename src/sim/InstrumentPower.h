// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/** Where the simulated instrument is: the mode it answers in. */
enum class InstrumentMode
{
    normal,      // normal firmware
    rebooting,   // restarting into the loader: silent
    loader,      // firmware loader (update mode)
    off          // unplugged or never back: silent
};

/**
    The simulated instrument's power and modes: its normal firmware, the restart into
    its loader after a delay, the loader, the restart into its normal firmware, and on
    top of these its cable pulled and its switch turned off, each of which keeps where
    it comes back to.

    A plain record that the instrument changes under its own lock. Where a step means
    more for the instrument (its ports back in the lists, its new firmware installed),
    the step says so in what it returns.
*/
class InstrumentPower final
{
public:
    using Mode = InstrumentMode;

    /** The reboot delay of an instrument that was given none (setRebootDelayMs). */
    static constexpr int defaultRebootDelayMs = 1000;

    Mode getMode() const noexcept { return mode; }
    int getRebootCount() const noexcept { return rebootCount; }

    void setRebootDelayMs (int ms);
    void setNeverReturnAfterReboot (bool never) noexcept { neverReturn = never; }
    void setAutoRestartAfterUploadMs (int ms) noexcept { autoRestartMs = ms; }

    /** Comes up in its loader, as an instrument left there by a given-up update. */
    void startInLoader() noexcept { mode = Mode::loader; }

    /** The reboot message: silent until the delay is over, or for good. */
    void reboot (double now);
    /** An upload completed: the restart into the new firmware is due, when it comes by itself. */
    void uploadEnded (double now);

    /** The user restarts it into its normal firmware; false when it is off, which a
        restart does not reach. */
    bool restart();

    /** The cable pulled: off until it is plugged in again, where it was. */
    void unplug();
    /** The cable back; false when it was not pulled. */
    bool plugInAgain();

    /** Switched off and on: in its loader when it was there or on its way there, else
        in its normal firmware. True when its cable was pulled: switching on plugs it in. */
    bool powerCycle();
    /** Switched off while plugged in; false when it was off or unplugged already. */
    bool switchOff();

    /** The reboot's delay over, or the restart after an upload due: does what is due
        at t and lowers next to when the next one is. True when the restart came now:
        the new firmware is then to be installed. */
    bool runTimers (double t, double& next);

private:
    bool isTowardsLoader (Mode was) const noexcept;

    Mode mode = Mode::normal;
    Mode modeWhileUnplugged = Mode::normal;   // where it is while mode is off after unplug()
    bool unplugged = false;
    bool switchedOff = false;
    Mode modeWhenSwitchedOff = Mode::normal;  // where powerCycle() brings it after switchOff()
    bool hung = false;                        // the reboot never ended

    int rebootDelayMs = defaultRebootDelayMs;
    bool neverReturn = false;
    int autoRestartMs = -1;
    double rebootDue = -1, restartDue = -1;
    int rebootCount = 0;
};
