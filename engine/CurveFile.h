#pragma once

#include "ReferenceCurve.h"

#include <optional>

namespace quenlis
{

/** The ".qncurve" curve file: a 12-byte header ("RFCV", format version, analysis version) and
    tagged little-endian chunks (META, STAT, WLUF, WBIN, TSER, REGN, BLKS, unknown ones, CURV).

    Curve files are copied between machines, so the reader trusts nothing: every count is checked
    against the bytes its chunk really holds before memory is reserved, and no read leaves its
    chunk. Free functions without shared state; the library calls them on the message thread.
*/

/** Reads only META, STAT and CURV: enough for the library's list. */
constexpr int curveFileHeaderDepth = 1;

/** Reads everything. */
constexpr int curveFileFullDepth = 2;

constexpr int curveFileFormatVersion = 2;

/** The file's bytes. Never fails. */
juce::MemoryBlock writeCurveFile (const ReferenceCurve& curve);

/** Parses a curve file at curveFileHeaderDepth or curveFileFullDepth. On failure the result is
    empty and *error (when given) receives the reason. */
std::optional<ReferenceCurve> readCurveFile (const void* data, size_t size, int depth, juce::String* error);

/** Writes the file through a hidden temporary file that then replaces the target, so a failed
    write leaves the old file. */
bool saveCurveFile (const ReferenceCurve& curve, const juce::File& file);

/** Reads the whole file and parses it at full depth; "can't read <path>" when it can't be read. */
std::optional<ReferenceCurve> loadCurveFile (const juce::File& file, juce::String* error);

} // namespace quenlis
