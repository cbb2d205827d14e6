# The plug-in: identity, formats and the shared code that every format,
# the tests and the tools link.

set(POLYVOXETER_LV2_URI "https://tavrik.com/plugins/VexilorPolyvoxeter")

set(POLYVOXETER_FORMATS LV2 VST3 Standalone)
if(POLYVOXETER_AAX_SDK_PATH)
    juce_set_aax_sdk_path("${POLYVOXETER_AAX_SDK_PATH}")
    list(APPEND POLYVOXETER_FORMATS AAX)
endif()

juce_add_plugin(VexilorPolyvoxeter
    PRODUCT_NAME "VexilorPolyvoxeter"
    PLUGIN_NAME "Vexilor Polyvoxeter"
    DESCRIPTION "Polyvoxeter"
    COMPANY_NAME "Tavrik"
    COMPANY_WEBSITE "https://tavrik.com"
    BUNDLE_ID "com.tavrik.VexilorPolyvoxeter"
    VERSION 1.0.1
    PLUGIN_MANUFACTURER_CODE TVR_
    PLUGIN_CODE TPvx
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_CATEGORIES Fx "Pitch Shift"
    AAX_IDENTIFIER com.tavrik.VexilorPolyvoxeter
    AAX_CATEGORY ePlugInCategory_PitchShift
    LV2URI "${POLYVOXETER_LV2_URI}"
    FORMATS ${POLYVOXETER_FORMATS})

include(${CMAKE_CURRENT_LIST_DIR}/PolyvoxeterAssets.cmake)

file(GLOB POLYVOXETER_PLUGIN_SOURCES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/source/processor/*.cpp
    ${PROJECT_SOURCE_DIR}/source/presets/*.cpp
    ${PROJECT_SOURCE_DIR}/source/editor/*.cpp)
target_sources(VexilorPolyvoxeter PRIVATE ${POLYVOXETER_PLUGIN_SOURCES})

target_include_directories(VexilorPolyvoxeter PUBLIC
    ${PROJECT_SOURCE_DIR}/source/processor
    ${PROJECT_SOURCE_DIR}/source/presets
    ${PROJECT_SOURCE_DIR}/source/editor)

target_compile_definitions(VexilorPolyvoxeter
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        # Debian's JUCE ignores the LV2URI argument without this definition.
        JucePlugin_LV2URI="${POLYVOXETER_LV2_URI}")

# MIDI input is for keys alone: without this, VST3 hosts would see 2,080
# extra parameters standing in for MIDI controllers. Only the VST3 wrapper,
# compiled in this target, reads it.
if(TARGET VexilorPolyvoxeter_VST3)
    target_compile_definitions(VexilorPolyvoxeter_VST3 PRIVATE JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=0)
endif()

# Debian removed JUCE's bundled codecs: use the system libraries.
find_package(PkgConfig REQUIRED)
pkg_check_modules(POLYVOXETER_CODECS REQUIRED IMPORTED_TARGET flac vorbisenc vorbisfile vorbis ogg zlib)

target_link_libraries(VexilorPolyvoxeter
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_gui_extra
        juce::juce_recommended_warning_flags
    PUBLIC
        polyvoxeter_dsp
        polyvoxeter_assets
        juce::juce_recommended_config_flags
        PkgConfig::POLYVOXETER_CODECS)

# Tests and tools link the shared code (JUCE compiled once, inside it) and
# see the same headers and definitions as the plug-in.
function(polyvoxeter_use_shared_code target)
    target_link_libraries(${target} PRIVATE VexilorPolyvoxeter)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:VexilorPolyvoxeter,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:VexilorPolyvoxeter,COMPILE_DEFINITIONS>)
endfunction()

if(TARGET VexilorPolyvoxeter_LV2)
    add_custom_command(TARGET VexilorPolyvoxeter_LV2 POST_BUILD
        COMMAND awk -f ${PROJECT_SOURCE_DIR}/cmake/fix-lv2-scale-points.awk
                $<TARGET_FILE_DIR:VexilorPolyvoxeter_LV2>/dsp.ttl > $<TARGET_FILE_DIR:VexilorPolyvoxeter_LV2>/dsp.ttl.fixed
        COMMAND ${CMAKE_COMMAND} -E rename $<TARGET_FILE_DIR:VexilorPolyvoxeter_LV2>/dsp.ttl.fixed
                $<TARGET_FILE_DIR:VexilorPolyvoxeter_LV2>/dsp.ttl
        VERBATIM)
endif()

# The factory presets go where the first editor copies them from: JUCE's
# common application data folder / Tavrik / Default Presets.
if(WIN32)
    file(TO_CMAKE_PATH "$ENV{ProgramData}" POLYVOXETER_SHARED_DATA)
elseif(APPLE)
    set(POLYVOXETER_SHARED_DATA "/Library")
else()
    set(POLYVOXETER_SHARED_DATA "/opt")
endif()
set(POLYVOXETER_FACTORY_PRESET_DIR "${POLYVOXETER_SHARED_DATA}/Tavrik/Default Presets/VexilorPolyvoxeter/Ver.1.0.0"
    CACHE PATH "Where cmake --install puts the factory presets")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/presets/
    DESTINATION "${POLYVOXETER_FACTORY_PRESET_DIR}"
    COMPONENT factory_presets
    FILES_MATCHING PATTERN "*.tvxp")
