// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#ifdef _WIN32
 #include <windows.h>
#endif

/** Sets or clears environment variables for as long as it lives, then puts back
    what was there before. */
class ScopedEnvironment final
{
public:
    ScopedEnvironment() = default;
    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

    ~ScopedEnvironment()
    {
        for (auto& [name, value] : saved)
            put (name, value ? value->c_str() : nullptr);
    }

    /** A value of nullptr clears the variable. */
    void set (const std::string& name, const char* value)
    {
        if (saved.find (name) == saved.end())
        {
            const char* old = std::getenv (name.c_str());
            saved[name] = old != nullptr ? std::optional<std::string> (old) : std::nullopt;
        }

        put (name, value);
    }

private:
    static void put (const std::string& name, const char* value)
    {
       #ifdef _WIN32
        // The process's own environment, which JUCE reads and child processes inherit;
        // an empty value removes the variable. Wide, for values such as "C:\Zoë".
        // The C library's copy first: it writes the system's copy too, in its code page.
        _putenv_s (name.c_str(), value != nullptr ? value : "");
        const juce::String wideName (name);
        SetEnvironmentVariableW (wideName.toWideCharPointer(),
                                 value != nullptr ? juce::String::fromUTF8 (value).toWideCharPointer() : nullptr);
       #else
        if (value != nullptr)
            ::setenv (name.c_str(), value, 1);
        else
            ::unsetenv (name.c_str());
       #endif
    }

    std::map<std::string, std::optional<std::string>> saved;
};
