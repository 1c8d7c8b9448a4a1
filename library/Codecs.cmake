# Audio decoding: JUCE's readers plus the FFmpeg readers for MP3, AAC/M4A and CAF. A library of its
# own, linked privately by the library and by each target that includes its headers, so that the
# engine and what links it alone go without FFmpeg. QUENLIS_CODECS_SOURCES lists its sources, for a
# folder-wide glob to leave out.
pkg_check_modules(QUENLIS_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswresample libavutil)

set(QUENLIS_CODECS_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AudioFormats.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FfmpegAudioFormat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FiniteSamplesReader.cpp)

add_library(quenlis_codecs STATIC ${QUENLIS_CODECS_SOURCES})
target_include_directories(quenlis_codecs PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quenlis_codecs
    PUBLIC quenlis_juce_base
    PRIVATE PkgConfig::QUENLIS_FFMPEG quenlis_warnings)
