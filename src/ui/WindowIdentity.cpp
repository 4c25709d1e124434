// SPDX-License-Identifier: GPL-3.0-or-later
// The names, on every system; apply() in the window system's file
// (WindowIdentityX11.cpp, …Windows.cpp, …Mac.cpp).
#include "WindowIdentity.h"

// The extern declarations in the header give both constants external linkage, which a const at
// namespace scope would otherwise lack.
const char* const WindowIdentity::instanceName = "zelphoran-connection";
const char* const WindowIdentity::className = "ZelphoranConnection";
