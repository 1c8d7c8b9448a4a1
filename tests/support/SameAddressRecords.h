#pragma once

#include "engine/ReferenceCurve.h"

#include <cassert>
#include <memory>
#include <new>

namespace quenlis::test
{

/** Records made one after another in one piece of storage: each new record has the address of
    the one freed before it, as an allocator may hand out. The storage outlives every record. */
class SameAddressRecords
{
public:
    SameAddressRecords() = default;
    ~SameAddressRecords()   { assert (! live); }

    /** A record with the contents at the storage's address; the previous one must be freed. */
    std::shared_ptr<const ReferenceCurve> make (ReferenceCurve contents)
    {
        assert (! live);
        live = true;
        auto* record = new (storage) ReferenceCurve (std::move (contents));
        return { record, [this] (const ReferenceCurve* r)
                 {
                     r->~ReferenceCurve();
                     live = false;
                 } };
    }

    bool isLive() const noexcept     { return live; }

private:
    alignas (ReferenceCurve) unsigned char storage[sizeof (ReferenceCurve)];
    bool live = false;

    SameAddressRecords (const SameAddressRecords&) = delete;
    SameAddressRecords& operator= (const SameAddressRecords&) = delete;
};

} // namespace quenlis::test
