// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WinMMApi.h"

#include <map>
#include <memory>

/**
    Where WinMM's reports find the port they are for. A port registers what its reports
    read under a number of its own, which it hands to the service as the report's
    instance; a report looks the number up under this list's lock, takes the reader,
    and reads under the reader's own locks alone. A number is never used twice, so a
    report that the service delivers after the port has gone finds nothing and is
    dropped, even when a new port now stands at the same address.
*/
template <typename Reader>
class WinMMReports final
{
public:
    /** Registers a reader; its number goes to the service as the report's instance. */
    static juce::pointer_sized_uint add (std::shared_ptr<Reader> reader)
    {
        auto& list = get();
        const juce::ScopedLock sl (list.lock);
        const auto number = list.next++;
        list.readers[number] = std::move (reader);
        return number;
    }

    static void remove (juce::pointer_sized_uint number)
    {
        auto& list = get();
        const juce::ScopedLock sl (list.lock);
        list.readers.erase (number);
    }

    /** The service's callback: hands the report to its reader's report(). */
    static void JUCE_CALLTYPE deliver (WinMM::Handle, juce::uint32 report, juce::pointer_sized_uint number,
                                       juce::pointer_sized_uint first, juce::pointer_sized_uint)
    {
        std::shared_ptr<Reader> reader;
        {
            auto& list = get();
            const juce::ScopedLock sl (list.lock);
            const auto found = list.readers.find (number);
            if (found == list.readers.end())
                return;
            reader = found->second;
        }
        reader->report (report, first);
    }

private:
    struct List
    {
        juce::CriticalSection lock;
        std::map<juce::pointer_sized_uint, std::shared_ptr<Reader>> readers;
        juce::pointer_sized_uint next = 1;
    };

    static List& get()
    {
        // Never destroyed: the service may still report while the program ends.
        static auto* list = new List();
        return *list;
    }
};
