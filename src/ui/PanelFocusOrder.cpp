// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelFocusOrder.h"

namespace
{
// Works out the focus order afresh for each request: the tree under the panel is flattened,
// filtered by takesPart and sorted by explicit focus order. Next, previous and the full list all
// read that one result, so a control that is hidden or disabled drops out at the next request
// without any bookkeeping.
void collect (juce::Component& parent, std::vector<juce::Component*>& found)
{
    for (auto* child : parent.getChildren())
    {
        // A hidden tab's panel and everything in it are out of the order.
        if (! child->isVisible())
            continue;

        found.push_back (child);
        collect (*child, found);
    }
}
} // namespace

PanelFocusOrder::PanelFocusOrder (juce::Component& p, bool keyboard)
    : panel (p), keyboardOnly (keyboard)
{
}

PanelFocusOrder::~PanelFocusOrder() = default;

bool PanelFocusOrder::takesPart (juce::Component& c) const
{
    // JUCE reports 0 for a component that was given no order. A component inside a disabled parent
    // also counts as disabled.
    if (c.getExplicitFocusOrder() <= 0 || ! c.isEnabled())
        return false;

    return ! keyboardOnly || c.getWantsKeyboardFocus();
}

std::vector<juce::Component*> PanelFocusOrder::ordered() const
{
    std::vector<juce::Component*> all;
    collect (panel, all);

    std::vector<juce::Component*> result;

    for (auto* c : all)
        if (takesPart (*c))
            result.push_back (c);

    // Stable, so that components sharing a number stay in tree order, a parent before its
    // children.
    std::stable_sort (result.begin(), result.end(), [] (const juce::Component* a, const juce::Component* b)
                      { return a->getExplicitFocusOrder() < b->getExplicitFocusOrder(); });
    return result;
}

juce::Component* PanelFocusOrder::getDefaultComponent (juce::Component*)
{
    return nullptr;
}

juce::Component* PanelFocusOrder::getNextComponent (juce::Component* current)
{
    const auto order = ordered();
    const auto found = std::find (order.begin(), order.end(), current);

    if (found == order.end())
        return order.empty() ? nullptr : order.front();

    // There is no wrapping: with orders 10, 11 and 12, the one after 11 is 12 and the one after 12
    // is null.
    return std::next (found) != order.end() ? *std::next (found) : nullptr;
}

juce::Component* PanelFocusOrder::getPreviousComponent (juce::Component* current)
{
    const auto order = ordered();
    const auto found = std::find (order.begin(), order.end(), current);

    if (found == order.end())
        return order.empty() ? nullptr : order.back();

    return found != order.begin() ? *std::prev (found) : nullptr;
}

std::vector<juce::Component*> PanelFocusOrder::getAllComponents (juce::Component* parentComponent)
{
    auto order = ordered();

    // A parent does not count as its own child, so parentComponent itself is left out along with
    // everything beyond it. The null check below must come before this is used.
    const auto outside = [parentComponent] (juce::Component* c) { return ! parentComponent->isParentOf (c); };

    if (parentComponent != nullptr && parentComponent != &panel)
        order.erase (std::remove_if (order.begin(), order.end(), outside), order.end());

    return order;
}
