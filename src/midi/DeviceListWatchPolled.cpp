// SPDX-License-Identifier: GPL-3.0-or-later
// WinMM, and JUCE 7.0.5's CoreMIDI: no news of devices that come and go (a window's
// WM_DEVICECHANGE would need a window, and the tool has none): the lists are polled.
#include "DeviceListWatch.h"

std::unique_ptr<DeviceListWatch::News> DeviceListWatch::News::make() { return nullptr; }
