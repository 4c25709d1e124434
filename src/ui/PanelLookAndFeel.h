// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The look of the windows that the program puts in front of its panel: message
    boxes and progress windows, drawn as a dark brushed-metal plate with light
    lettering, like the instrument's own panel.

    JUCE's own alert look draws its large icon over the top left of the box, where
    the title is; here the icon is a small badge beside the text, and the text keeps
    the whole area to its right.
*/
class PanelLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    PanelLookAndFeel();

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;

    /** Every box and progress window is a PanelAlertWindow, with JUCE's buttons and keys. */
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;

    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height,
                          double progress, const juce::String& textToShow) override;

    /** JUCE's, without a task bar button: a box belongs to the main window (BoxOwner). */
    int getAlertBoxWindowFlags() override { return juce::ComponentPeer::windowHasDropShadow; }

    /** A tooltip gets no drop shadow: on Windows JUCE draws it with four windows of
        their own around the tip, made and destroyed each time a tip shows, which under
        Wine take the focus games of real windows (a click right after one was lost). */
    std::unique_ptr<juce::DropShadower> createDropShadowerForComponent (juce::Component& component) override;

    int getAlertWindowButtonHeight() override { return 32; }
    juce::Font getAlertWindowTitleFont() override { return { 17.0f, juce::Font::bold }; }
    juce::Font getAlertWindowMessageFont() override { return { 15.0f }; }
    juce::Font getAlertWindowFont() override { return { 14.0f }; }

    /** Where the icon badge of an alert box of this size sits. */
    static juce::Rectangle<float> iconBadgeArea (juce::Rectangle<int> alertBounds);

    /** Left edge of the text in an alert box with an icon. */
    static constexpr int textLeftWithIcon = 80;

    /** The widest a box may be: the main window at its smallest, so that no box is
        wider than the window it stands for. Its message is wrapped to fit. */
    static constexpr int maxBoxWidth = 793;

    /** The text with line breaks where its lines would be wider than maxWidth in the
        font (a word wider than that is cut); its own line breaks stay. */
    static juce::String wrapToWidth (const juce::String& text, const juce::Font& font, float maxWidth);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelLookAndFeel)
};
