// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiMonitorWindow.h"

#include "WindowIdentity.h"
#include "platform/ChooserFolder.h"
#include "platform/DesktopServices.h"
#include "platform/WholeFile.h"

#include <array>

namespace
{
// The columns, left to right: time, direction, port; the message takes the rest.
constexpr int timeWidth = 96;
constexpr int directionWidth = 40;
constexpr int portWidth = 170;
constexpr int margin = 6;
constexpr int rowHeight = 18;
constexpr int barHeight = 36;
constexpr int headerHeight = 20;

const juce::Colour background (0xff161616);
const juce::Colour text (0xffe8e4dc);
const juce::Colour dimText (0xff9a958c);
const juce::Colour outgoing (0xffe0b060);   // what the computer sends, amber as the panel's lamp text
const juce::Colour selection (0xff3a4a5c);

juce::Font listFont()
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), 13.0f, juce::Font::plain);
}

/** The x of each column's left edge: time, direction, port, message. */
std::array<int, 4> columnsX()
{
    // With the widths above, the edges come to 6, 102, 142 and 312. The header and the rows both
    // draw from these values, so a width changed here moves captions and cells together.
    return { margin, margin + timeWidth, margin + timeWidth + directionWidth,
             margin + timeWidth + directionWidth + portWidth };
}
} // namespace

//==============================================================================
class MidiMonitorPanel::Header final : public juce::Component
{
public:
    // The captions stay out of what a screen reader is offered; a row is announced as its whole
    // line by getNameForRow().
    Header() { setAccessible (false); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (background.brighter (0.08f));
        g.setColour (dimText);
        g.setFont (juce::Font (13.0f, juce::Font::bold));
        const auto x = columnsX();
        const char* names[] = { "Time", "Dir", "Port", "Message" };
        for (size_t i = 0; i < x.size(); ++i)
            g.drawText (names[i], x[i], 0, getWidth() - x[i], getHeight(), juce::Justification::centredLeft, true);
    }
};

//==============================================================================
MidiMonitorPanel::MidiMonitorPanel (MidiTraffic::Queue& q) : queue (q), log (q.getMaxEvents())
{
    header = std::make_unique<Header>();
    addAndMakeVisible (*header);

    const struct
    {
        juce::TextButton& button;
        std::function<void()> onClick;
    } buttons[] = {
        {pauseButton, [this] { setPaused (!paused); }},
        {clearButton, [this] { clear(); }},
        {copyButton, [this] { copySelection(); }},
        {saveButton, [this] { save(); }},
    };
    for (auto& b : buttons)
    {
        b.button.onClick = b.onClick;
        addAndMakeVisible (b.button);
    }
    // Nothing is selected yet; from here on selectedRowsChanged() decides whether Copy can be
    // pressed.
    copyButton.setEnabled (false);

    status.setColour (juce::Label::textColourId, dimText);
    status.setJustificationType (juce::Justification::centredRight);
    status.setFont (juce::Font (13.0f));
    addAndMakeVisible (status);

    list.setMultipleSelectionEnabled (true);
    list.setRowHeight (rowHeight);
    list.setColour (juce::ListBox::backgroundColourId, background);
    list.setColour (juce::ListBox::outlineColourId, background.brighter (0.2f));
    list.setOutlineThickness (1);
    list.setTitle ("MIDI messages");
    list.setDescription ("Every message in and out of the MIDI ports, the newest last");
    addAndMakeVisible (list);

    showStatus();
    // setSize() calls resized() at once, which lays out the header through its pointer, so the
    // header has to exist by now. The window later takes this size as its own.
    setSize (780, 420);
}

MidiMonitorPanel::~MidiMonitorPanel()
{
    // No more wakes from the MIDI threads before the panel goes.
    follow (false);
    // The wake comes off the queue before the pending update is cancelled. The other way round, a
    // message arriving between the two steps could post a fresh update to a panel that is going
    // away.
    cancelPendingUpdate();
}

void MidiMonitorPanel::follow (bool on)
{
    // The wake may run on a MIDI thread, so it does nothing but post an update; several posts
    // before the message thread gets there merge into one. It is set before the first take, so
    // that an event arriving in between still causes a wake.
    queue.setWake (on ? std::function<void()> ([this] { triggerAsyncUpdate(); }) : nullptr);
    if (on)
        takeQueued();
    else
        stopTimer();
}

void MidiMonitorPanel::setPaused (bool shouldPause)
{
    // The flag has to change before takeQueued() is called, since that returns at once while it is
    // set. Pausing leaves the wake in place and the events in the queue.
    paused = shouldPause;
    pauseButton.setButtonText (paused ? "Resume" : "Pause");
    if (! paused)
        takeQueued();
    // Needed even after a take: takeQueued() returns before updating the status when nothing was
    // queued, and ", paused" would stay on show.
    showStatus();
}

void MidiMonitorPanel::clear()
{
    size_t lost = 0;
    // What is still waiting is taken and thrown away together with its lost count; otherwise lines
    // from before the clear would turn up at the next take. This holds while paused too.
    queue.take (lost);
    log.clear();
    list.deselectAllRows();
    list.updateContent();
    list.repaint();
    showStatus();
}

juce::String MidiMonitorPanel::selectedText() const
{
    juce::StringArray lines;
    // The set is kept in row order, so the lines come out as listed and not in the order they were
    // clicked. They are joined without a newline after the last, unlike in allText().
    const auto rows = list.getSelectedRows();
    for (int r = 0; r < rows.size(); ++r)
        if (const auto row = (size_t) rows[r]; row < log.size())
            lines.add (MidiMonitorLog::lineText (log[row]));
    return lines.joinIntoString ("\n");
}

void MidiMonitorPanel::copySelection() const
{
    juce::SystemClipboard::copyTextToClipboard (selectedText());
}

juce::String MidiMonitorPanel::allText() const
{
    juce::String all;
    // Reserves about 80 bytes a line up front, so that a long log is not copied again and again as
    // the text grows. Longer lines are still fine: the string then grows as usual.
    all.preallocateBytes (log.size() * 80);
    for (size_t i = 0; i < log.size(); ++i)
        all << MidiMonitorLog::lineText (log[i]) << "\n";
    return all;
}

bool MidiMonitorPanel::save()
{
    const auto suggested =
        ChooserFolder::startFolder (chooserKind)
            .getChildFile ("zelphoran-midi-" + juce::Time::getCurrentTime().formatted ("%Y-%m-%d_%H-%M-%S") +
                           ".txt");
    const auto file = DesktopServices::current().chooseFileToSave ("Save the MIDI monitor's lines", suggested, "*.txt");
    // An empty file means that none was chosen. That counts as success, so false is left for a
    // write that failed and was reported.
    if (file == juce::File())
        return true;

    // The folder is remembered before the write, so it is kept even when the write fails.
    ChooserFolder::remember (chooserKind, file);
    const auto written = WholeFile::write (file, allText());
    if (written.wasOk())
        return true;

    // The system's reason may already end in a full stop or a space; these are trimmed so that the
    // sentence ends in exactly one.
    DesktopServices::current().showMessageBox (MessageIcon::warning, MidiMonitorWindow::title,
                                               "Unable to write " + file.getFullPathName() + ": " +
                                                   written.getErrorMessage().trimCharactersAtEnd (". ") +
                                                   ".");
    return false;
}

void MidiMonitorPanel::takeQueued()
{
    if (paused)
        return;

    size_t lost = 0;
    auto events = queue.take (lost);
    // Noted even when the queue turns out empty, as handleAsyncUpdate() measures its interval from
    // the last look and not from the last line added.
    lastTake = juce::Time::getMillisecondCounter();
    if (events.empty() && lost == 0)
        return;

    // Following the newest unless the person scrolled back to read.
    auto& bar = list.getVerticalScrollBar();
    // This has to be read before updateContent(), because new rows push the maximum down. With 100
    // rows of 18 pixels in a view of 360, a start of 1440 counts as the end (1800 against 1799),
    // while one row higher, 1422, does not.
    const bool atEnd = bar.getCurrentRangeStart() + bar.getCurrentRangeSize() >= bar.getMaximumRangeLimit() - 1.0;
    const auto droppedBefore = log.dropped();
    // What each line counted before: a take that only counted on draws those lines alone.
    const auto sizeBefore = log.size();
    std::vector<int> countedBefore (sizeBefore);
    for (size_t i = 0; i < sizeBefore; ++i)
        countedBefore[i] = log[i].sensing;

    // The lost count goes in ahead of the events taken with it and carries the first one's time,
    // or the present time when no event was left to take.
    log.addLost (lost, events.empty() ? juce::Time::currentTimeMillis() : events.front().time);
    for (auto& e : events)
        log.add (e);

    // Lines gone from the front move every row up: the selection and the view go with them.
    const auto gone = (int) (log.dropped() - droppedBefore);
    if (gone > 0)
    {
        juce::SparseSet<int> moved;
        const auto selected = list.getSelectedRows();
        for (int i = 0; i < selected.getNumRanges(); ++i)
        {
            // The end of a range is exclusive. With 6 lines gone, selected rows 5 to 7 are the
            // range 5..8, which moves to -1..2 and is cut to 0..2, leaving rows 0 and 1. With 8
            // gone the end reaches 0 and the range is left out.
            const auto range = selected.getRange (i) - gone;
            if (range.getEnd() > 0)
                moved.addRange (range.withStart (juce::jmax (0, range.getStart())));
        }
        list.setSelectedRows (moved, juce::dontSendNotification);
    }

    // The list has to learn the new row count first, or the scrolling below would work with the
    // old height.
    list.updateContent();
    // Someone reading further up keeps the same lines in view: 3 lines gone move the view up by 54
    // pixels, stopping at the top.
    if (atEnd)
        list.scrollToEnsureRowIsOnscreen ((int) log.size() - 1);
    else if (gone > 0)
        if (auto* view = list.getViewport())
            view->setViewPosition (0, juce::jmax (0, view->getViewPositionY() - gone * rowHeight));
    // The size alone would not do: a full log keeps its size while each new line pushes out an old
    // one, and the same index would then stand for another line than in countedBefore.
    if (gone == 0 && log.size() == sizeBefore)
    {
        for (size_t i = 0; i < sizeBefore; ++i)
            if (log[i].sensing != countedBefore[i])
                list.repaintRow ((int) i);
    }
    else
        list.repaint();
    showStatus();
}

void MidiMonitorPanel::handleAsyncUpdate()
{
    // At most takeIntervalMs apart: a busy wire (an update sends hundreds of packets a
    // second) is taken in handfuls, not one repaint a message.
    const int interval = queue.onlyActiveSensingQueued() ? sensingTakeIntervalMs : takeIntervalMs;
    // Unsigned subtraction gives the right distance even when the millisecond counter has wrapped
    // round to zero since the last take.
    const auto since = juce::Time::getMillisecondCounter() - lastTake;
    // A wake 30 ms after a take sets the timer to 70 ms. Another at 60 ms shortens it to 40, which
    // is the same moment, so a steady stream cannot keep putting the take off. A timer of 1950 ms
    // set for Active Sensing is likewise cut short once another message is queued.
    if (since < (juce::uint32) interval)
    {
        // Another message after a run of Active Sensing: taken sooner than the run alone.
        if (! isTimerRunning() || getTimerInterval() > interval - (int) since)
            startTimer (interval - (int) since);
        return;
    }
    takeQueued();
}

void MidiMonitorPanel::timerCallback()
{
    // JUCE timers repeat; stopping here makes this a single shot, and the next wake sets it again
    // if needed.
    stopTimer();
    takeQueued();
}

void MidiMonitorPanel::showStatus()
{
    // Reads for example "1 line", or "500 lines (the last 500 kept), paused" for a log limited to
    // 500 that has already dropped some.
    juce::String s = juce::String ((juce::int64) log.size()) + (log.size() == 1 ? " line" : " lines");
    if (log.dropped() > 0)
        s << " (the last " << (juce::int64) log.getMaxLines() << " kept)";
    if (paused)
        s << ", paused";
    status.setText (s, juce::dontSendNotification);
}

void MidiMonitorPanel::resized()
{
    auto area = getLocalBounds();
    auto bar = area.removeFromTop (barHeight).reduced (margin, 5);
    // Each button takes 84 pixels and a gap of 6, so the four use 360. At a width of 780 the bar
    // is 768 wide inside its margins and the status gets the remaining 408; at 520 it gets 148.
    for (auto* b : { &pauseButton, &clearButton, &copyButton, &saveButton })
    {
        b->setBounds (bar.removeFromLeft (84));
        bar.removeFromLeft (6);
    }
    status.setBounds (bar);

    area.reduce (margin, 0);
    area.removeFromBottom (margin);
    header->setBounds (area.removeFromTop (headerHeight));
    list.setBounds (area);
}

void MidiMonitorPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

bool MidiMonitorPanel::keyPressed (const juce::KeyPress& key)
{
    const auto command = juce::ModifierKeys::commandModifier;
    if (key == juce::KeyPress ('c', command, 0))
    {
        copySelection();
        return true;
    }
    if (key == juce::KeyPress ('s', command, 0))
    {
        // The result can be ignored, as save() shows its own message when the write fails.
        save();
        return true;
    }
    if (key == juce::KeyPress (juce::KeyPress::escapeKey) || key == juce::KeyPress ('w', command, 0))
    {
        // Goes through the window's own close handler, so that the keys hide it and stop the
        // following just as the close button does.
        if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
            window->closeButtonPressed();
        return true;
    }
    return false;
}

int MidiMonitorPanel::getNumRows()
{
    return (int) log.size();
}

void MidiMonitorPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // JUCE may ask for rows past the last one to fill the view, so the index is checked before the
    // log is read.
    if (row < 0 || (size_t) row >= log.size())
        return;

    const auto& line = log[(size_t) row];
    if (selected)
        g.fillAll (selection);

    const bool out = line.direction == MidiTraffic::Direction::out;
    const auto x = columnsX();
    g.setFont (listFont());

    g.setColour (dimText);
    g.drawText (MidiMonitorLog::timeText (line.time), x[0], 0, x[1] - x[0], height, juce::Justification::centredLeft, true);
    // A line with a note has no direction, port or message to show; the note runs from the
    // direction column to the right edge.
    if (line.note.isNotEmpty())
    {
        g.drawText (line.note, x[1], 0, width - x[1], height, juce::Justification::centredLeft, true);
        return;
    }

    g.setColour (out ? outgoing : text);
    g.drawText (MidiMonitorLog::directionText (line.direction), x[1], 0, x[2] - x[1], height, juce::Justification::centredLeft, true);
    g.setColour (dimText);
    // Ends a margin short of the message column, 164 of the 170 pixels, so that a long port name
    // does not touch the message.
    g.drawText (line.port, x[2], 0, x[3] - x[2] - margin, height, juce::Justification::centredLeft, true);
    g.setColour (line.sensing > 0 ? dimText : (out ? outgoing : text));
    g.drawText (MidiMonitorLog::messageText (line), x[3], 0, width - x[3], height, juce::Justification::centredLeft, true);
}

juce::String MidiMonitorPanel::getNameForRow (int row)
{
    if (row < 0 || (size_t) row >= log.size())
        return {};
    return MidiMonitorLog::lineText (log[(size_t) row]);
}

void MidiMonitorPanel::selectedRowsChanged (int)
{
    copyButton.setEnabled (list.getNumSelectedRows() > 0);
}

//==============================================================================
MidiMonitorWindow::MidiMonitorWindow (MidiTraffic::Queue& queue)
    : juce::DocumentWindow (title, juce::Colours::black, juce::DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    panel = new MidiMonitorPanel (queue);
    // The window owns the panel from here on; the pointer is only kept for calls. Passing true
    // sizes the window to the panel, which is the size centred below.
    setContentOwned (panel, true);
    setResizable (true, false);
    setResizeLimits (minimumWidth, minimumHeight, 10000, 10000);
    centreWithSize (getWidth(), getHeight());
    WindowIdentity::apply (*this);
}

MidiMonitorWindow::~MidiMonitorWindow()
{
    // The panel still exists at this point, since the base class deletes the content only after
    // this body has run.
    panel->follow (false);
}

juce::Rectangle<int> MidiMonitorWindow::placeBeside (juce::Rectangle<int> main, juce::Rectangle<int> screen,
                                                     juce::Point<int> wanted, juce::Point<int> smallest,
                                                     int gap)
{
    // The room on each side of the main window, right and left first (beside it), then
    // below and above, each as wide or as tall as the main window's side allows.
    const juce::Rectangle<int> sides[] = {
        juce::Rectangle<int>::leftTopRightBottom (main.getRight() + gap, screen.getY(), screen.getRight(),
                                                  screen.getBottom()),
        juce::Rectangle<int>::leftTopRightBottom (screen.getX(), screen.getY(), main.getX() - gap,
                                                  screen.getBottom()),
        juce::Rectangle<int>::leftTopRightBottom (screen.getX(), main.getBottom() + gap, screen.getRight(),
                                                  screen.getBottom()),
        juce::Rectangle<int>::leftTopRightBottom (screen.getX(), screen.getY(), screen.getRight(),
                                                  main.getY() - gap),
    };

    // A side where the window fits whole wins; else the largest that takes it at its
    // smallest, the window shrunk to it.
    const juce::Rectangle<int>* best = nullptr;
    // A side with no room has a zero or negative width or height and fails both tests. With equal
    // areas the earlier side stays, and a later side that fits whole still replaces a shrunken
    // choice.
    for (auto& side : sides)
    {
        if (side.getWidth() >= wanted.x && side.getHeight() >= wanted.y)
        {
            best = &side;
            break;
        }
        if (side.getWidth() >= smallest.x && side.getHeight() >= smallest.y &&
            (best == nullptr || side.getWidth() * side.getHeight() > best->getWidth() * best->getHeight()))
            best = &side;
    }

    if (best == nullptr) // no room beside it: over it, a little down and right
        return main.withSize (wanted.x, wanted.y).translated (40, 40).constrainedWithin (screen);

    // With the main window at 100, 100 sized 1000 by 700, a gap of 8 and a screen of 1920 by 1040,
    // the right side is 812 wide: a window of 790 keeps its width, one of 900 is cut to 812.
    const auto size =
        juce::Point<int> (juce::jmin (wanted.x, best->getWidth()), juce::jmin (wanted.y, best->getHeight()));
    auto area = juce::Rectangle<int> (size.x, size.y);
    const bool besideIt = best == &sides[0] || best == &sides[1];
    // Beside it: level with its top (as far as the screen lets it); below or above: from its left.
    area =
        besideIt
            ? area.withPosition (best == &sides[0] ? best->getX() : best->getRight() - size.x, main.getY())
            : area.withPosition (main.getX(), best == &sides[2] ? best->getY() : best->getBottom() - size.y);
    // Slides the window along its side when it would run off the screen: a height of 450 from a
    // top of 700 on a screen ending at 1040 moves up to 590. The side already leaves out the main
    // window and the gap, so this cannot make them overlap.
    return area.constrainedWithin (*best);
}

void MidiMonitorWindow::open (const juce::Component* beside)
{
    // Placed once only, so a later open() leaves the window where the user moved it. A call
    // without a component does not use up that one placement.
    if (! placed && beside != nullptr)
    {
        placed = true;
        // The main window with its frame, so that the monitor's frame stands clear of it;
        // the monitor's own frame, not yet drawn the first time, is taken as the same.
        auto main = beside->getScreenBounds();
        auto border = juce::BorderSize<int>();
        if (auto* peer = beside->getPeer())
            if (const auto frame = peer->getFrameSizeIfPresent())
                border = *frame;
        main = border.addedTo (main);
        bool ownFrameKnown = false;
        if (auto* peer = getPeer())
            if (const auto frame = peer->getFrameSizeIfPresent())
            {
                border = *frame;
                ownFrameKnown = true;
            }
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (main);
        // Without a known display, 2000 pixels around the main window stand in for the screen.
        const auto screen = display != nullptr ? display->userArea : main.expanded (2000);

        // The monitor's frame counts as its own: its content gets what is left.
        const juce::Point<int> frame{border.getLeftAndRight(), border.getTopAndBottom()};
        // Wanted and smallest sizes grow by the frame because placeBeside() works on outer sizes:
        // a frame adding 10 across and 40 down turns 780 by 420 into 790 by 460.
        const auto framed =
            placeBeside (main, screen, juce::Point<int> (getWidth(), getHeight()) + frame,
                         juce::Point<int> (minimumWidth, minimumHeight) + frame, gapToMainWindow);
        // A window not yet shown is placed by its frame's corner (X11's window managers
        // take a new window's position as its frame's); a framed one by its content's.
        const auto content = border.subtractedFrom (framed);
        setBounds (ownFrameKnown ? content : content.withPosition (framed.getPosition()));
    }

    // Following starts before the window is shown, so that what was queued while it was hidden is
    // already listed when it appears, unless the panel is paused.
    panel->follow (true);
    setVisible (true);
    WindowIdentity::apply (*this);
    toFront (true);
}

void MidiMonitorWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    if (onActivationChanged)
        onActivationChanged (isActiveWindow());
}

void MidiMonitorWindow::closeButtonPressed()
{
    // The window is hidden, not deleted: the log, the selection and the position remain, and new
    // events wait in the queue until open() follows it again.
    panel->follow (false);
    setVisible (false);
}
