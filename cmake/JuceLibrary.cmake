# JUCE's modules compiled once, into one static library. The modules are linked
# PRIVATE so their sources land here; their include directories and definitions
# are passed on to everything that links juce_lib.
add_library(juce_lib STATIC)
target_link_libraries(juce_lib
    PRIVATE
        juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_graphics
        juce::juce_gui_basics juce::juce_audio_basics juce::juce_audio_devices
    PUBLIC
        juce::juce_recommended_config_flags)
target_compile_definitions(juce_lib PUBLIC
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_STANDALONE_APPLICATION=1
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_DISABLE_JUCE_VERSION_PRINTING=1
    JUCE_USE_XSHM=1
    JUCE_CHECK_MEMORY_LEAKS=1)
target_include_directories(juce_lib INTERFACE $<TARGET_PROPERTY:juce_lib,INCLUDE_DIRECTORIES>)
target_compile_definitions(juce_lib INTERFACE $<TARGET_PROPERTY:juce_lib,COMPILE_DEFINITIONS>)
target_link_libraries(juce_lib PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
set_target_properties(juce_lib PROPERTIES POSITION_INDEPENDENT_CODE ON)
