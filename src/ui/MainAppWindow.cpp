// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainAppWindow.h"

#include "GUIEditorWindow.h"
#include "HoverTooltips.h"
#include "ScaledPanel.h"
#include "WindowEventPump.h"
#include "WindowIdentity.h"
#include "platform/RememberedText.h"
#include "protocol/ActionCode.h"

#include <utility>

namespace
{
juce::String applicationName()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        return app->getApplicationName();

    return "Zelphoran Connection";
}
} // namespace

/**
    Paints the whole window again once the last modal window in front of it (a
    progress window or a message box) has gone. Without a compositor, X does not
    always ask the window to repaint what the other window covered, and its pixels
    would stay on the panel.

    A modal window takes the keyboard focus when it comes and gives it back when it
    goes, so it looks then, and never while nothing changes. A box that is closed
    while another program has the focus gives nothing back: the window is painted
    when it comes to the front again (MainAppWindow::activeWindowStatusChanged).
*/
class MainAppWindow::ModalWatcher final : private juce::FocusChangeListener,
                                          private juce::AsyncUpdater
{
public:
    explicit ModalWatcher (juce::Component& w) : window (w)
    {
        juce::Desktop::getInstance().addFocusChangeListener (this);
    }

    ~ModalWatcher() override
    {
        juce::Desktop::getInstance().removeFocusChangeListener (this);
        cancelPendingUpdate();
    }

    /** Looks again once the messages of the moment are handled. */
    void look() { triggerAsyncUpdate(); }

private:
    // The focus moves while the modal window is still on its way in or out: look once
    // that is over.
    void globalFocusChanged (juce::Component*) override { triggerAsyncUpdate(); }

    void handleAsyncUpdate() override
    {
        const bool modalNow = juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
        if (wasModal && ! modalNow)
            window.repaint();
        wasModal = modalNow;
    }

    juce::Component& window;
    bool wasModal = false;
};

/**
    Tells whether the window, no longer active, was left for another program: no
    window of this program is active and no box is open.
*/
class MainAppWindow::AwayWatcher final : private juce::Timer
{
public:
    explicit AwayWatcher (MainAppWindow& w) : window (w) {}

    void left()
    {
        away = false;
        startTimer (awaySettleMs);
    }

    /** Back in front: true when the window had been left for another program. */
    bool back()
    {
        stopTimer();
        return std::exchange (away, false);
    }

private:
    void timerCallback() override
    {
        stopTimer();
        away = juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0
               && ! (window.programInFront && window.programInFront());
    }

    MainAppWindow& window;
    bool away = false;
};

MainAppWindow::MainAppWindow()
    : juce::DocumentWindow (applicationName(), juce::Colours::lightgrey, juce::DocumentWindow::allButtons, true)
{
    setUsingNativeTitleBar (true);

    // Larger, to any shape the person drags the frame to: the panel is scaled to fit it
    // at its own aspect ratio and centred. (JUCE's fixed aspect ratio would apply to the
    // whole frame of a native window on Windows, title bar included, and leave the panel
    // smaller than its own size.) Before the panel is made: each of these two calls
    // makes the desktop's window anew, and the one that stays should be there while the
    // panel's pictures load, for whoever looks for the window meanwhile.
    setResizable (true, false);
    setResizeLimits (panelWidth, panelHeight, panelWidth * largestScale, panelHeight * largestScale);

    mEditorWindow = std::make_unique<GUIEditorWindow>();
    mScaledPanel = std::make_unique<ScaledPanel> (*mEditorWindow, panelWidth, panelHeight);

    // The window keeps ownership through its members; the content takes the window's
    // content area rather than the window taking the content's size, and scales the panel.
    setContentNonOwned (mScaledPanel.get(), false);

    // The window hands the keyboard focus to its content, where the Tab key can move
    // it on; a window that kept it would leave Tab with nowhere to go.
    setWantsKeyboardFocus (false);

    centreWithSize (panelWidth, panelHeight);
    // Before the window is mapped: a window manager reads the class at that moment.
    WindowIdentity::apply (*this);
    setVisible (true);

    mModalWatcher = std::make_unique<ModalWatcher> (*this);
    mAwayWatcher = std::make_unique<AwayWatcher> (*this);
    mEventPump = std::make_unique<WindowEventPump>();
    mTooltips = std::make_unique<HoverTooltips> (tooltipDelayMs);
    mTooltips->watch (*this);
}

namespace
{
const char* const rememberedSize = "window-size";

/** The window's size as it is remembered: "width height", and " maximised" if it was. */
juce::String sizeText (const juce::Rectangle<int>& bounds, bool maximised)
{
    return juce::String (bounds.getWidth()) + " " + juce::String (bounds.getHeight()) +
           (maximised ? " maximised" : "");
}
} // namespace

void MainAppWindow::showTooltipsOf (juce::Component& window)
{
    if (mTooltips != nullptr)
        mTooltips->watch (window);
}

juce::TooltipWindow* MainAppWindow::getTooltipWindow() const noexcept
{
    return mTooltips != nullptr ? mTooltips->current() : nullptr;
}

void MainAppWindow::keepSizeBetweenRuns()
{
    mKeepsSize = true;
    const auto remembered = juce::StringArray::fromTokens (RememberedText::read (rememberedSize), " ", "");
    mSizeAtStart = sizeText (getBounds(), false);

    const int width = remembered[0].getIntValue(), height = remembered[1].getIntValue();
    if (width < panelWidth || height < panelHeight)
        return;

    // No larger than the screen it opens on, and centred there as at first.
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getBounds());
    const auto area = display != nullptr ? display->userArea : juce::Rectangle<int> (width, height);
    centreWithSize (juce::jlimit (panelWidth, juce::jmax (panelWidth, area.getWidth()), width),
                    juce::jlimit (panelHeight, juce::jmax (panelHeight, area.getHeight()), height));
    mSizeAtStart = sizeText (getBounds(), false);

    if (remembered[2] == "maximised")
    {
        setFullScreen (true);
        mSizeAtStart = sizeText (getBounds(), true);
    }
}

void MainAppWindow::showEditedPort (const juce::String& portName)
{
    setName (portName.isEmpty() ? applicationName() : applicationName() + ": " + portName);
}

MainAppWindow::~MainAppWindow()
{
    if (mKeepsSize && !isMinimised())
    {
        // The size the person gave it: the one before a maximise, and whether it was.
        const auto maximised = isFullScreen();
        const auto size =
            sizeText (maximised ? getPeer() != nullptr ? getPeer()->getNonFullScreenBounds() : getBounds()
                                : getBounds(),
                      maximised);
        if (size != mSizeAtStart)
            RememberedText::write (rememberedSize, size);
    }

    mTooltips = nullptr;
    mEventPump = nullptr;
    mAwayWatcher = nullptr;
    mModalWatcher = nullptr;
    clearContentComponent();
    mScaledPanel = nullptr;
    mEditorWindow = nullptr;
}

void MainAppWindow::setName (const juce::String& newName)
{
    juce::DocumentWindow::setName (newName);
    WindowIdentity::apply (*this);
}

void MainAppWindow::closeButtonPressed()
{
    if (mayClose && ! mayClose())
        return;
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

void MainAppWindow::registerListener (juce::ActionListener* listener)
{
    mEditorWindow->registerListener (listener);
    mEditorWindow->addActionListener (listener);
}

void MainAppWindow::SetFirmwareVersion (unsigned char a, unsigned char b, unsigned char c, unsigned char d)
{
    mEditorWindow->SetFirmwareVersion (a, b, c, d);
}

void MainAppWindow::setAftertouchCurbNum (int value)  { mEditorWindow->setAftertouchCurbNum (value); }
void MainAppWindow::setVelocityCurbNum (int value)    { mEditorWindow->setVelocityCurbNum (value); }
void MainAppWindow::setLegatoState (int value)        { mEditorWindow->setLegatoState (value); }
void MainAppWindow::setKeyboardMode (int value)       { mEditorWindow->setKeyboardMode (value); }
void MainAppWindow::setArpHold (bool state)           { mEditorWindow->setArpHold (state); }
void MainAppWindow::setLFORetrig (bool state)         { mEditorWindow->setLFORetrig (state); }
void MainAppWindow::setAudioGateThreshold (int value) { mEditorWindow->setAudioGateThreshold (value); }
void MainAppWindow::setChannelOut (int value)         { mEditorWindow->setChannelOut (value); }
void MainAppWindow::setChannelIn (int value)          { mEditorWindow->setChannelIn (value); }
void MainAppWindow::setFileFirmware (const juce::String& text) { mEditorWindow->setFileFirmware (text); }
void MainAppWindow::setConnectedState (bool connected) { mEditorWindow->setConnectedState (connected); }
void MainAppWindow::setWaitingInLoader (bool waiting) { mEditorWindow->setWaitingInLoader (waiting); }
void MainAppWindow::showSetting (const SettingInfo& setting, int value) { mEditorWindow->showSetting (setting, value); }
void MainAppWindow::setHoldsInstrumentValues (bool holds)
{
    mEditorWindow->setHoldsInstrumentValues (holds);
}

void MainAppWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    if (mModalWatcher != nullptr)
        mModalWatcher->look();
    activationChanged (isActiveWindow());
}

void MainAppWindow::activationChanged (bool active)
{
    if (mAwayWatcher == nullptr)
        return;

    if (! active)
        mAwayWatcher->left();
    else if (mAwayWatcher->back())
        mEditorWindow->sendActionMessage (ActionCode::readAgain);
}
