# JUCE's modules are interface targets that carry their sources. Each group below compiles them
# once into a static library that every target of ours links, so no module is built twice.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(QUENLIS_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisfile vorbisenc ogg)
pkg_check_modules(QUENLIS_IMAGE_LIBS REQUIRED IMPORTED_TARGET libpng libjpeg zlib)

# Nothing of ours speaks HTTP through the framework: the update check calls libcurl itself
# (library/UpdateCheck), so only what checks for updates links it.
add_library(quenlis_juce_options INTERFACE)
target_compile_definitions(quenlis_juce_options INTERFACE
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)
target_compile_features(quenlis_juce_options INTERFACE cxx_std_17)
# A Debug build sends the framework's assertions to juce::Logger, where the test mains turn each
# into a failure of the running test.
target_compile_definitions(quenlis_juce_options INTERFACE $<$<CONFIG:Debug>:JUCE_LOG_ASSERTIONS=1>)

# A module whose Linux code is wrong for this product is compiled from a patched copy. Only the
# module's own sources are taken from the copy; its headers are the system's, for every target.
include(${CMAKE_CURRENT_LIST_DIR}/QuenlisJucePatches.cmake)

# quenlis_add_juce_library(name MODULES ... [DEPENDS ...] [DEFINITIONS ...] [LIBRARIES ...])
# Takes each module's own sources, headers, definitions and system libraries, but not the
# modules it depends on: those come from the DEPENDS libraries, already compiled.
function(quenlis_add_juce_library name)
    cmake_parse_arguments(ARG "" "" "MODULES;DEPENDS;DEFINITIONS;LIBRARIES" ${ARGN})
    add_library(${name} STATIC)
    target_link_libraries(${name} PUBLIC quenlis_juce_options ${ARG_DEPENDS} ${ARG_LIBRARIES})

    foreach(module IN LISTS ARG_MODULES)
        foreach(property sources includes definitions links options)
            set(${property} "")
        endforeach()
        get_target_property(sources ${module} INTERFACE_SOURCES)
        get_target_property(includes ${module} INTERFACE_INCLUDE_DIRECTORIES)
        get_target_property(definitions ${module} INTERFACE_COMPILE_DEFINITIONS)
        get_target_property(options ${module} INTERFACE_COMPILE_OPTIONS)
        get_target_property(links ${module} INTERFACE_LINK_LIBRARIES)
        if(sources)
            quenlis_patch_module_sources(${module} sources SOURCES_ONLY)
            target_sources(${name} PRIVATE ${sources})
        endif()
        if(includes)
            target_include_directories(${name} SYSTEM PUBLIC ${includes})
        endif()
        if(definitions)
            target_compile_definitions(${name} PUBLIC ${definitions})
        endif()
        if(options)
            target_compile_options(${name} PUBLIC ${options})
        endif()

        foreach(link IN LISTS links)
            set(is_module OFF)
            if(TARGET ${link})
                get_target_property(module_path ${link} INTERFACE_JUCE_MODULE_PATH)
                if(module_path)
                    set(is_module ON)
                endif()
            endif()
            if(NOT is_module AND link)
                target_link_libraries(${name} PUBLIC ${link})
            endif()
        endforeach()
    endforeach()

    if(ARG_DEFINITIONS)
        target_compile_definitions(${name} PUBLIC ${ARG_DEFINITIONS})
    endif()
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        VISIBILITY_INLINES_HIDDEN ON
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()

# The framework's FFT takes FFTW when it is compiled in (several times faster than its own
# fallback); it is linked as an ordinary shared library, so nothing is looked up at run time.
option(QUENLIS_USE_FFTW "Compute the framework's FFT with FFTW" ON)
set(QUENLIS_FFT_DEFINITIONS "")
set(QUENLIS_FFT_LIBRARIES "")
if(QUENLIS_USE_FFTW)
    pkg_check_modules(QUENLIS_FFTW REQUIRED IMPORTED_TARGET fftw3f)
    set(QUENLIS_FFT_DEFINITIONS JUCE_DSP_USE_STATIC_FFTW=1)
    set(QUENLIS_FFT_LIBRARIES PkgConfig::QUENLIS_FFTW)
endif()

# Engine level: no GUI module.
quenlis_add_juce_library(quenlis_juce_base
    MODULES juce_core juce_events juce_data_structures juce_audio_basics
            juce_audio_formats juce_dsp juce_cryptography
    DEFINITIONS ${QUENLIS_FFT_DEFINITIONS}
    LIBRARIES PkgConfig::QUENLIS_CODECS PkgConfig::QUENLIS_IMAGE_LIBS ${QUENLIS_FFT_LIBRARIES}
              Threads::Threads ${CMAKE_DL_LIBS} rt)

if(QUENLIS_BUILD_PLUGIN OR QUENLIS_BUILD_TESTS OR QUENLIS_BUILD_PROCESSOR)
    pkg_check_modules(QUENLIS_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
    pkg_check_modules(QUENLIS_ALSA REQUIRED IMPORTED_TARGET alsa)

    quenlis_add_juce_library(quenlis_juce_gui
        MODULES juce_graphics juce_gui_basics juce_gui_extra
        DEPENDS quenlis_juce_base
        LIBRARIES PkgConfig::QUENLIS_FREETYPE)

    # What the plug-in and its UI use.
    quenlis_add_juce_library(quenlis_juce_processors
        MODULES juce_audio_processors
        DEPENDS quenlis_juce_gui)
endif()

if(QUENLIS_BUILD_PLUGIN)
    # Audio devices and their settings window serve the Standalone app alone: builds without the
    # plug-in formats (the sanitizer builds) skip them. JACK sits beside ALSA: its headers are
    # needed here, while the framework loads libjack when it looks for a server, so nothing links it.
    pkg_check_modules(QUENLIS_JACK REQUIRED jack)
    quenlis_add_juce_library(quenlis_juce_devices
        MODULES juce_audio_devices juce_audio_utils
        DEPENDS quenlis_juce_processors
        DEFINITIONS JUCE_JACK=1 JUCE_JACK_CLIENT_NAME="Quenlis"
        LIBRARIES PkgConfig::QUENLIS_ALSA)
    target_include_directories(quenlis_juce_devices SYSTEM PRIVATE ${QUENLIS_JACK_INCLUDE_DIRS})
endif()

if(QUENLIS_BUILD_TESTS AND QUENLIS_BUILD_PLUGIN)
    # Only the host check loads plug-ins: its processors module is built with hosting on.
    quenlis_add_juce_library(quenlis_juce_host
        MODULES juce_audio_processors
        DEPENDS quenlis_juce_gui
        DEFINITIONS JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_LV2=1)
endif()

# Warning flags for our own targets only.
add_library(quenlis_warnings INTERFACE)
target_link_libraries(quenlis_warnings INTERFACE juce::juce_recommended_warning_flags)

# JUCE's FLAC reader left-shifts negative samples: defined since C++20 and harmless in practice,
# but UBSan flags it under C++17. Only the framework's own code is spared that check.
if(QUENLIS_SANITIZE)
    target_compile_options(quenlis_juce_base PRIVATE -fno-sanitize=shift-base)
endif()
