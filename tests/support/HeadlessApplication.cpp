// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeadlessApplication.h"

namespace
{
// Never called: JUCE only asks whether a factory is set.
juce::JUCEApplicationBase* noFactory() { return nullptr; }
} // namespace

HeadlessApplication::HeadlessApplication (const juce::String& applicationName) : name (applicationName)
{
}

void HeadlessApplication::markStandalone()
{
    juce::JUCEApplicationBase::createInstance = &noFactory;
}

std::unique_ptr<HeadlessApplication> HeadlessApplication::install (const juce::String& applicationName)
{
    markStandalone();
    return std::make_unique<HeadlessApplication> (applicationName);
}
