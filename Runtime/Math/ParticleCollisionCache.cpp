/*
 * Remembers collision results per cell and direction class in a hash set, so nearby queries share
 * one result. Store and Lookup both build their key with MakeKey, so a lookup has to pass the
 * voxelSize used when storing.
 */
#include "Runtime/Math/ParticleCollisionCache.h"

#include "Runtime/Math/SaturatedFloor.h"
#include "Runtime/Utilities/CityHash.h"

#include <cmath>

int ParticleCollisionCache::DirectionClass(const Vector3f& d)
{
    const float ax = std::fabs(d.x);
    const float ay = std::fabs(d.y);
    const float az = std::fabs(d.z);
    // Ties go to x, then y, and zero counts as negative, so the zero vector gives 1.
    if (ax >= ay && ax >= az)
        return d.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return d.y > 0.0f ? 2 : 3;
    return d.z > 0.0f ? 4 : 5;
}

uint64_t ParticleCollisionCache::MakeKey(const Vector3f& position, const Vector3f& direction, float voxelSize)
{
    const int32_t cell[3] =
    {
        FloorToInt32Saturated(position.x / voxelSize),
        FloorToInt32Saturated(position.y / (4.0f * voxelSize)),
        FloorToInt32Saturated(position.z / voxelSize),
    };
    // The class changes only the low three bits, which EntryHash drops: all directions of a cell
    // share one hash value and differ by key.
    return CityHash64(cell, sizeof(cell)) ^ uint64_t(DirectionClass(direction));
}

bool ParticleCollisionCache::Store(const Vector3f& position, const Vector3f& direction, const Vector3f& a, const Vector3f& b,
    int32_t valueA, int32_t valueB, float voxelSize)
{
    const Entry entry { MakeKey(position, direction, voxelSize), a, b, valueA, valueB };
    auto result = m_Entries.insert(entry);
    // insert keeps an existing entry with this key, so it is overwritten here.
    if (!result.second)
        *result.first = entry;
    return true;
}

bool ParticleCollisionCache::Lookup(const Vector3f& position, const Vector3f& direction, Vector3f& a, Vector3f& b,
    int32_t& valueA, int32_t& valueB, float voxelSize) const
{
    auto it = m_Entries.find(MakeKey(position, direction, voxelSize));
    if (it == m_Entries.end())
        return false;
    a = it->a;
    b = it->b;
    valueA = it->valueA;
    valueB = it->valueB;
    return true;
}
