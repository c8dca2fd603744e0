#pragma once
// ParticleCollisionCache: cached collision results of the particle collision module's
// approximate path, keyed by a quantised position and a direction class. Cells are voxelSize
// wide and deep and four times that tall; the direction class is the dominant axis of the
// movement and its sign (+x 0, -x 1, +y 2, -y 3, +z 4, -z 5). One thread at a time.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class ParticleCollisionCache
{
public:
    explicit ParticleCollisionCache(MemLabelId label = kMemHashMap) : m_Entries(label) {}

    // Inserts or overwrites the result for the position's cell and the direction's class.
    bool Store(const Vector3f& position, const Vector3f& direction, const Vector3f& a, const Vector3f& b,
        int32_t valueA, int32_t valueB, float voxelSize);
    // True and the stored result, or false.
    bool Lookup(const Vector3f& position, const Vector3f& direction, Vector3f& a, Vector3f& b,
        int32_t& valueA, int32_t& valueB, float voxelSize) const;

    size_t GetCount() const { return m_Entries.size(); }
    void Clear() { m_Entries.clear(); }

    // CityHash64 of the cell's three int32 coordinates, XOR the direction class.
    static uint64_t MakeKey(const Vector3f& position, const Vector3f& direction, float voxelSize);
    static int DirectionClass(const Vector3f& direction);

private:
    struct Entry
    {
        uint64_t key;
        Vector3f a;
        Vector3f b;
        int32_t valueA;
        int32_t valueB;
    };

    // The key's top half is the hash, so its bits 36 and up pick the home bucket.
    struct EntryHash
    {
        uint32_t operator()(uint64_t key) const { return uint32_t(key >> 32); }
        uint32_t operator()(const Entry& entry) const { return uint32_t(entry.key >> 32); }
    };

    struct EntryEqual
    {
        bool operator()(const Entry& entry, uint64_t key) const { return entry.key == key; }
        bool operator()(const Entry& a, const Entry& b) const { return a.key == b.key; }
    };

    core::hash_set<Entry, EntryHash, EntryEqual> m_Entries;
};
