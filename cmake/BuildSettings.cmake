# SPDX-License-Identifier: GPL-3.0-or-later
# The compiled-in settings. The program reads no configuration at run time.
set(ZELPHORAN_FIRMWARE_KEY "QvTrmBoxLeNdaWkHuzPyGsFi" CACHE STRING
    "Firmware key: 24 ASCII letters, also the plain header of every firmware file")
set(ZELPHORAN_CIPHER_START "7" CACHE STRING "Cipher starting position in the firmware key")
set(ZELPHORAN_FIRMWARE_FILE "Zelphoran_Firmware_Release_V1.0.2.1.zfw" CACHE STRING
    "Name of the firmware file the programs ship with and look for beside themselves")
set(ZELPHORAN_FIRMWARE_SHA256 "" CACHE STRING
    "SHA-256 of the firmware file the programs ship with (64 hex digits); empty: the demo file the build makes")
set(ZELPHORAN_PRODUCT_URL "https://www.zelphoran.example/connection" CACHE STRING
    "Product web page opened by the firmware tab")

string(LENGTH "${ZELPHORAN_FIRMWARE_KEY}" _keyLength)
if(NOT ZELPHORAN_FIRMWARE_KEY MATCHES "^[A-Za-z]+$" OR NOT _keyLength EQUAL 24)
    message(FATAL_ERROR "ZELPHORAN_FIRMWARE_KEY must be 24 ASCII letters")
endif()
if(ZELPHORAN_FIRMWARE_SHA256 AND NOT ZELPHORAN_FIRMWARE_SHA256 MATCHES "^[0-9A-Fa-f]+$")
    message(FATAL_ERROR "ZELPHORAN_FIRMWARE_SHA256 must be the 64 hex digits of a SHA-256")
endif()
string(LENGTH "${ZELPHORAN_FIRMWARE_SHA256}" _digestLength)
if(ZELPHORAN_FIRMWARE_SHA256 AND NOT _digestLength EQUAL 64)
    message(FATAL_ERROR "ZELPHORAN_FIRMWARE_SHA256 must be the 64 hex digits of a SHA-256")
endif()
if(NOT ZELPHORAN_CIPHER_START MATCHES "^[0-9]+$")
    message(FATAL_ERROR "ZELPHORAN_CIPHER_START must be a non-negative integer")
endif()

# File byte i is plain byte i XOR K[(P + i) mod L], and the header check compares the
# deciphered first L bytes with K. If the key repeats with a period d that divides P
# (d = L included, so P = 0 mod L), the enciphered header is all zeros and every key
# would accept every file. Refuse such settings.
math(EXPR _start "${ZELPHORAN_CIPHER_START} % ${_keyLength}")
foreach(_period RANGE 1 ${_keyLength})
    math(EXPR _rem "${_keyLength} % ${_period}")
    if(_rem EQUAL 0)
        set(_periodic TRUE)
        math(EXPR _last "${_keyLength} - 1")
        foreach(_i RANGE 0 ${_last})
            math(EXPR _j "(${_i} + ${_period}) % ${_keyLength}")
            string(SUBSTRING "${ZELPHORAN_FIRMWARE_KEY}" ${_i} 1 _a)
            string(SUBSTRING "${ZELPHORAN_FIRMWARE_KEY}" ${_j} 1 _b)
            if(NOT _a STREQUAL _b)
                set(_periodic FALSE)
                break()
            endif()
        endforeach()
        if(_periodic)
            math(EXPR _startRem "${_start} % ${_period}")
            if(_startRem EQUAL 0)
                message(FATAL_ERROR "ZELPHORAN_CIPHER_START (${ZELPHORAN_CIPHER_START}) is a multiple of "
                        "the key's period (${_period}): every file would pass the header check")
            endif()
            break()
        endif()
    endif()
endforeach()

# The program's name on the desktop: its .desktop file, AppStream metadata and icon
# (packaging/, resources/icons/) are named after it.
set(ZELPHORAN_APP_ID "example.zelphoran.Connection")
