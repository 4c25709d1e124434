#include "DesktopServices.h"

namespace
{
DesktopServices* installedServices = nullptr;
}

DesktopServices& DesktopServices::current()
{
    static NativeDesktopServices native;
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
