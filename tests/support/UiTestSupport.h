// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    Collects the action messages a component broadcasts. Messages arrive through the
    message loop, so the helpers here run it until they have come.
*/
class UiActionCollector final : public juce::ActionListener
{
public:
    UiActionCollector();
    ~UiActionCollector() override;

    void actionListenerCallback (const juce::String& message) override;

    /** Runs the message loop until `count` messages have arrived in all; false on time-out. */
    bool waitFor (int count);

    /** Every message that arrived before this call, in order, and forgets them. A
        marker is posted behind anything already queued and the loop is run until it
        arrives, so a message sent before this call cannot be missed. */
    juce::StringArray drain();

    juce::StringArray messages;

private:
    juce::ActionBroadcaster marker;
    bool markerSeen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UiActionCollector)
};

namespace UiTest
{
/** Runs the message loop until the condition holds; false if it still fails after a few seconds. */
bool pumpUntil (const std::function<bool()>& condition);

/** Decodes embedded picture bytes afresh, without the image cache. */
juce::Image decode (const char* data, int size);

/** The embedded picture of this resource file ("knob171@2x.png"), decoded afresh;
    invalid when there is none. */
juce::Image embeddedPicture (const juce::String& file);

/** The three-position lever's picture, as the panel prints its positions: 'H'igh,
    'C'entre, else low. */
juce::Image leverPicture (char position);

/** True if both images have the same size and the same pixels. */
bool samePixels (const juce::Image& a, const juce::Image& b);

/** The first descendant of the given type whose bounds (in its parent) are `bounds`,
    or of that type at all when bounds is empty. */
template <typename Type>
Type* find (juce::Component& parent, juce::Rectangle<int> bounds = {})
{
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*> (child))
            if (bounds.isEmpty() || child->getBounds() == bounds)
                return typed;

        if (auto* deeper = find<Type> (*child, bounds))
            return deeper;
    }

    return nullptr;
}

/** The one image button inside a single-lever switch or push-button component. */
juce::ImageButton* onlyButton (juce::Component& owner);

/** Clicks the button as the user would and runs the loop until the click was handled. */
void click (juce::Button& button);
} // namespace UiTest
