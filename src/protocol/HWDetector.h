// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FirmwareVersion.h"
#include "UpdateTarget.h"
#include "midi/MidiInputPort.h"
#include "midi/MidiInputPortCallback.h"
#include "midi/MidiOutputPort.h"

#include <atomic>
#include <memory>

/**
    Finds the Zelphoran among the computer's MIDI ports with the standard MIDI
    Identity Request, behind a modal progress window.

    Every input is opened and listened to; the request goes to one output after the
    other until an Identity Reply with the looked-for manufacturer, family and member
    codes and an accepted device ID arrives. Only static members: never instantiated.
*/
class HWDetector final
{
public:
    class MidiCallback;
    class Search;
    class DetectionWindow;

    HWDetector() = delete;

    /** The family code that a reply must carry (04 00 for the Zelphoran). */
    static void setLookedAfterFamily (unsigned char family1, unsigned char family2);

    /** The member code that a reply must carry: 01 01 in the normal firmware, 01 03 in
        the firmware loader. */
    static void setLookedAfterMember (unsigned char member1, unsigned char member2);

    /** The four firmware version bytes of the last accepted reply. */
    static void getSoftwareRev (unsigned char& rev1, unsigned char& rev2,
                                unsigned char& rev3, unsigned char& rev4);

    /** The same four bytes as one version. */
    static FirmwareVersion firmwareVersion();

    /** Keeps the version of the instrument found, in mSoftRev1 to mSoftRev4. */
    static void keepFirmwareVersion (const FirmwareVersion& version);

    /** The two diagnostic lines on the standard output ("Unable to open ...", "Device
        family member2 ..."): on unless a program that owns its output turns them off. */
    static std::atomic<bool> diagnosticLines;

    /** Sends F0 7E 7F 06 01 F7 through the port at once. */
    static void sendIdRequest (MidiOutputPort* output);

    /** Searches for the instrument behind a modal progress window (call on the message
        thread). On success the instrument's input has been opened with the callback and
        started, its output opened, both stored through the pointers (the caller owns
        them) and the result is true. Otherwise both are null and the result is false:
        also when the instrument was found but its ports could not be opened again, or
        the ports opened again under its indexes carry other names than the search saw
        there (a device was plugged in or out in between).
        Its body shows a window, so it lives with it: ui/HWDetectorDetectionWindow.cpp
        (zelphoran_ui). The tool, which has no windows, runs a quicker search of its
        own and hands its ports over with openFoundPorts. */
    static bool findHardware (MidiInputPortCallback* callback,
                              std::unique_ptr<MidiInputPort>* input,
                              std::unique_ptr<MidiOutputPort>* output);

    /** After a search: the names of the found ports in the device lists it saw. */
    static void noteFoundNames (const Search& search, juce::String& inputName, juce::String& outputName);

    /** After a search: opens the found instrument's ports again and hands them over
        when they still carry the names the search saw; otherwise two nulls and false. */
    static bool openFoundPorts (const juce::String& foundInputName, const juce::String& foundOutputName,
                                MidiInputPortCallback* callback,
                                std::unique_ptr<MidiInputPort>* input,
                                std::unique_ptr<MidiOutputPort>* output);

    /** Set when, during the last search, a Zelphoran answered from its firmware loader
        while its normal firmware was looked for (the search passes it by): the caller
        can offer to finish the update that left it there. */
    static std::atomic<bool> mLoaderAnswered;

    /** While an update runs for a chosen instrument: that instrument (UpdateTarget),
        and every search tries its port alone. Null otherwise. Set and read on the
        thread that runs the update. */
    static const UpdateTarget* mUpdateTarget;

    /** The output of the Zelphoran that answered from its firmware loader during the
        last search (mLoaderAnswered); empty when none did. */
    static juce::String mLoaderPort;

    /** The ports that another program held during the last search (PortsInUse): a
        Zelphoran there could not answer. Written and read on the message thread. */
    static juce::StringArray mPortsInUse;

    static unsigned char mFamily1, mFamily2;
    static unsigned char mMember1, mMember2;
    static unsigned char mID;
    static unsigned char mSoftRev1, mSoftRev2, mSoftRev3, mSoftRev4;
    static int mFoundIn;
    static int mFoundOut;
    static bool mFound;
    static juce::CriticalSection mutex;
};
