// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's entry point.

#include "ApplicationEntry.h"

int main (int argc, char* argv[])
{
    return runApplication (argc, argv);
}
