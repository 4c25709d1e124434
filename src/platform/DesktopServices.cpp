#include "DesktopServices.h"

#include "QuitRequest.h"

namespace
{
DesktopServices* installedServices = nullptr;

/** The desktop of a program on its way out: no box is shown, each one answers as
    if cancelled at once, and no browser is started. */
class QuittingDesktopServices final : public DesktopServices
{
public:
    void showMessageBox (juce::MessageBoxIconType, const juce::String&, const juce::String&) override {}
    bool showOkCancelBox (juce::MessageBoxIconType, const juce::String&, const juce::String&) override { return false; }
    bool launchInDefaultBrowser (const juce::URL&) override { return false; }
};
} // namespace

DesktopServices& DesktopServices::current()
{
    static NativeDesktopServices native;
    static QuittingDesktopServices quitting;

    if (QuitRequest::isPending())
        return quitting;

    return installedServices != nullptr ? *installedServices : native;
}

void DesktopServices::setCurrent (DesktopServices* services)
{
    installedServices = services;
}

void NativeDesktopServices::showMessageBox (juce::MessageBoxIconType icon,
                                            const juce::String& title,
                                            const juce::String& message)
{
    juce::NativeMessageBox::showMessageBox (icon, title, message);
}

bool NativeDesktopServices::showOkCancelBox (juce::MessageBoxIconType icon,
                                             const juce::String& title,
                                             const juce::String& message)
{
    return juce::NativeMessageBox::showOkCancelBox (icon, title, message);
}

bool NativeDesktopServices::launchInDefaultBrowser (const juce::URL& url)
{
    return url.launchInDefaultBrowser();
}
