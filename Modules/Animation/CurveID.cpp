/*
 * Reduces a path and attribute to one hash and numbers identities through buckets that point into
 * a dense entry array. Find and Insert share Probe, which compares the short key before the full
 * identity. Growth rebuilds only the buckets from m_Entries, so an index once given stays valid
 * until Clear.
 */
#include "Modules/Animation/CurveID.h"

#include <cstring>
#include <xxhash.h>

namespace
{
constexpr uint32_t kSeed = 0x8F37154Bu;

uint32_t BucketKey(uint32_t hash)
{
    // The largest key is 0xFFFFFFFC, below kEmpty. Hashes 8 to 11 all give key 8, so equal keys
    // still need the identity comparison.
    return hash & ~3u;
}
} // namespace

CurveID::CurveID(const char* path_, const TypeRecord* type_, const char* attribute_, int32_t script_, uint32_t hash_)
    : path(path_)
    , type(type_)
    , attribute(attribute_)
    , script(script_)
    , hash(hash_ != 0 ? hash_ : CalculateHash(path_, attribute_))
{
}

uint32_t CurveID::CalculateHash(const char* path, const char* attribute)
{
    const uint32_t hash = XXH32(path, std::strlen(path), kSeed) ^ XXH32(attribute, std::strlen(attribute), kSeed);
    return hash <= 2 ? 2 : hash;
}

bool CurveID::operator==(const CurveID& other) const
{
    return hash == other.hash && type == other.type && script == other.script && path == other.path && attribute == other.attribute;
}

CurveIDLookup::CurveIDLookup()
    : m_Buckets(kMemAnimation)
    , m_Entries(kMemAnimation)
{
    Clear();
}

void CurveIDLookup::Clear()
{
    m_Entries.clear();
    m_Entries.reserve(kReservedEntries);
    m_Buckets.clear();
    m_Buckets.resize_initialized(kReservedEntries * 2, Bucket{kEmpty, -1});
}

// The bucket holding id, else the empty bucket that ends its probe run.
size_t CurveIDLookup::Probe(const CurveID& id, uint32_t key) const
{
    const size_t mask = m_Buckets.size() - 1;
    // Offsets from the first bucket run 1, 3, 6, 10; with a power-of-two bucket count this reaches
    // every bucket.
    for (size_t i = key & mask, step = 1;; i = (i + step++) & mask)
    {
        const Bucket& bucket = m_Buckets[i];
        if (bucket.hash == kEmpty)
            return i;
        if (bucket.hash == key && m_Entries[bucket.index] == id)
            return i;
    }
}

int CurveIDLookup::Find(const CurveID& id) const
{
    // An empty bucket holds index -1, so a miss needs no test of its own.
    return m_Buckets[Probe(id, BucketKey(id.hash))].index;
}

int CurveIDLookup::Insert(const CurveID& id)
{
    const uint32_t key = BucketKey(id.hash);
    Bucket* bucket = &m_Buckets[Probe(id, key)];
    if (bucket->hash != kEmpty)
        return bucket->index;
    // Keep at most half the buckets in use, so every probe run ends at an empty one.
    if ((m_Entries.size() + 1) * 2 > m_Buckets.size())
    {
        // First reached by the 2049th distinct identity, as 2049 * 2 exceeds 4096. The bucket
        // found earlier belongs to the old layout, hence the second probe.
        Rehash(m_Buckets.size() * 2);
        bucket = &m_Buckets[Probe(id, key)];
    }
    const int index = int(m_Entries.size());
    m_Entries.push_back(id);
    *bucket = Bucket{key, index};
    return index;
}

void CurveIDLookup::Rehash(size_t bucketCount)
{
    m_Buckets.clear();
    m_Buckets.resize_initialized(bucketCount, Bucket{kEmpty, -1});
    const size_t mask = bucketCount - 1;
    for (size_t index = 0; index < m_Entries.size(); ++index)
    {
        const uint32_t key = BucketKey(m_Entries[index].hash);
        size_t i = key & mask;
        // The entries are already distinct, so any free bucket on the run will do.
        for (size_t step = 1; m_Buckets[i].hash != kEmpty; i = (i + step++) & mask) {}
        m_Buckets[i] = Bucket{key, int32_t(index)};
    }
}
