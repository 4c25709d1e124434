// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelButton.h"

#include "ButtonPictures.h"

//==============================================================================
/** What a screen reader reports as the value of a lever or knob: the name of the
    position shown. A switch of two positions reads as "On" or "Off"; one of more
    positions is a ranged value counted from the bottom of the slot or the start of
    the scale, which a screen reader can step up and down. */
class PanelButton::PositionValue final : public juce::AccessibilityValueInterface
{
public:
    explicit PositionValue (PanelButton& b) : button (b) {}

    bool isReadOnly() const override { return button.getNumPositions() < 3; }
    double getCurrentValue() const override { return (double) juce::jmax (0, button.getShownPosition()); }
    void setValue (double newValue) override { button.moveToPosition (juce::roundToInt (newValue)); }

    juce::String getCurrentValueAsString() const override
    {
        if (button.showsNoValue())
            return "No value";
        return button.getPositionName (button.getShownPosition());
    }

    void setValueAsString (const juce::String& newValue) override
    {
        button.moveToPosition (button.positionNames.indexOf (newValue));
    }

    AccessibleValueRange getRange() const override
    {
        if (isReadOnly())
            return {};

        return { { 0.0, (double) (button.getNumPositions() - 1) }, 1.0 };
    }

private:
    PanelButton& button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PositionValue)
};

//==============================================================================
class PanelButton::Accessibility final : public juce::AccessibilityHandler
{
public:
    explicit Accessibility (PanelButton& b)
        : juce::AccessibilityHandler (b, roleOf (b), actionsOf (b), interfacesOf (b)),
          button (b)
    {
    }

    /** The tooltip: what a person with the mouse reads, a screen reader's user hears. */
    juce::String getHelp() const override { return button.getTooltip(); }

    juce::AccessibleState getCurrentState() const override
    {
        auto state = juce::AccessibilityHandler::getCurrentState();

        if (isSwitch (button))
        {
            state = state.withCheckable();

            if (button.getShownPosition() == 1)
                state = state.withChecked();
        }

        return state;
    }

private:
    static bool isSwitch (const PanelButton& b)
    {
        return b.getNumPositions() == 2;
    }

    static juce::AccessibilityRole roleOf (const PanelButton& b)
    {
        switch (b.getKind())
        {
            case Kind::pushButton: return juce::AccessibilityRole::button;
            case Kind::webLink: return juce::AccessibilityRole::hyperlink;
            case Kind::lever:
            case Kind::knob:
            default: break;
        }

        return isSwitch (b) ? juce::AccessibilityRole::toggleButton : juce::AccessibilityRole::slider;
    }

    static juce::AccessibilityActions actionsOf (PanelButton& b)
    {
        // Pressing (and toggling a switch) is a click: one step, the click's message.
        auto actions = juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                               [&b] { b.triggerClick(); });

        if (isSwitch (b))
            actions.addAction (juce::AccessibilityActionType::toggle, [&b] { b.triggerClick(); });

        return actions;
    }

    static Interfaces interfacesOf (PanelButton& b)
    {
        if (b.getNumPositions() == 0)
            return {};

        return { std::make_unique<PositionValue> (b) };
    }

    PanelButton& button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Accessibility)
};

//==============================================================================
PanelButton::PanelButton (const juce::String& name, Kind k)
    : juce::ImageButton (name), kind (k)
{
    setLookAndFeel (&pictureLook.get());
}

PanelButton::~PanelButton()
{
    setLookAndFeel (nullptr);
}

void PanelButton::setPositions (const juce::StringArray& names, const juce::Array<juce::Image>& pictures)
{
    jassert (names.size() == pictures.size());
    positionNames = names;
    positionPictures = pictures;
    shownPosition = -1;
    invalidateAccessibilityHandler();
}

void PanelButton::showPosition (int position)
{
    if (! juce::isPositiveAndBelow (position, positionPictures.size()))
        return;

    ButtonPictures::showOnly (*this, positionPictures.getReference (position));
    shownPosition = position;

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void PanelButton::moveToPosition (int position)
{
    if (juce::isPositiveAndBelow (position, positionNames.size()) && position != shownPosition
        && onMoveTo != nullptr)
        onMoveTo (position);
}

bool PanelButton::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();

    if (modifiers.isCommandDown() || modifiers.isCtrlDown() || modifiers.isAltDown() || ! isEnabled())
        return juce::ImageButton::keyPressed (key);

    if (ring.clickOnKey (*this, key))
        return true;

    const bool up = key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::rightKey);
    const bool down = key.isKeyCode (juce::KeyPress::downKey) || key.isKeyCode (juce::KeyPress::leftKey);

    if ((! up && ! down) || positionNames.isEmpty())
        return juce::ImageButton::keyPressed (key);

    ring.keyUsed (*this);
    moveToPosition (shownPosition + (up ? 1 : -1));

    // At either end the key is taken all the same, so that it does not travel on to
    // whatever holds the panel.
    return true;
}

juce::String PanelButton::settingTooltip (const juce::String& label, const juce::String& name, Kind k)
{
    return label + " (" + name +
           "): a click steps it on, a right-click steps it back, the mouse wheel moves it" +
           (k == Kind::knob ? ", as does dragging it up and down" : " up and down");
}

void PanelButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        // Not a press of the button: a lever or knob steps back, a push button does nothing.
        if (hasPositions() && isEnabled() && onStepBack != nullptr)
            onStepBack();
        return;
    }

    dragging = false;
    dragStartPosition = shownPosition;
    juce::ImageButton::mouseDown (e);
}

void PanelButton::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;

    if (kind != Kind::knob || positionNames.isEmpty() || dragStartPosition < 0 || !isEnabled())
    {
        juce::ImageButton::mouseDrag (e);
        return;
    }

    const int rise = -e.getDistanceFromDragStartY();
    if (!dragging && std::abs (rise) < dragPixelsPerStep / 2)
    {
        juce::ImageButton::mouseDrag (e);
        return;
    }

    // A drag, not a click: the button is no longer pressed, and its release clicks nothing.
    dragging = true;
    setState (juce::Button::buttonNormal);
    const auto steps = (int)std::lround ((float)rise / (float)dragPixelsPerStep);
    moveToPosition (juce::jlimit (0, positionNames.size() - 1, dragStartPosition + steps));
}

void PanelButton::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;

    juce::ImageButton::mouseUp (e);
    dragging = false;
}

void PanelButton::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!hasPositions() || positionNames.isEmpty() || !isEnabled())
    {
        juce::ImageButton::mouseWheelMove (e, wheel);
        return;
    }

    // One notch of a wheel is a step (about 0.2 here); a touchpad's small scrolls add up.
    constexpr float step = 0.14f;
    // Pushed up (whichever way the person's scrolling is set): up, as JUCE's sliders go.
    const float delta = (wheel.isReversed ? -1.0f : 1.0f) * wheel.deltaY;
    if (delta == 0.0f)
        return;
    if ((delta > 0.0f) != (wheelLeft > 0.0f))
        wheelLeft = 0.0f;
    wheelLeft += delta;

    while (std::abs (wheelLeft) >= step)
    {
        const int direction = wheelLeft > 0.0f ? 1 : -1;
        wheelLeft -= (float)direction * step;
        // At either end the wheel goes no further, as the arrow keys do.
        moveToPosition (shownPosition + direction);
    }
}

void PanelButton::focusGained (FocusChangeType cause)
{
    ring.focusGained (cause);
    juce::ImageButton::focusGained (cause);
}

void PanelButton::setShowsNoValue (bool shouldShowNoValue)
{
    if (noValue == shouldShowNoValue || !hasPositions())
        return;

    noValue = shouldShowNoValue;
    repaint();

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void PanelButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown)
{
    if (noValue)
    {
        // Dimmed as the panel behind it: there is nothing of the instrument's to show.
        if (noValuePicture.isValid())
        {
            g.setOpacity (0.6f);
            g.drawImageWithin (ButtonPictures::forScale (noValuePicture, ButtonPictures::scaleOf (g)), 0, 0,
                               getWidth(), getHeight(), juce::RectanglePlacement::centred, false);
            g.setOpacity (1.0f);
        }
    }
    else
    {
        juce::ImageButton::paintButton (g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    }

    if (! ring.isShown (*this))
        return;

    const auto bounds = getLocalBounds().toFloat();

    switch (kind)
    {
        case Kind::lever:
            // Around the lever's slot plate, which is 21 x 58 in the middle of the picture.
            FocusRing::drawBox (g, bounds.withSizeKeepingCentre (24.0f, 61.0f), 6.0f);
            break;

        case Kind::knob:
            // Between the knob's skirt (radius 26) and the printed scale (from 29).
            FocusRing::drawCircle (g, bounds.getCentre(), 27.5f);
            break;

        case Kind::pushButton:
        case Kind::webLink:
        default:
            // Around the button's bezel, which is 62 x 48 at 4, 3 in the picture.
            FocusRing::drawBox (g, { 2.0f, 1.0f, bounds.getWidth() - 4.0f, bounds.getHeight() - 3.0f }, 9.0f);
            break;
    }
}

std::unique_ptr<juce::AccessibilityHandler> PanelButton::createAccessibilityHandler()
{
    return std::make_unique<Accessibility> (*this);
}
