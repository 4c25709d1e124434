// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScaledPanel.h"

ScaledPanel::ScaledPanel (juce::Component& p, int width, int height)
    : panel (p), designWidth (width), designHeight (height)
{
    setOpaque (true);
    addAndMakeVisible (panel);
    panel.setBounds (0, 0, designWidth, designHeight);
    setSize (designWidth, designHeight);
}

ScaledPanel::~ScaledPanel()
{
    removeChildComponent (&panel);
}

void ScaledPanel::resized()
{
    scale = juce::jmax (
        0.01f, juce::jmin ((float)getWidth() / (float)designWidth, (float)getHeight() / (float)designHeight));
    // At the panel's own size, exactly its own pixels.
    if (std::abs (scale - 1.0f) < 0.001f)
        scale = 1.0f;

    panel.setBounds (0, 0, designWidth, designHeight);
    const auto x = std::round (((float)getWidth() - (float)designWidth * scale) * 0.5f);
    const auto y = std::round (((float)getHeight() - (float)designHeight * scale) * 0.5f);
    panel.setTransform (juce::AffineTransform::scale (scale).translated (x, y));
}

void ScaledPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}
