// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/SettingTable.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

/**
    One step of the editor's undo history: one or more settings changed together (a
    click changes one, a loaded settings file up to one per setting), with the values before
    and after. Doing or undoing the step writes the values through the apply
    function, which sends each to the instrument and shows it on the panel; the
    step fails, and the history keeps it undone, when a value could not be sent.
*/
class SettingChange final : public juce::UndoableAction
{
public:
    struct Value
    {
        const SettingInfo* setting;
        unsigned char before, after;
    };

    /** Sends one value and shows it; false when it could not be sent. */
    using Apply = std::function<bool (const SettingInfo&, unsigned char)>;

    SettingChange (std::vector<Value> values, Apply apply);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return (int) values.size(); }

private:
    bool write (bool after);

    std::vector<Value> values;
    Apply apply;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingChange)
};
