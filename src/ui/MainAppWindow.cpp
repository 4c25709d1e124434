// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainAppWindow.h"

#include "GUIEditorWindow.h"
#include "WindowEventPump.h"
#include "WindowIdentity.h"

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
    setResizable (false, false);

    mEditorWindow = std::make_unique<GUIEditorWindow>();

    // The window keeps ownership through mEditorWindow; the content takes the window's
    // content area rather than the window taking the content's size.
    setContentNonOwned (mEditorWindow.get(), false);

    // The window hands the keyboard focus to its content, where the Tab key can move
    // it on; a window that kept it would leave Tab with nowhere to go.
    setWantsKeyboardFocus (false);

    centreWithSize (793, 433);
    // Before the window is mapped: a window manager reads the class at that moment.
    WindowIdentity::apply (*this);
    setVisible (true);

    mModalWatcher = std::make_unique<ModalWatcher> (*this);
    mAwayWatcher = std::make_unique<AwayWatcher> (*this);
    mEventPump = std::make_unique<WindowEventPump>();
}

MainAppWindow::~MainAppWindow()
{
    mEventPump = nullptr;
    mAwayWatcher = nullptr;
    mModalWatcher = nullptr;
    clearContentComponent();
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
        mEditorWindow->sendActionMessage ("READ ");
}
