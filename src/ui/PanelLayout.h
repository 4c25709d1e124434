// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/**
    Fixed pixel positions of the two panels.

    The artwork generator prints the captions, slots and scales from these same
    numbers, so a control always sits on its printed place.
*/
namespace PanelLayout
{
struct Box
{
    int x, y, w, h;

    constexpr int centreX() const noexcept { return x + w / 2; }
    constexpr Box translated (int dx, int dy) const noexcept { return { x + dx, y + dy, w, h }; }
};

constexpr int panelWidth = 795;
constexpr int panelHeight = 420;

// The tab bar, right of the two tabs and left of the connection label
constexpr Box monitorButton { 528, 3, 104, 24 };

// Configuration tab
constexpr Box channelChooser { 80, 220, 288, 120 };
constexpr Box inputGain { 280, 106, 29, 65 };
constexpr Box keyboard { 381, 98, 224, 240 };
constexpr Box lfo { 439, 106, 29, 65 };
constexpr Box velocity { 533, 225, 29, 65 };
constexpr Box aftertouch { 644, 225, 29, 65 };
constexpr Box arpHold { 644, 106, 29, 65 };
// Under the levers, at the panel's right edge: the settings file's two push buttons
constexpr Box saveSettings { 524, 374, 112, 26 };
constexpr Box loadSettings { 644, 374, 112, 26 };
// Not connected: the panel dimmed below its header rule, and its caption over the
// printed line that tells how to work the panel
constexpr int noValuesDimmedFrom = 60;
constexpr Box noValuesCaption{34, 348, 620, 16};

// Inside the keyboard component
constexpr Box keyboardModeLever { 58, 129, 29, 65 };
constexpr Box keyboardLegatoLever { 152, 9, 29, 65 };

// Inside the channel chooser
constexpr Box channelCombo { 72, 120, 208, 24 };
constexpr Box receiveKnob { 168, 16, 66, 65 };
constexpr Box transmitKnob { 42, 17, 66, 65 };

// Lever and knob pictures
constexpr int leverWidth = 29;
constexpr int leverHeight = 65;
constexpr int knobWidth = 66;
constexpr int knobHeight = 65;
constexpr int knobFrames = 17;

/** The knob pointer's angle in degrees, clockwise from twelve o'clock, for frame 1..17. */
constexpr float knobFrameAngle (int frame) noexcept
{
    return -150.0f + 300.0f * (float) (frame - 1) / (float) (knobFrames - 1);
}

/** Vertical centre of the lever tip inside a lever picture: 0 high, 1 centre, 2 low. */
constexpr float leverTipY (int position) noexcept
{
    return position == 0 ? 12.0f : (position == 1 ? 32.5f : 53.0f);
}

// Firmware tab
constexpr Box updateButton { 581, 228, 70, 55 };
constexpr Box firmwareCaption { 122, 238, 128, 24 };
constexpr Box firmwareVersion { 260, 238, 60, 26 };
// Beneath them: the firmware of the file that an update would install.
constexpr Box fileFirmwareCaption { 122, 265, 128, 24 };
constexpr Box fileFirmwareVersion { 260, 264, 90, 26 };
constexpr Box webLinkButton { 421, 228, 70, 55 };

/**
    The reading order of the window, for the Tab key and screen readers: the row of
    the tab bar first (the two tabs, the MIDI monitor's button, then the lamp at its
    right end), then the shown panel row by row, left to right, and on the
    Configuration tab its two settings file buttons last.
*/
namespace FocusOrder
{
constexpr int firstTab = 1;  // "Configuration"; "Firmware Update" follows
constexpr int monitorButton = 3;
constexpr int connectLamp = 4;

// Configuration tab: the upper row of levers, then the knobs and the lower row.
constexpr int inputGain = 10;
constexpr int lfo = 11;
constexpr int keyboardLegato = 12;
constexpr int arpHold = 13;
constexpr int transmitKnob = 14;
constexpr int receiveKnob = 15;
constexpr int keyboardMode = 16;
constexpr int velocity = 17;
constexpr int aftertouch = 18;
constexpr int saveSettings = 19;
constexpr int loadSettings = 20;

// Firmware tab: the version display and the file's, then the two buttons left to right.
constexpr int firmwareCaption = 10;
constexpr int firmwareVersion = 11;
constexpr int fileFirmwareCaption = 12;
constexpr int fileFirmwareVersion = 13;
constexpr int webLinkButton = 14;
constexpr int updateButton = 15;
} // namespace FocusOrder
} // namespace PanelLayout
