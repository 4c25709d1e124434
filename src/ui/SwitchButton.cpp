// SPDX-License-Identifier: GPL-3.0-or-later
#include "SwitchButton.h"

//==============================================================================
class SwitchButton::Accessibility final : public juce::AccessibilityHandler
{
public:
    explicit Accessibility (SwitchButton& b)
        : juce::AccessibilityHandler (b, juce::AccessibilityRole::button, pressClicks (b),
                                      {std::make_unique<StateValue> (b)}),
          button (b)
    {
    }

    /** The tooltip: what a person with the mouse reads, a screen reader's user hears. */
    juce::String getHelp() const override { return button.getTooltip(); }

private:
    static juce::AccessibilityActions pressClicks (SwitchButton& b)
    {
        // Takes the same route as the keys in keyPressed, so a screen reader's press also flips
        // the toggle state.
        return juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                       [&b] { b.triggerClick(); });
    }

    class StateValue final : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit StateValue (SwitchButton& b) : button (b) {}

        bool isReadOnly() const override { return true; }
        // Asked of the button at each query, so there is no second copy to keep in step with
        // setStateText.
        juce::String getCurrentValueAsString() const override { return button.getStateText(); }
        void setValueAsString (const juce::String&) override {}

    private:
        SwitchButton& button;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StateValue)
    };

    SwitchButton& button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Accessibility)
};

//==============================================================================
SwitchButton::SwitchButton (const juce::String& name)
    : juce::ImageButton (name)
{
    // paintButton relies on this: JUCE flips the toggle state on each click, and that state picks
    // the picture.
    setClickingTogglesState (true);
    setLookAndFeel (&pictureLook.get());
}

SwitchButton::~SwitchButton()
{
    // setLookAndFeel does not take ownership, and the member pictureLook is released after this
    // body. If this was its last holder the look is destroyed then, so the button must have let go
    // of it first.
    setLookAndFeel (nullptr);
}

// The ring goes over the picture, its radius half the shorter side less 1.2: a button of 30 by 24
// gets 10.8.
void SwitchButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    // The toggle state, not the mouse, decides whether the lamp is drawn pressed (lit).
    juce::ImageButton::paintButton (g, shouldDrawButtonAsHighlighted, getToggleState());

    // On the rim of the lamp's bezel: the button is hardly wider than the lamp.
    if (ring.isShown (*this))
        FocusRing::drawCircle (g, getLocalBounds().toFloat().getCentre(),
                               (float) juce::jmin (getWidth(), getHeight()) * 0.5f - 1.2f);
}

void SwitchButton::setStateText (const juce::String& newText)
{
    // An unchanged text raises no event, so the owner may set it repeatedly without making a
    // screen reader repeat itself.
    if (stateText == newText)
        return;

    // Stored before the event goes out, since a listener may read the value back at once.
    stateText = newText;

    // Null while the button is not inside a native window; the text is kept and read later.
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

bool SwitchButton::keyPressed (const juce::KeyPress& key)
{
    if (isEnabled() && ring.clickOnKey (*this, key))
        return true;

    return juce::ImageButton::keyPressed (key);
}

void SwitchButton::focusGained (FocusChangeType cause)
{
    ring.focusGained (cause);
    juce::ImageButton::focusGained (cause);
}

std::unique_ptr<juce::AccessibilityHandler> SwitchButton::createAccessibilityHandler()
{
    return std::make_unique<Accessibility> (*this);
}
