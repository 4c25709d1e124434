// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: a named pipe of the user's session through JUCE's InterprocessConnection,
// whose thread waits on the pipe without waking (an overlapped wait with no time-out).
#include "InstanceChannel.h"

#include "InstanceLock.h"

namespace
{
constexpr int magic = 0x5a454c50; // "ZELP"
const juce::String prefix ("launched:");

/** The second launch's end of the pipe: it only sends. */
class Sender final : public juce::InterprocessConnection
{
public:
    Sender() : juce::InterprocessConnection (false, magic) {}
    ~Sender() override { disconnect(); }

    void connectionMade() override {}
    void connectionLost() override {}
    void messageReceived (const juce::MemoryBlock&) override {}
};
} // namespace

//==============================================================================
class InstanceChannel::Listener final : public juce::InterprocessConnection
{
public:
    explicit Listener (Handler h) : juce::InterprocessConnection (true, magic), handler (std::move (h))
    {
        listen();
    }

    ~Listener() override
    {
        closing = true;
        disconnect();
    }

    void connectionMade() override {}

    void connectionLost() override
    {
        // A pipe serves one launch at a time: open it again for the next one.
        if (! closing)
            juce::MessageManager::callAsync ([safe = juce::WeakReference<Listener> (this)]
            {
                if (safe != nullptr)
                    safe->listen();
            });
    }

    void messageReceived (const juce::MemoryBlock& message) override
    {
        const auto text = message.toString();
        if (text.startsWith (prefix))
            handler (text.substring (prefix.length()));
    }

private:
    void listen() { createPipe (pipePath(), -1, false); }

    Handler handler;
    bool closing = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
};

//==============================================================================
InstanceChannel::InstanceChannel (Handler handler)
    : listener (std::make_unique<Listener> (std::move (handler)))
{
}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::passToRunningInstance (const juce::String& commandLine)
{
    InstanceLock::allowRunningInstanceToComeForward();

    Sender connection;
    if (connection.connectToPipe (pipePath(), 2000))
    {
        // Never empty: the connection drops messages without bytes.
        const auto text = prefix + commandLine;
        juce::MemoryBlock message (text.toRawUTF8(), text.getNumBytesAsUTF8());
        const bool sent = connection.sendMessage (message);
        connection.disconnect();
        return sent;
    }
    return false;
}
