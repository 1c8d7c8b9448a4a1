# The plug-in formats and the Standalone app: the processor (plugin/) made with its editor (ui/)
# by the plug-in entry and the editor factory, so they are defined once every library is.
# Their bundles and the app land in build/Quenlis_artefacts/<config>/.

juce_add_plugin(Quenlis
    PRODUCT_NAME "Quenlis"
    COMPANY_NAME "Brellow"
    COMPANY_WEBSITE "https://brellow.audio"
    # A URI: the LV2 description writes it as the maintainer's foaf:mbox.
    COMPANY_EMAIL "mailto:support@brellow.audio"
    BUNDLE_ID "audio.brellow.quenlis"
    VERSION ${PROJECT_VERSION}
    DESCRIPTION "Reference comparison"
    PLUGIN_MANUFACTURER_CODE Brlw
    PLUGIN_CODE Qnls
    FORMATS VST3 LV2 Standalone
    LV2URI "${QUENLIS_LV2_URI}"
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Fx Analyzer
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_sources(Quenlis PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PluginEntry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorFactory.cpp)
# Debian's JUCE needs the URI on the shared code too, or the manifest names the plug-in
# by a relative URI.
target_compile_definitions(Quenlis PUBLIC JucePlugin_LV2URI="${QUENLIS_LV2_URI}")
target_link_libraries(Quenlis PRIVATE quenlis_ui quenlis_plugin quenlis_juce_devices quenlis_warnings)

# The Standalone app is ours (StandaloneApp here): the framework's window, started on JACK when
# a server runs and no audio settings are saved, with a line when no audio device runs
# (StandaloneDeviceWatcher), joining a JACK server that starts or comes back.
target_sources(Quenlis_Standalone PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/StandaloneApp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StandaloneDeviceWatcher.cpp)
target_compile_definitions(Quenlis_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
target_link_libraries(Quenlis_Standalone PRIVATE quenlis_plugin quenlis_juce_devices quenlis_warnings)

# The plug-in binaries export their format's entry points only; the host check counts them.
foreach(format VST3 LV2)
    set(map ${CMAKE_CURRENT_LIST_DIR}/exports/${format}.map)
    target_link_options(Quenlis_${format} PRIVATE "LINKER:--version-script=${map}")
    set_property(TARGET Quenlis_${format} APPEND PROPERTY LINK_DEPENDS ${map})
endforeach()

include(${PROJECT_SOURCE_DIR}/cmake/QuenlisPluginClient.cmake)
quenlis_patch_plugin_client(Quenlis)
