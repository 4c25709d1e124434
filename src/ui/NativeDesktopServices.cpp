#include "NativeDesktopServices.h"

namespace
{
juce::MessageBoxIconType toJuce (MessageIcon icon)
{
    return icon == MessageIcon::info ? juce::MessageBoxIconType::InfoIcon : juce::MessageBoxIconType::WarningIcon;
}
} // namespace

void NativeDesktopServices::showMessageBox (MessageIcon icon, const juce::String& title, const juce::String& message)
{
    juce::NativeMessageBox::showMessageBox (toJuce (icon), title, message);
}

bool NativeDesktopServices::showOkCancelBox (MessageIcon icon, const juce::String& title, const juce::String& message)
{
    return juce::NativeMessageBox::showOkCancelBox (toJuce (icon), title, message);
}

bool NativeDesktopServices::launchInDefaultBrowser (const juce::URL& url)
{
    return url.launchInDefaultBrowser();
}

juce::File NativeDesktopServices::chooseFileToOpen (const juce::String& title, const juce::File& startFolder,
                                                    const juce::String& patterns)
{
    juce::FileChooser chooser (title, startFolder, patterns);
    return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
}

void NativeDesktopServices::installAsDefault()
{
    static NativeDesktopServices native;
    DesktopServices::setDefault (&native);
}
