#pragma once
// What callers keep of a scheduled job group: the group and the version it completes at. A fence
// stays valid after its group finished, even after the group's record was recycled for later
// work (the record's tag only grows, so the old version never comes back).

#include <cstdint>

struct JobGroup;

typedef void JobFunc(void* userData);
// index: 0 .. count - 1 of a for-each group.
typedef void JobForEachFunc(void* userData, unsigned index);

struct JobFence
{
    JobGroup* group = nullptr; // null: nothing to wait for
    int32_t version = 0;

    void Clear() { group = nullptr; version = 0; }
    bool IsNull() const { return group == nullptr; }
    bool operator==(const JobFence& other) const { return group == other.group && version == other.version; }
};
