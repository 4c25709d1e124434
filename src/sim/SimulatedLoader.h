// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <optional>
#include <vector>

/**
    The simulated instrument's firmware loader: it acknowledges the start message and
    each data packet, checks each packet's checksum, keeps the image and completes on
    the end-of-update message. It can be told to misbehave: reject a packet, spoil an
    acknowledgement, go as a packet arrives.

    It keeps a record of every way the computer broke the loader's protocol. It sends
    nothing and calls nobody: what it does about a frame it returns, and the instrument
    carries that out once it has let go of its lock where it can. The instrument's lock
    guards it.
*/
class SimulatedLoader final
{
public:
    /** What the loader does to the acknowledgement of one data packet. */
    enum class AckFault
    {
        drop,          // no acknowledgement at all
        wrongCounter,  // carries another request counter
        garble,        // status byte 0x42, which means nothing
        oversized,     // 60 bytes long: longer than any frame
        late,          // sent setLateAckDelayMs later than due
        duplicated,    // sent twice
        damaged        // one bit of the packed status flipped: its checksum no longer matches
    };

    /** What one frame asks of the instrument. */
    struct Reply
    {
        std::vector<juce::MidiMessage> answers;   // sent now, in this order
        std::optional<juce::MidiMessage> late;    // sent lateAckDelayMs from now
        bool unplug = false;       // the instrument goes, before answering
        bool completed = false;    // the upload completed: its firmware waits for a restart
    };

    /** A frame of the loader's own command set (F0 00 20 6B 04 ...), damaged or not on
        its way by the line. */
    Reply take (const juce::uint8* data, int size, bool damaged);

    /** Checks the layout of one of the loader's frames (the reboot message too, which
        the normal firmware takes): false after recording what is wrong with it. */
    bool checkFrame (const juce::uint8* data, int size, const juce::String& what, bool damaged);

    /** Records a way the computer broke the protocol; a frame the line damaged goes to
        the line's record instead. */
    void violation (const juce::String& text, bool damaged);

    /** The power went: an upload in progress is lost. */
    void powerLost() noexcept { uploadStarted = awaitingResend = false; }

    void rejectPacket (int k, int times) { rejections[k] = times; }
    void setAckFault (int k, AckFault fault) { ackFaults[k] = fault; }
    void unplugAfterPacket (int k) noexcept { unplugAfter = k; }
    void setLateAckDelayMs (int ms) noexcept { lateAckDelayMs = std::max (0, ms); }
    int getLateAckDelayMs() const noexcept { return lateAckDelayMs; }
    /** Forgets the rejections, the acknowledgement faults and the unplugging. */
    void clearFaults();

    bool isUploadComplete() const noexcept { return uploadComplete; }
    const juce::MemoryBlock& getImage() const noexcept { return image; }
    int getDataPacketsReceived() const noexcept { return packetsReceived; }
    const juce::StringArray& getViolations() const noexcept { return violations; }
    const juce::StringArray& getLineDamage() const noexcept { return lineDamage; }

private:
    Reply takeData (const juce::uint8* data, int size, bool damaged);
    void spoil (AckFault fault, unsigned char counter, Reply& reply) const;

    juce::MemoryBlock image;
    bool uploadStarted = false;     // a start message came, and no end since
    bool awaitingResend = false;    // the last data packet was answered FE
    bool uploadComplete = false;
    juce::StringArray violations, lineDamage;
    int lateAckDelayMs = 150;
    int packetsAccepted = 0, packetsReceived = 0;
    std::map<int, int> rejections;
    std::map<int, AckFault> ackFaults;
    int unplugAfter = -1;
};
