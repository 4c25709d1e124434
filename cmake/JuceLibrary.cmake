# SPDX-License-Identifier: GPL-3.0-or-later
# JUCE's modules compiled once each, into two static libraries:
#   juce_base  the modules a program without windows needs (core, events, data
#              structures, audio basics, MIDI devices, and cryptography for the
#              firmware file's SHA-256);
#   juce_gui   graphics and the widgets, on top of juce_base.
# juce_base links the module targets PRIVATE so that their sources land in it; their
# include directories and definitions are passed on to whoever links it. juce_gui
# compiles only its two modules' own sources (linking their targets would bring the
# base modules' sources in a second time) and takes the rest from juce_base.

set(ZELPHORAN_JUCE_DEFINITIONS
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_STANDALONE_APPLICATION=1
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_DISABLE_JUCE_VERSION_PRINTING=1
    JUCE_USE_XSHM=1
    JUCE_CHECK_MEMORY_LEAKS=1)

add_library(juce_base STATIC)
target_link_libraries(juce_base
    PRIVATE
        juce::juce_core juce::juce_events juce::juce_data_structures
        juce::juce_audio_basics juce::juce_audio_devices juce::juce_cryptography
    PUBLIC
        juce::juce_recommended_config_flags)
target_compile_definitions(juce_base PUBLIC ${ZELPHORAN_JUCE_DEFINITIONS})
target_include_directories(juce_base INTERFACE $<TARGET_PROPERTY:juce_base,INCLUDE_DIRECTORIES>)
target_compile_definitions(juce_base INTERFACE $<TARGET_PROPERTY:juce_base,COMPILE_DEFINITIONS>)
set_target_properties(juce_base PROPERTIES POSITION_INDEPENDENT_CODE ON)
if(WIN32)
    # JUCE's core reads zip data through the system's zlib, as on Debian.
    find_library(ZELPHORAN_ZLIB_LIBRARY NAMES z zlib REQUIRED)
    target_compile_options(juce_base PRIVATE -Wa,-mbig-obj)
    target_link_libraries(juce_base PUBLIC ${ZELPHORAN_ZLIB_LIBRARY} setupapi)
endif()

get_target_property(_juce_modules_dir juce::juce_core INTERFACE_JUCE_MODULE_PATH)

# A module of juce_base compiled from a copy with one text of one of its files replaced
# (the text must be found, or the configuration stops: a JUCE that differs gets a look,
# not a silent miss). The module's target then lists the copy's sources.
function(zelphoran_changed_juce_module module file from to)
    set(_copy ${CMAKE_BINARY_DIR}/juce-patched)
    get_filename_component(_name ${file} NAME)
    file(COPY ${_juce_modules_dir}/${module} DESTINATION ${_copy} PATTERN ${_name} EXCLUDE)
    file(READ ${_juce_modules_dir}/${module}/${file} _text)
    string(FIND "${_text}" "${from}" _at)
    if(_at EQUAL -1)
        message(FATAL_ERROR "JUCE's ${module}/${file} is not the one cmake/JuceLibrary.cmake changes: look again")
    endif()
    string(REPLACE "${from}" "${to}" _text "${_text}")
    file(WRITE ${_copy}/${_name}.new "${_text}")
    configure_file(${_copy}/${_name}.new ${_copy}/${module}/${file} COPYONLY)
    get_target_property(_target juce::${module} ALIASED_TARGET)
    get_target_property(_sources ${_target} INTERFACE_SOURCES)
    list(TRANSFORM _sources REPLACE "^${_juce_modules_dir}/${module}/" "${_copy}/${module}/")
    set_property(TARGET ${_target} PROPERTY INTERFACE_SOURCES ${_sources})
endfunction()

# The message loop's timers: JUCE 7.0.5's timer thread wakes at least every 100 ms
# whatever its timers are due (ten wakes a second in a program that waits); here it
# sleeps until its first timer is due (a timer started or moved earlier wakes it, as
# in JUCE).
zelphoran_changed_juce_module(juce_events timers/juce_Timer.cpp
    "            wait (jlimit (1, 100, timeUntilFirstTimer));"
    "            wait (jmax (1, timeUntilFirstTimer));   // Zelphoran: until the first timer is due")

# Windows: JUCE names its threads only for Visual C++'s debugger; here each thread
# also gets the name that Windows (and Wine, whose Linux threads then carry it) shows.
if(WIN32)
    zelphoran_changed_juce_module(juce_core native/juce_win32_Threads.cpp
        "void JUCE_CALLTYPE Thread::setCurrentThreadName ([[maybe_unused]] const String& name)\n{\n"
        "void JUCE_CALLTYPE Thread::setCurrentThreadName ([[maybe_unused]] const String& name)\n{\n    // Zelphoran: Windows 10's thread description, looked up: older systems have none.\n    using SetDescription = HRESULT (WINAPI*) (HANDLE, PCWSTR);\n    if (auto* kernel = GetModuleHandleW (L\"kernelbase.dll\"))\n        if (auto setDescription = reinterpret_cast<SetDescription> (reinterpret_cast<void*> (GetProcAddress (kernel, \"SetThreadDescription\"))))\n            setDescription (GetCurrentThread(), name.toWideCharPointer());\n\n")
endif()

# On Linux and Windows the widgets are compiled from a copy of JUCE's module with one
# change in its windowing file, so that a window that waits wakes for nothing:
#   Linux (juce_linux_Windowing.cpp): JUCE 7.0.5 runs each window's vertical-blank
#     timer at the screen's rate (100 Hz where the screen tells none) for the window's
#     whole life; here it runs only while something waits to be drawn.
#   Windows (juce_win32_Windowing.cpp): JUCE 7.0.5 draws a window's repaints when a
#     thread of its own sees DXGI's vertical blank (60 wakes a second, and a thread
#     that looks every millisecond where DXGI knows no screen: Remote Desktop, virtual
#     machines, Wine); here a repaint invalidates the window's area at once, as JUCE 6
#     did, and Windows sends one WM_PAINT for all that is invalid, when the queue is
#     idle. No window listens to DXGI's vertical blank (no VBlankAttachment is used).
# Each replaced text must be found, or the configuration stops: a JUCE that differs
# gets a look, not a silent miss.
set(_gui_basics_dir ${_juce_modules_dir}/juce_gui_basics)
if(WIN32)
    set(_windowing_file juce_win32_Windowing.cpp)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(_windowing_file juce_linux_Windowing.cpp)
endif()
if(_windowing_file)
    set(_patched ${CMAKE_BINARY_DIR}/juce-patched)
    file(COPY ${_juce_modules_dir}/juce_gui_basics DESTINATION ${_patched} PATTERN ${_windowing_file} EXCLUDE)
    file(READ ${_juce_modules_dir}/juce_gui_basics/native/${_windowing_file} _windowing)
    # The texts hold semicolons, which a CMake list would split: one call a change.
    function(_zelphoran_juce_change _from _to)
        string(FIND "${_windowing}" "${_from}" _at)
        if(_at EQUAL -1)
            message(FATAL_ERROR "JUCE's ${_windowing_file} is not the one cmake/JuceLibrary.cmake changes: look again")
        endif()
        string(REPLACE "${_from}" "${_to}" _changed "${_windowing}")
        set(_windowing "${_changed}" PARENT_SCOPE)
    endfunction()
    if(WIN32)
        _zelphoran_juce_change(
            "        deferredRepaints.add ((area.toDouble() * getPlatformScaleFactor()).getSmallestIntegerContainer());\n    }\n"
            "        deferredRepaints.add ((area.toDouble() * getPlatformScaleFactor()).getSmallestIntegerContainer());\n        dispatchDeferredRepaints();   // Zelphoran: Windows gathers what is invalid into one WM_PAINT\n    }\n")
        _zelphoran_juce_change(
            "            VBlankDispatcher::getInstance()->updateDisplay (*this, currentMonitor);\n"
            "            VBlankDispatcher::getInstance()->updateDisplay (*this, nullptr);   // Zelphoran: no vertical-blank thread\n")
    else()
        _zelphoran_juce_change(
            "            regionsNeedingRepaint.add (area * peer.currentScaleFactor);\n        }\n"
            "            regionsNeedingRepaint.add (area * peer.currentScaleFactor);\n            peer.wakeVBlankTimer();   // Zelphoran: drawn at the next vertical blank\n        }\n\n        // A shared-memory paint still on its way needs no tick: its completion event is\n        // taken by the event loop, and a repaint meanwhile keeps the timer going.\n        bool isIdle() const { return regionsNeedingRepaint.isEmpty(); }\n")
        _zelphoran_juce_change(
            "        if (repainter != nullptr)\n            repainter->dispatchDeferredRepaints();\n    }\n"
            "        if (repainter != nullptr)\n            repainter->dispatchDeferredRepaints();\n\n        // Zelphoran: nothing waits to be drawn, so nothing to wake for until a repaint.\n        if (vBlankListeners.isEmpty() && repainter != nullptr && repainter->isIdle())\n            vBlankManager.stopTimer();\n    }\n\n    void wakeVBlankTimer()\n    {\n        if (! vBlankManager.isTimerRunning())\n            updateVBlankTimer();\n    }\n")
    endif()
    file(WRITE ${_patched}/${_windowing_file}.new "${_windowing}")
    configure_file(${_patched}/${_windowing_file}.new ${_patched}/juce_gui_basics/native/${_windowing_file} COPYONLY)
    set(_gui_basics_dir ${_patched}/juce_gui_basics)
endif()

add_library(juce_gui STATIC
    ${_juce_modules_dir}/juce_graphics/juce_graphics.cpp
    ${_gui_basics_dir}/juce_gui_basics.cpp)
target_link_libraries(juce_gui PUBLIC juce_base)
if(WIN32)
    # Debian's JUCE reads PNG and JPEG through the system's libpng and libjpeg, which
    # Debian has no MinGW builds of: scripts/windows.sh builds them from Debian's own
    # sources into ZELPHORAN_WINDOWS_PREFIX. cmake/windows-include holds a jpeglib.h that
    # declares libjpeg's boolean inside JUCE's namespace first (windows.h has its own).
    find_library(ZELPHORAN_PNG_LIBRARY NAMES png16 png REQUIRED)
    find_library(ZELPHORAN_JPEG_LIBRARY NAMES jpeg REQUIRED)
    find_library(ZELPHORAN_ZLIB_LIBRARY NAMES z zlib REQUIRED)
    target_include_directories(juce_gui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/windows-include
                                                ${ZELPHORAN_WINDOWS_PREFIX}/include)
    # The widgets' one translation unit is past COFF's section limit.
    target_compile_options(juce_gui PRIVATE -Wa,-mbig-obj)
    target_link_libraries(juce_gui PUBLIC ${ZELPHORAN_PNG_LIBRARY} ${ZELPHORAN_JPEG_LIBRARY}
                          ${ZELPHORAN_ZLIB_LIBRARY} dxgi d2d1 dwrite dwmapi comctl32 gdi32 shcore)
else()
    target_link_libraries(juce_gui PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()
foreach(_module juce_graphics juce_gui_basics)
    target_compile_definitions(juce_gui PUBLIC $<TARGET_PROPERTY:juce::${_module},INTERFACE_COMPILE_DEFINITIONS>)
    target_include_directories(juce_gui PUBLIC $<TARGET_PROPERTY:juce::${_module},INTERFACE_INCLUDE_DIRECTORIES>)
    if(TARGET juce::pkgconfig_${_module}_LINUX_DEPS)
        target_link_libraries(juce_gui PUBLIC juce::pkgconfig_${_module}_LINUX_DEPS)
    endif()
endforeach()
set_target_properties(juce_gui PROPERTIES POSITION_INDEPENDENT_CODE ON)
