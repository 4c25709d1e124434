// SPDX-License-Identifier: GPL-3.0-or-later
// JUCE includes <jpeglib.h> inside a namespace of its own. On Windows the system
// headers already define a `boolean`, so libjpeg's configuration leaves its own out,
// and the one JUCE's loader refers to is missing: declare it here, then read the real
// header (from libjpeg's prefix, searched after this folder).
#ifndef ZELPHORAN_JPEGLIB_WRAPPER_H
#define ZELPHORAN_JPEGLIB_WRAPPER_H
typedef unsigned char boolean;
#ifndef HAVE_BOOLEAN
 #define HAVE_BOOLEAN
#endif
#include_next <jpeglib.h>
#endif
