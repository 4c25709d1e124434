// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingChange.h"

SettingChange::SettingChange (std::vector<Value> v, Apply a) : values (std::move (v)), apply (std::move (a))
{
}

bool SettingChange::perform() { return write (true); }
bool SettingChange::undo()    { return write (false); }

bool SettingChange::write (bool after)
{
    // Goes through the values in the same order both ways and stops at the first refused one;
    // those before it stay written.
    for (auto& v : values)
        if (! apply (*v.setting, after ? v.after : v.before))
            return false;
    return true;
}
