// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelTabButton.h"

//==============================================================================
class PanelTabButton::Accessibility final : public juce::AccessibilityHandler
{
public:
    // The action list comes from a static function that takes the button as an argument, because
    // the base class is constructed before the member `button` is set.
    explicit Accessibility (PanelTabButton& b)
        : juce::AccessibilityHandler (b, juce::AccessibilityRole::radioButton, pressClicks (b)),
          button (b)
    {
    }

    juce::String getTitle() const override { return button.getButtonText(); }

    juce::AccessibleState getCurrentState() const override
    {
        // The base state is kept and made checkable for both cases, so a tab that is not in front
        // reads as unchecked instead of having no check state.
        auto state = juce::AccessibilityHandler::getCurrentState().withCheckable();
        return button.isFrontTab() ? state.withChecked() : state;
    }

private:
    static juce::AccessibilityActions pressClicks (PanelTabButton& b)
    {
        // The reference captured here stays valid because the button's component owns this
        // handler.
        return juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                       [&b] { b.triggerClick(); });
    }

    PanelTabButton& button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Accessibility)
};

//==============================================================================
PanelTabButton::PanelTabButton (const juce::String& name, juce::TabbedButtonBar& bar, int focusOrder)
    : juce::TabBarButton (name, bar)
{
    setWantsKeyboardFocus (true);
    setExplicitFocusOrder (focusOrder);
}

PanelTabButton::~PanelTabButton() = default;

void PanelTabButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                  bool shouldDrawButtonAsDown)
{
    juce::TabBarButton::paintButton (g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    // Drawn after the base class has painted the tab, so the ring lies on top of it.
    if (ring.isShown (*this))
        FocusRing::drawBox (g, getActiveArea().toFloat().reduced (3.0f, 4.0f), 4.0f);
}

bool PanelTabButton::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();

    if (modifiers.isCommandDown() || modifiers.isCtrlDown() || modifiers.isAltDown())
        return juce::TabBarButton::keyPressed (key);

    if (ring.clickOnKey (*this, key))
        return true;

    const bool next = key.isKeyCode (juce::KeyPress::rightKey);
    const bool previous = key.isKeyCode (juce::KeyPress::leftKey);

    if (! next && ! previous)
        return juce::TabBarButton::keyPressed (key);

    const int index = getIndex() + (next ? 1 : -1);

    if (auto* neighbour = dynamic_cast<PanelTabButton*> (owner.getTabButton (index)))
    {
        owner.setCurrentTabIndex (index);
        neighbour->ring.showFromKeyboard (*neighbour);
        neighbour->grabKeyboardFocus();
    }

    return true;
}

void PanelTabButton::focusGained (FocusChangeType cause)
{
    ring.focusGained (cause);
    juce::TabBarButton::focusGained (cause);
}

std::unique_ptr<juce::AccessibilityHandler> PanelTabButton::createAccessibilityHandler()
{
    return std::make_unique<Accessibility> (*this);
}
