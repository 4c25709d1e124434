# SPDX-License-Identifier: GPL-3.0-or-later
# What differs between systems sits behind small interfaces, one source file per
# system family beside each (…Posix.cpp, …Windows.cpp): the build picks the file, the
# callers never ask which system they run on.
#   ZELPHORAN_SYSTEM_FAMILY   Posix or Windows: signals, locks, files, the console
#   ZELPHORAN_FOLDERS_FAMILY  Posix (XDG), Windows or Mac: where state and data live
#   ZELPHORAN_WINDOWING       X11, Windows or Mac: the window system's quirks
#   ZELPHORAN_BOXES           Windows (Win32's message boxes) or Juce (JUCE's native ones)
#   ZELPHORAN_BROWSER         X11 (xdg-open, asked for its answer) or Juce (JUCE's launch, which
#                             Windows and macOS answer truthfully)
#   ZELPHORAN_MIDI_FAMILY     WinMM (ports of our own), Alsa (JUCE's devices, ALSA's sequencer
#                             ports of our own) or Juce (JUCE's ports alone: macOS)
#   ZELPHORAN_MESSAGE_LOOP    Linux (JUCE's LinuxEventLoop, the BSDs' too) or Mac: how a
#                             POSIX quit signal reaches the editor's message thread
#   ZELPHORAN_MODAL_WAIT      JuceQueue (Linux, Windows: JUCE's own wait for the next
#                             message) or Mac: how a wait that handles messages sleeps
#   ZELPHORAN_DEVICE_NEWS     Alsa (the sequencer announces ports that come and go) or
#                             Polled (the lists compared a few times a second: WinMM and
#                             JUCE 7.0.5's CoreMIDI tell nothing)
if(WIN32)
    set(ZELPHORAN_SYSTEM_FAMILY Windows)
    set(ZELPHORAN_FOLDERS_FAMILY Windows)
    set(ZELPHORAN_WINDOWING Windows)
    set(ZELPHORAN_BOXES Windows)
    set(ZELPHORAN_BROWSER Juce)
    set(ZELPHORAN_MIDI_FAMILY WinMM)
    set(ZELPHORAN_MODAL_WAIT JuceQueue)
    enable_language(RC)
    # Unicode Win32 calls, no min/max macros, Windows 7's API and later.
    add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601)
else()
    set(ZELPHORAN_SYSTEM_FAMILY Posix)
    set(ZELPHORAN_BOXES Juce)
    if(APPLE)
        set(ZELPHORAN_BROWSER Juce)
        set(ZELPHORAN_FOLDERS_FAMILY Mac)
        set(ZELPHORAN_WINDOWING Mac)
        set(ZELPHORAN_MESSAGE_LOOP Mac)
        set(ZELPHORAN_MODAL_WAIT Mac)
    else()
        set(ZELPHORAN_BROWSER X11)
        set(ZELPHORAN_FOLDERS_FAMILY Posix)
        set(ZELPHORAN_WINDOWING X11)
        set(ZELPHORAN_MESSAGE_LOOP Linux)
        set(ZELPHORAN_MODAL_WAIT JuceQueue)
    endif()
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        set(ZELPHORAN_MIDI_FAMILY Alsa)
    else()
        set(ZELPHORAN_MIDI_FAMILY Juce)
    endif()
endif()
if(ZELPHORAN_MIDI_FAMILY STREQUAL "Alsa")
    set(ZELPHORAN_DEVICE_NEWS Alsa)
else()
    set(ZELPHORAN_DEVICE_NEWS Polled)
endif()

# A Windows program's resources: the program's icon, its version information
# (product, version, description) and its application manifest (the common controls'
# today's look, per-monitor DPI awareness, long paths, the supported systems), from
# cmake/windows/program.rc.in and program.manifest.in.
function(zelphoran_windows_resources target productName description)
    if(NOT WIN32)
        return()
    endif()
    set(ZELPHORAN_RC_NAME "${productName}")
    set(ZELPHORAN_RC_DESCRIPTION "${description}")
    set(ZELPHORAN_RC_FILE "$<TARGET_FILE_NAME:${target}>")
    set(ZELPHORAN_RC_ICON "${PROJECT_SOURCE_DIR}/resources/icons/windows/${ZELPHORAN_APP_ID}.ico")
    set(ZELPHORAN_RC_ASSEMBLY "${target}")
    set(ZELPHORAN_RC_MANIFEST "${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest")
    configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/program.manifest.in ${ZELPHORAN_RC_MANIFEST} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/program.rc.in
                   ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc.in @ONLY)
    file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc
         INPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc.in)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    # The resource compiler reads the files the script names: a new manifest builds it again.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}.rc PROPERTIES
                                OBJECT_DEPENDS "${ZELPHORAN_RC_MANIFEST};${ZELPHORAN_RC_ICON}")
endfunction()
