// Test main for the programs that need no application object of their own: JUCE is
// initialised with a minimal application instance, so that windows opened under
// Xvfb get JUCE's forgiving X error handlers, and the main thread is the message
// thread.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class TestApplication final : public juce::JUCEApplicationBase
{
public:
    const juce::String getApplicationName() override { return "Zelphoran Connection tests"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String&) override {}
    void shutdown() override {}
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override {}
    void suspended() override {}
    void resumed() override {}
    void unhandledException (const std::exception*, const juce::String&, int) override {}
};

juce::JUCEApplicationBase* createTestApplication() { return new TestApplication(); }
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    juce::JUCEApplicationBase::createInstance = &createTestApplication;
    std::unique_ptr<juce::JUCEApplicationBase> app (createTestApplication());
    const juce::ScopedJuceInitialiser_GUI juce;

    return RUN_ALL_TESTS();
}
