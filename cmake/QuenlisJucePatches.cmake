# Where the framework is wrong for this product (see docs/patches.md), the module is compiled from
# a copy in the build tree, patched at configure time: cmake/patches/<module>/NNNN-topic.patch, one
# concern each, applied in number order from inside the copied module folder. The system's JUCE
# is never touched. A patch that does not apply stops the configure; editing, adding or removing
# a patch, or a change to a framework file one patches, configures again.

set(QUENLIS_JUCE_PATCHES ${CMAKE_CURRENT_LIST_DIR}/patches)
find_program(QUENLIS_PATCH_PROGRAM patch REQUIRED)

# A folder named after no framework module would be left out without a word.
function(quenlis_check_patch_folders)
    file(GLOB folders LIST_DIRECTORIES true CONFIGURE_DEPENDS ${QUENLIS_JUCE_PATCHES}/*)
    foreach(folder IN LISTS folders)
        get_filename_component(module ${folder} NAME)
        if(NOT IS_DIRECTORY ${folder} OR NOT TARGET juce::${module})
            message(FATAL_ERROR "${folder}: the patches of a framework module lie in "
                                "cmake/patches/<module>/, named after a module of the framework.")
        endif()
    endforeach()
endfunction()
quenlis_check_patch_folders()

# quenlis_patch_juce_module(<module> <copy variable>)
# Sets <copy variable> to the patched copy of the framework module <module>, or to nothing where
# the module has no patches. Each copy lies in a folder of its own,
# <build>/juce_patched/<module>/<module>, so a target can put one patched module ahead of the
# system's on its include path and no other. The copy is made once per configure.
function(quenlis_patch_juce_module module copy_var)
    get_property(known GLOBAL PROPERTY QUENLIS_PATCHED_COPY_${module} SET)
    if(known)
        get_property(copy GLOBAL PROPERTY QUENLIS_PATCHED_COPY_${module})
        set(${copy_var} "${copy}" PARENT_SCOPE)
        return()
    endif()

    # Globbed again before every build, so that adding or removing a patch configures again.
    file(GLOB patch_files CONFIGURE_DEPENDS ${QUENLIS_JUCE_PATCHES}/${module}/*)
    if(NOT patch_files)
        set_property(GLOBAL PROPERTY QUENLIS_PATCHED_COPY_${module} "")
        set(${copy_var} "" PARENT_SCOPE)
        return()
    endif()

    get_target_property(modules_path juce::${module} INTERFACE_JUCE_MODULE_PATH)
    set(original ${modules_path}/${module})
    set(copy_parent ${CMAKE_BINARY_DIR}/juce_patched/${module})
    set(copy ${copy_parent}/${module})
    set_property(GLOBAL PROPERTY QUENLIS_PATCHED_COPY_${module} ${copy})
    set(${copy_var} ${copy} PARENT_SCOPE)

    list(SORT patch_files COMPARE NATURAL)
    set(numbers "")
    foreach(patch_file IN LISTS patch_files)
        get_filename_component(name ${patch_file} NAME)
        if(NOT name MATCHES "^([0-9][0-9][0-9][0-9])-[a-z0-9-]+\\.patch$")
            message(FATAL_ERROR "${patch_file}: a framework patch is named NNNN-topic.patch "
                                "(four digits, then lower-case words joined by hyphens).")
        endif()
        if(CMAKE_MATCH_1 IN_LIST numbers)
            message(FATAL_ERROR "${patch_file}: another patch of ${module} has the number ${CMAKE_MATCH_1}.")
        endif()
        list(APPEND numbers ${CMAKE_MATCH_1})
    endforeach()

    file(REMOVE_RECURSE ${copy_parent})
    file(COPY ${original} DESTINATION ${copy_parent})

    foreach(patch_file IN LISTS patch_files)
        execute_process(
            COMMAND ${QUENLIS_PATCH_PROGRAM} -p1 --forward --batch --no-backup-if-mismatch
                    --fuzz=0 --reject-file=- -i ${patch_file}
            WORKING_DIRECTORY ${copy}
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${patch_file} does not apply to the framework's ${module} "
                                "(${original}):\n${output}")
        endif()

        # The framework files it changes: a change to one (a new framework release) configures
        # again, so the patch is tried on it.
        file(STRINGS ${patch_file} targets REGEX "^\\+\\+\\+ b/")
        set(patched_originals "")
        foreach(target IN LISTS targets)
            string(REGEX REPLACE "^\\+\\+\\+ b/([^\t\r]*).*$" "\\1" path "${target}")
            list(APPEND patched_originals ${original}/${path})
        endforeach()
        set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
            ${patch_file} ${patched_originals})
        set_property(GLOBAL APPEND PROPERTY QUENLIS_PATCHED_FILES_${module} ${patched_originals})
    endforeach()
endfunction()

# quenlis_patch_module_sources(<module> <sources variable> [SOURCES_ONLY])
# Points the sources in <sources variable> that lie in <module> at its patched copy, if the
# module has patches. SOURCES_ONLY: the targets that compile them include the system's headers
# of the module, so a patch of one of its headers stops the configure.
function(quenlis_patch_module_sources module sources_var)
    cmake_parse_arguments(ARG "SOURCES_ONLY" "" "" ${ARGN})
    quenlis_patch_juce_module(${module} copy)
    if(NOT copy)
        return()
    endif()
    if(ARG_SOURCES_ONLY)
        get_property(patched_originals GLOBAL PROPERTY QUENLIS_PATCHED_FILES_${module})
        foreach(file IN LISTS patched_originals)
            if(NOT file MATCHES "\\.(cpp|mm)$")
                message(FATAL_ERROR "A patch of ${module} changes ${file}, but only the module's "
                                    "sources are compiled from the patched copy.")
            endif()
        endforeach()
    endif()

    get_target_property(modules_path juce::${module} INTERFACE_JUCE_MODULE_PATH)
    set(patched "")
    foreach(source IN LISTS ${sources_var})
        string(REPLACE "${modules_path}/${module}/" "${copy}/" source "${source}")
        list(APPEND patched "${source}")
    endforeach()
    set(${sources_var} ${patched} PARENT_SCOPE)
endfunction()
