#include "AnalysisThread.h"
#include "ProcessShared.h"

namespace quenlis
{

AnalysisThread::AnalysisThread()
    : juce::TimeSliceThread ("Quenlis live")
{
}

AnalysisThread::~AnalysisThread()
{
    // Signalled and joined, never killed: a forced stop would abort the host's process.
    signalThreadShouldExit();
    notify();
    waitForThreadToExit (-1);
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
