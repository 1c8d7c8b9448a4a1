#include "AnalysisThread.h"
#include "ProcessShared.h"

namespace quenlis
{

namespace
{
    constexpr int stopTimeoutMs = 2000;
}

AnalysisThread::AnalysisThread()
    : juce::TimeSliceThread ("Quenlis analysis")
{
}

AnalysisThread::~AnalysisThread()
{
    stopThread (stopTimeoutMs);
}

std::shared_ptr<AnalysisThread> AnalysisThread::getShared()
{
    return processShared<AnalysisThread> ([]
    {
        auto created = std::make_shared<AnalysisThread>();
        created->startThread (juce::Thread::Priority::low);
        return created;
    });
}

} // namespace quenlis
