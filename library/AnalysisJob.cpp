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
        case AnalysisOutcome::noPermission:  return "This file can't be opened: you don't have permission to read it.";
    }

    return "This file can't be decoded.";
}

} // namespace quenlis
