#pragma once

#include <memory>

namespace quenlis
{

/** Which shared record a cached drawing or range was made from, compared by owner: a freed
    record's address may come back for a new one, its owner cannot while this identity holds a
    weak reference to it. Empty for no record. A value type; message thread. */
class RecordIdentity
{
public:
    RecordIdentity() = default;

    template <typename Record>
    explicit RecordIdentity (const std::shared_ptr<Record>& record) : owner (record) {}

    bool operator== (const RecordIdentity& other) const noexcept
    {
        return ! owner.owner_before (other.owner) && ! other.owner.owner_before (owner);
    }

    bool operator!= (const RecordIdentity& other) const noexcept   { return ! operator== (other); }

private:
    std::weak_ptr<const void> owner;
};

} // namespace quenlis
