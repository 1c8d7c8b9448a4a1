# Install rules and the Debian package.
#
# `cmake --install build [--prefix P]` (P is /usr/local by default) lays out what Linux hosts and
# desktops look for:
#   P/lib/lv2/Quenlis.lv2/             the LV2 bundle            (component lv2)
#   P/lib/vst3/Quenlis.vst3/           the VST3 bundle           (component vst3)
#   P/bin/quenlis                      the Standalone app        (component app, with the rest)
#   P/share/applications/quenlis.desktop, P/share/icons/hicolor/SIZE/apps/quenlis.png,
#   P/share/man/man1/quenlis.1.gz, P/share/doc/quenlis/
# The plug-in folders are not the multiarch library folder: hosts search lib/lv2 and lib/vst3.
# scripts/install-user.sh installs the same files into the home folder. `cpack -G DEB` in the
# build folder packages this layout under /usr.

include(GNUInstallDirs)

set(QUENLIS_PACKAGE_NAME quenlis)
set(QUENLIS_MAINTAINER "Brellow <support@brellow.audio>")
set(QUENLIS_LINUX_DIR ${PROJECT_SOURCE_DIR}/resources/linux)
set(QUENLIS_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${QUENLIS_PACKAGE_NAME})

# Plug-in bundles. Their binaries go through install(TARGETS), so `--strip` and CPack strip them;
# the framework's generated description files come from the bundle folder beside them.
install(TARGETS Quenlis_LV2
    LIBRARY DESTINATION lib/lv2/Quenlis.lv2 COMPONENT lv2)
install(DIRECTORY $<TARGET_FILE_DIR:Quenlis_LV2>/
    DESTINATION lib/lv2/Quenlis.lv2 COMPONENT lv2
    FILES_MATCHING PATTERN "*.ttl")

get_target_property(QUENLIS_VST3_BINARY_DIR Quenlis_VST3 LIBRARY_OUTPUT_DIRECTORY)
get_filename_component(QUENLIS_VST3_ARCH_DIR "${QUENLIS_VST3_BINARY_DIR}" NAME)
install(TARGETS Quenlis_VST3
    LIBRARY DESTINATION lib/vst3/Quenlis.vst3/Contents/${QUENLIS_VST3_ARCH_DIR} COMPONENT vst3)

# The Standalone app, under the lower-case command name users type.
install(PROGRAMS $<TARGET_FILE:Quenlis_Standalone>
    DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ${QUENLIS_PACKAGE_NAME} COMPONENT app)
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\"
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${QUENLIS_PACKAGE_NAME}\"
            RESULT_VARIABLE result)
        if(result)
            message(FATAL_ERROR \"strip failed: \${result}\")
        endif()
    endif()" COMPONENT app)

install(FILES ${QUENLIS_LINUX_DIR}/quenlis.desktop
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT app)

# The app's icon is the logo the window draws, rendered at build time at the themes' sizes.
add_executable(quenlis_app_icon_writer
    ${PROJECT_SOURCE_DIR}/formats/AppIconWriter.cpp
    ${PROJECT_SOURCE_DIR}/ui/base/Logo.cpp)
target_include_directories(quenlis_app_icon_writer PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(quenlis_app_icon_writer PRIVATE quenlis_juce_gui quenlis_warnings)

set(QUENLIS_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(QUENLIS_ICON_DIR ${CMAKE_CURRENT_BINARY_DIR}/install/icons)
set(QUENLIS_ICON_FILES "")
foreach(size IN LISTS QUENLIS_ICON_SIZES)
    list(APPEND QUENLIS_ICON_FILES ${QUENLIS_ICON_DIR}/${size}x${size}/apps/${QUENLIS_PACKAGE_NAME}.png)
endforeach()
add_custom_command(OUTPUT ${QUENLIS_ICON_FILES}
    COMMAND quenlis_app_icon_writer ${QUENLIS_ICON_DIR} ${QUENLIS_PACKAGE_NAME} ${QUENLIS_ICON_SIZES}
    DEPENDS quenlis_app_icon_writer
    VERBATIM)
add_custom_target(quenlis_app_icons ALL DEPENDS ${QUENLIS_ICON_FILES})
install(DIRECTORY ${QUENLIS_ICON_DIR}/
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor COMPONENT app)

# Manual page and the package documents, compressed as Debian wants them (gzip -n keeps no
# time stamp, so the same sources give the same files).
find_program(QUENLIS_GZIP gzip REQUIRED)
string(TIMESTAMP QUENLIS_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(QUENLIS_GENERATED_DOCS ${CMAKE_CURRENT_BINARY_DIR}/install/docs)
configure_file(${QUENLIS_LINUX_DIR}/quenlis.1 ${QUENLIS_GENERATED_DOCS}/quenlis.1 @ONLY)
configure_file(${QUENLIS_LINUX_DIR}/changelog.in ${QUENLIS_GENERATED_DOCS}/changelog @ONLY)
foreach(doc quenlis.1 changelog)
    execute_process(COMMAND ${QUENLIS_GZIP} -9 -n -c ${doc}
        WORKING_DIRECTORY ${QUENLIS_GENERATED_DOCS}
        OUTPUT_FILE ${QUENLIS_GENERATED_DOCS}/${doc}.gz
        RESULT_VARIABLE gzip_result)
    if(gzip_result)
        message(FATAL_ERROR "gzip ${doc}: ${gzip_result}")
    endif()
endforeach()
install(FILES ${QUENLIS_GENERATED_DOCS}/quenlis.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT app)
install(FILES ${QUENLIS_LINUX_DIR}/copyright ${QUENLIS_GENERATED_DOCS}/changelog.gz
    DESTINATION ${QUENLIS_DOC_DIR} COMPONENT app)

# The Debian package: the same layout under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${QUENLIS_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Brellow")
set(CPACK_PACKAGE_CONTACT "${QUENLIS_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://brellow.audio")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reference comparison plug-in (LV2, VST3, standalone)")
set(CPACK_PACKAGE_DESCRIPTION
"Quenlis compares the mix on a DAW's master bus with reference tracks you
trust: its tonal balance in 240 bands against the range in which each
reference's balance usually sits, its loudness (momentary, short-term and
integrated LUFS, loudness range, true peak, RMS and VU levels) and its stereo
image. It lets you listen to the reference in place of the mix, matched in
loudness, from named regions with optional looping.

This package contains the LV2 and VST3 plug-ins and the standalone
application.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Dependencies on the linked shared libraries come from dpkg-shlibdeps. The window-system
# libraries are loaded by name when a window opens, so no linker records them: they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1")
# Revealing a file and opening a web page go through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# The app loads the JACK library when it looks for a JACK server; without it, ALSA alone.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libjack-jackd2-0 | libjack-0.125")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
