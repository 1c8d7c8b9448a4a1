#include "AnalysisJob.h"

namespace quenlis
{

juce::String outcomeMessage (AnalysisOutcome outcome)
{
    switch (outcome)
    {
        case AnalysisOutcome::success:       return {};
        case AnalysisOutcome::undecodable:   return "This file can't be decoded.";
        case AnalysisOutcome::tooShort:      return "This file is shorter than 10 seconds.";
        case AnalysisOutcome::mostlySilent:  return "This file is mostly silent.";
        case AnalysisOutcome::cancelled:     return "Cancelled.";
    }

    return "This file can't be decoded.";
}

// Stand-in until the file analysis exists: every file reads as undecodable.
AnalysisResult analyseFile (const juce::String&, const AnalysisProgress&, const AnalysisCancelled& cancelled)
{
    AnalysisResult result;
    result.outcome = (cancelled && cancelled()) ? AnalysisOutcome::cancelled : AnalysisOutcome::undecodable;
    return result;
}

} // namespace quenlis
