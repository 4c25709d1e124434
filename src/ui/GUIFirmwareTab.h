// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GUIUpdater;
class GUIWebLink;

/**
    The "Firmware Update" tab: the instrument's firmware version, the update button
    (which broadcasts ActionCode::firmwareUpdate) and the web-link button, on a printed panel.
*/
class GUIFirmwareTab final : public juce::Component,
                             public juce::ActionBroadcaster
{
public:
    GUIFirmwareTab();
    ~GUIFirmwareTab() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Shows the version as the four numbers joined by dots, e.g. 1.0.2.1. */
    void SetFirmwareVersion (unsigned char a, unsigned char b, unsigned char c, unsigned char d);

    /** Under the instrument's version: the firmware of the file an update would install
        ("1.0.2.1", or words when there is no file). */
    void setFileFirmware (const juce::String& text);

    /** Adds the listener to the update button, the only control here that broadcasts. */
    void registerListener (juce::ActionListener* listener);

    static const char* const updatePanel_backGround_png;
    static const int updatePanel_backGround_pngSize;

private:
    std::unique_ptr<GUIUpdater> mUpdater;
    std::unique_ptr<juce::Label> mCaptionLabel;
    std::unique_ptr<juce::Label> mVersionLabel;
    std::unique_ptr<GUIWebLink> mWebLink;
    std::unique_ptr<juce::Label> mFileCaptionLabel;
    std::unique_ptr<juce::Label> mFileVersionLabel;
    juce::Image mBackground;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIFirmwareTab)
};
