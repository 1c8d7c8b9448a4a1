# The VST3, LV2 and Standalone wrappers are compiled from the patched copy of the framework's
# plug-in client module (cmake/patches/juce_audio_plugin_client/, applied by
# QuenlisJucePatches.cmake).

# quenlis_patch_plugin_client(<plugin target>)
# Call after juce_add_plugin: points the VST3, LV2 and Standalone wrapper sources at the patched
# copy and puts the copy first on those targets' include paths, for the module's headers it
# patches (the Standalone app's own sources include the patched window).
function(quenlis_patch_plugin_client plugin_target)
    quenlis_patch_juce_module(juce_audio_plugin_client copy)
    if(NOT copy)
        return()
    endif()
    get_filename_component(copy_parent ${copy} DIRECTORY)

    foreach(kind VST3 LV2 Standalone)
        set(wrapper juce_audio_plugin_client_${kind})
        if(NOT TARGET ${wrapper} OR NOT TARGET ${plugin_target}_${kind})
            continue()
        endif()
        get_target_property(sources ${wrapper} INTERFACE_SOURCES)
        quenlis_patch_module_sources(juce_audio_plugin_client sources)
        set_property(TARGET ${wrapper} PROPERTY INTERFACE_SOURCES ${sources})
        target_include_directories(${plugin_target}_${kind} BEFORE PRIVATE ${copy_parent})
    endforeach()
endfunction()
