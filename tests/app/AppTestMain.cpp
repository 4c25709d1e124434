// Test main for the application tests: each test makes the real application object
// itself. JUCE is told that this is a standalone application (a factory is set,
// never called), so that its forgiving X error handlers are installed under Xvfb.

#include "app/zelphoranEditorApplication.h"

#include <gtest/gtest.h>

namespace
{
juce::JUCEApplicationBase* neverCalled() { return nullptr; }
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::JUCEApplicationBase::createInstance = &neverCalled;
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
