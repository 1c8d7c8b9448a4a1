#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace quenlis
{

/** The process-wide low-priority thread "Quenlis live" (Linux shows 15 characters of a thread
    name) on which every instance's live spectrum worker runs its time slices. Shared through
    getShared(); the last owner's release stops it (2 s time-out). */
class AnalysisThread : public juce::TimeSliceThread
{
public:
    AnalysisThread();
    ~AnalysisThread() override;

    /** The running thread of this process, created and started by the first caller. */
    static std::shared_ptr<AnalysisThread> getShared();

private:
    JUCE_DECLARE_NON_COPYABLE (AnalysisThread)
};

} // namespace quenlis
