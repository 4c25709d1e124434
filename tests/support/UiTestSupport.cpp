// SPDX-License-Identifier: GPL-3.0-or-later
#include "UiTestSupport.h"

#include "ZelphoranArt.h"

namespace
{
// The leading control character keeps this apart from ordinary action messages; a component that
// broadcast exactly this text would have it taken for the marker and not collected.
const char* const markerText = "\x01ui-test-marker";
constexpr int timeoutMs = 5000;
} // namespace

UiActionCollector::UiActionCollector()
{
    marker.addActionListener (this);
}

UiActionCollector::~UiActionCollector()
{
    marker.removeActionListener (this);
}

void UiActionCollector::actionListenerCallback (const juce::String& message)
{
    if (message == markerText)
        markerSeen = true;
    else
        messages.add (message);
}

bool UiActionCollector::waitFor (int count)
{
    // Counts what has gathered since the last drain(), which empties the list.
    return UiTest::pumpUntil ([this, count] { return messages.size() >= count; });
}

juce::StringArray UiActionCollector::drain()
{
    // Cleared before sending, or a second drain() would stop at once on the first one's marker.
    markerSeen = false;
    marker.sendActionMessage (markerText);
    // The result is ignored: after a time-out, drain() returns whatever has arrived so far.
    UiTest::pumpUntil ([this] { return markerSeen; });

    auto result = messages;
    messages.clear();
    return result;
}

namespace UiTest
{
bool pumpUntil (const std::function<bool()>& condition)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // Tested before the loop first runs, so a condition that already holds dispatches nothing.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

juce::Image decode (const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

juce::Image embeddedPicture (const juce::String& file)
{
    for (int i = 0; i < ZelphoranArt::namedResourceListSize; ++i)
    {
        // Both resource lists share one index: the file name is matched here, and the identifier
        // at the same place fetches the bytes.
        if (file == ZelphoranArt::originalFilenames[i])
        {
            int size = 0;
            const char* data = ZelphoranArt::getNamedResource (ZelphoranArt::namedResourceList[i], size);
            return decode (data, size);
        }
    }

    return {};
}

juce::Image leverPicture (char position)
{
    switch (position)
    {
    case 'H':
        return decode (ZelphoranArt::toggleSwith3_high_png, ZelphoranArt::toggleSwith3_high_pngSize);
    case 'C':
        return decode (ZelphoranArt::toggleSwith3_center_png, ZelphoranArt::toggleSwith3_center_pngSize);
    default:
        return decode (ZelphoranArt::toggleSwith3_low_png, ZelphoranArt::toggleSwith3_low_pngSize);
    }
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Two invalid images count as different, so a picture missing on both sides cannot pass as a
    // match.
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

juce::ImageButton* onlyButton (juce::Component& owner)
{
    return find<juce::ImageButton> (owner);
}

void click (juce::Button& button)
{
    bool clicked = false;
    const auto previous = button.onClick;
    button.onClick = [&clicked, previous]
    {
        if (previous)
            previous();

        // Set after the button's own handler, so the wait ends only once that has run.
        clicked = true;
    };

    // Only posts the click; the handler runs from the message loop below.
    button.triggerClick();
    pumpUntil ([&clicked] { return clicked; });
    // The temporary handler refers to a local variable, so it must go before returning; the button
    // must therefore outlive its own click.
    button.onClick = previous;
}
} // namespace UiTest
