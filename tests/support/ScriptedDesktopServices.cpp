// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedDesktopServices.h"

#include "platform/QuitRequest.h"

#include <utility>

// Stands in for the desktop: it makes itself the current DesktopServices, records the boxes,
// choosers and launched pages it is asked for, and answers from values the test sets beforehand. A
// box is recorded first and then handed to onBox, so a test can act as the user before the call
// returns. A pending quit request overrides the scripted answers: questions give false, choosers
// an empty file and lists -1.
ScriptedDesktopServices::ScriptedDesktopServices()
{
    DesktopServices::setCurrent (this);
}

ScriptedDesktopServices::~ScriptedDesktopServices()
{
    // If another desktop was installed since, it stays the current one.
    if (&DesktopServices::current() == this)
        DesktopServices::setCurrent (nullptr);
}

void ScriptedDesktopServices::answerNext (std::initializer_list<bool> answers)
{
    scriptedAnswers.insert (scriptedAnswers.end(), answers.begin(), answers.end());
}

juce::StringArray ScriptedDesktopServices::titles() const
{
    juce::StringArray result;
    for (auto& box : boxes)
        result.add (box.title);
    return result;
}

void ScriptedDesktopServices::showMessageBox (MessageIcon icon,
                                              const juce::String& title,
                                              const juce::String& message)
{
    boxes.push_back ({ icon, title, message, false, true });
    if (onBox)
        onBox (boxes.back());
}

bool ScriptedDesktopServices::showOkCancelBox (MessageIcon icon,
                                               const juce::String& title,
                                               const juce::String& message)
{
    // One scripted answer is used up per box: after answerNext ({ false, true }) the first box
    // gives false, the second true and a third defaultAnswer.
    bool answer = defaultAnswer;
    if (! scriptedAnswers.empty())
    {
        answer = scriptedAnswers.front();
        scriptedAnswers.pop_front();
    }

    // The exchange empties pendingButtons, so a later plain OK / Cancel box does not inherit these
    // texts.
    boxes.push_back ({ icon, title, message, true, answer, std::exchange (pendingButtons, {}) });
    // onBox may record further boxes, so the last element need not be this one afterwards; the
    // index still finds it.
    const auto index = boxes.size() - 1;
    if (onBox)
        onBox (boxes.back());

    // Quitting while the box was open dismisses it, as Cancel does.
    if (QuitRequest::isPending())
        boxes[index].answer = false;

    return boxes[index].answer;
}

bool ScriptedDesktopServices::askWithButtons (MessageIcon icon, const juce::String& title, const juce::String& message,
                                              const juce::String& yesButton, const juce::String& noButton)
{
    // Left here for showOkCancelBox(), which moves them into the box it records.
    pendingButtons = { yesButton, noButton };
    return showOkCancelBox (icon, title, message);
}

bool ScriptedDesktopServices::launchInDefaultBrowser (const juce::URL& url)
{
    launchedUrls.add (url.toString (true));
    return browserOpens;
}

void ScriptedDesktopServices::showCopyableText (MessageIcon icon, const juce::String& title,
                                                const juce::String& message, const juce::String& text)
{
    boxes.push_back ({icon, title, message, false, true, {}, text});
    if (onBox)
        onBox (boxes.back());
}

juce::File ScriptedDesktopServices::chooseFileToOpen (const juce::String& title, const juce::File& startFolder,
                                                      const juce::String&)
{
    fileChoosers.add (title);
    startFolders.add (startFolder);
    return QuitRequest::isPending() ? juce::File() : fileToChoose;
}

juce::File ScriptedDesktopServices::chooseFileToSave (const juce::String& title, const juce::File& suggested,
                                                      const juce::String&)
{
    saveChoosers.add (title);
    suggestedFiles.add (suggested);
    return QuitRequest::isPending() ? juce::File() : fileToSave;
}

int ScriptedDesktopServices::chooseFromList (const juce::String& title, const juce::String& message,
                                             const juce::StringArray& items)
{
    lists.push_back (items);
    // A negative listAnswer is recorded as a cancelled box.
    boxes.push_back ({ MessageIcon::info, title, message, true, listAnswer >= 0 });
    if (onBox)
        onBox (boxes.back());
    return QuitRequest::isPending() ? -1 : listAnswer;
}
