# The framework's plug-in client is wrong for a Linux host in a few places (for one, its message
# thread polls its queue every millisecond, which keeps an idle plug-in busy). The VST3 and LV2
# wrappers are compiled from a copy of the plug-in client module in the build tree, patched at
# configure time: one patch file per concern in cmake/patches/, applied in the order of their
# names. The system's JUCE is never touched; a patch that no longer applies stops the configure.

file(GLOB QUENLIS_PLUGIN_CLIENT_PATCHES ${CMAKE_CURRENT_LIST_DIR}/patches/*.patch)
list(SORT QUENLIS_PLUGIN_CLIENT_PATCHES)

# quenlis_patch_plugin_client(<plugin target>)
# Call after juce_add_plugin: points the VST3 and LV2 wrapper sources at the patched copy and puts
# the copy first on those targets' include paths.
function(quenlis_patch_plugin_client plugin_target)
    get_target_property(modules_path juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(original ${modules_path}/juce_audio_plugin_client)
    set(copy_parent ${CMAKE_BINARY_DIR}/juce_patched)
    set(copy ${copy_parent}/juce_audio_plugin_client)

    quenlis_copy_and_patch(${original} ${copy_parent} "${QUENLIS_PLUGIN_CLIENT_PATCHES}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${QUENLIS_PLUGIN_CLIENT_PATCHES}
        ${CMAKE_CURRENT_LIST_DIR}/patches
        ${original}/utility/juce_LinuxMessageThread.h
        ${original}/VST3/juce_VST3_Wrapper.cpp)

    foreach(kind VST3 LV2)
        set(wrapper juce_audio_plugin_client_${kind})
        if(NOT TARGET ${wrapper} OR NOT TARGET ${plugin_target}_${kind})
            continue()
        endif()
        get_target_property(sources ${wrapper} INTERFACE_SOURCES)
        set(patched_sources "")
        foreach(source IN LISTS sources)
            string(REPLACE "${original}/" "${copy}/" source "${source}")
            list(APPEND patched_sources "${source}")
        endforeach()
        set_property(TARGET ${wrapper} PROPERTY INTERFACE_SOURCES ${patched_sources})
        target_include_directories(${plugin_target}_${kind} BEFORE PRIVATE ${copy_parent})
    endforeach()
endfunction()
