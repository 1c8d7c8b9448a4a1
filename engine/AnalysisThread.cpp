#include "AnalysisThread.h"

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
    static juce::SpinLock lock;
    static std::weak_ptr<AnalysisThread> instance;

    const juce::SpinLock::ScopedLockType sl (lock);

    if (auto existing = instance.lock())
        return existing;

    auto created = std::make_shared<AnalysisThread>();
    created->startThread (juce::Thread::Priority::low);
    instance = created;
    return created;
}

} // namespace quenlis
