# JUCE's modules compiled once each, into two static libraries:
#   juce_base  the modules a program without windows needs (core, events, data
#              structures, audio basics, MIDI devices);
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
        juce::juce_audio_basics juce::juce_audio_devices
    PUBLIC
        juce::juce_recommended_config_flags)
target_compile_definitions(juce_base PUBLIC ${ZELPHORAN_JUCE_DEFINITIONS})
target_include_directories(juce_base INTERFACE $<TARGET_PROPERTY:juce_base,INCLUDE_DIRECTORIES>)
target_compile_definitions(juce_base INTERFACE $<TARGET_PROPERTY:juce_base,COMPILE_DEFINITIONS>)
set_target_properties(juce_base PROPERTIES POSITION_INDEPENDENT_CODE ON)

get_target_property(_juce_modules_dir juce::juce_core INTERFACE_JUCE_MODULE_PATH)

add_library(juce_gui STATIC
    ${_juce_modules_dir}/juce_graphics/juce_graphics.cpp
    ${_juce_modules_dir}/juce_gui_basics/juce_gui_basics.cpp)
target_link_libraries(juce_gui PUBLIC juce_base juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
foreach(_module juce_graphics juce_gui_basics)
    target_compile_definitions(juce_gui PUBLIC $<TARGET_PROPERTY:juce::${_module},INTERFACE_COMPILE_DEFINITIONS>)
    target_include_directories(juce_gui PUBLIC $<TARGET_PROPERTY:juce::${_module},INTERFACE_INCLUDE_DIRECTORIES>)
    if(TARGET juce::pkgconfig_${_module}_LINUX_DEPS)
        target_link_libraries(juce_gui PUBLIC juce::pkgconfig_${_module}_LINUX_DEPS)
    endif()
endforeach()
set_target_properties(juce_gui PROPERTIES POSITION_INDEPENDENT_CODE ON)
