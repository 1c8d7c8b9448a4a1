#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace quenlis
{

/** The process-wide instance of T: the first caller creates it with make(), every caller shares
    it, and the last owner's release destroys it. The spin lock is held only while the instance
    is looked up or created. Any thread. */
template <typename T, typename Make>
std::shared_ptr<T> processShared (Make&& make)
{
    static juce::SpinLock lock;
    static std::weak_ptr<T> current;

    const juce::SpinLock::ScopedLockType scope (lock);

    if (auto live = current.lock())
        return live;

    std::shared_ptr<T> created = make();
    current = created;
    return created;
}

} // namespace quenlis
