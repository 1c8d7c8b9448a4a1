#pragma once

#include "engine/ReferenceCurve.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace quenlis
{

/** The analysis version that analyseFile writes into new curves. */
constexpr std::int32_t currentAnalysisVersion = 2;

/** What the user chose for the curve of an analysis job. */
struct SaveRequest
{
    juce::String name;                      // trimmed when used; empty keeps the analysed title
    juce::String folder;                    // library folder relative to the root; "" = top level
    juce::String colour { "#7D86FF" };
    bool replaceExisting = false;           // overwrite a reference of the same name in the folder
    juce::String replaceId;                 // id of the reference a re-analysis replaces
    bool replaceSource = false;             // when replacing: keep the new curve's source fields
    juce::String sourceApp;                 // not empty marks a captured reference
    juce::String capturedAudioPath;
};

/** How the save of an analysed curve into the library went. */
struct SaveOutcome
{
    bool saved = false;
    juce::String id;
    juce::String name;                      // with any suffix that kept it unique
    juce::String error;                     // empty on success
};

/** The record of one analysis job, as the views read it when the service tells its job listeners
    that a job changed (a copy taken under the job mutex). */
struct JobState
{
    juce::String file;                      // full path of the audio file
    juce::String title;
    double progress = 0.0;                  // 0 ... 1
    bool finished = false;
    bool saveWhenDone = false;
    bool saved = false;
    SaveRequest request;
    juce::String message;                   // outcome text or save error; empty while running or after success
    juce::String savedId;
    juce::String savedName;                 // the saved entry's name, with any suffix that kept it unique
    std::shared_ptr<const ReferenceCurve> curve;
    double integrated = -std::numeric_limits<double>::infinity();   // LUFS
    std::int32_t windowsUsed = 0;
    std::int32_t windowCount = 0;
};

/** Result code of an analysis job. */
enum class AnalysisOutcome
{
    success = 0,
    undecodable = 1,
    tooShort = 2,
    mostlySilent = 3,
    cancelled = 4,
    noPermission = 5        // the file is there, but this process may not read it
};

/** The text a job's outcome puts in JobState::message ("" for success). */
juce::String outcomeMessage (AnalysisOutcome outcome);

/** What the analysis of one file gives: the outcome and, on success, the curve. */
struct AnalysisResult
{
    AnalysisOutcome outcome = AnalysisOutcome::undecodable;
    std::optional<ReferenceCurve> curve;
};

/** Called by a running analysis with its progress (0 ... 1) and a partial curve. */
using AnalysisProgress = std::function<void (double, const ReferenceCurve&)>;

/** Asked by a running analysis at every block: true when it should stop. */
using AnalysisCancelled = std::function<bool()>;

/** The body of an analysis job, run on a pool thread. */
using AnalysisFunction = std::function<AnalysisResult (const juce::String& path,
                                                       const AnalysisProgress& progress,
                                                       const AnalysisCancelled& cancelled)>;

/** Analyses an audio file into a reference curve (pool thread). */
AnalysisResult analyseFile (const juce::String& path,
                            const AnalysisProgress& progress,
                            const AnalysisCancelled& cancelled);

} // namespace quenlis
