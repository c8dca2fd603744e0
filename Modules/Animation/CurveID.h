#pragma once
// CurveID: the identity of one animated property across the clips of a legacy Animation (path,
// engine type, attribute, script), and CurveIDLookup, which numbers distinct identities in the
// order they are first inserted. Main thread only.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct TypeRecord;

struct CurveID
{
    core::string path;
    const TypeRecord* type = nullptr;
    core::string attribute;
    int32_t script = 0; // instance ID of the script asset for script fields
    uint32_t hash = 0;

    CurveID() = default;
    CurveID(const char* path, const TypeRecord* type, const char* attribute, int32_t script, uint32_t hash);

    // xxHash32 of the path XOR xxHash32 of the attribute (seed 0x8F37154B); 0, 1 and 2 become 2.
    static uint32_t CalculateHash(const char* path, const char* attribute);
    bool operator==(const CurveID& other) const;
};

// Open addressing over the hashes with their low two bits cleared, so no stored hash can be the
// empty marker (the largest 32-bit value). Nothing is ever removed.
class CurveIDLookup
{
public:
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
    static constexpr uint32_t kReservedEntries = 2048;

    CurveIDLookup();

    // The index of id: the stored one when present, else the entry count before it.
    int Insert(const CurveID& id);
    // -1 when absent.
    int Find(const CurveID& id) const;
    void Clear();
    int GetEntryCount() const { return int(m_Entries.size()); }
    // Entries in index order.
    const CurveID& GetEntry(int index) const { return m_Entries[index]; }
    size_t GetBucketCount() const { return m_Buckets.size(); }

private:
    struct Bucket
    {
        uint32_t hash;
        int32_t index;
    };

    size_t Probe(const CurveID& id, uint32_t key) const;
    void Rehash(size_t bucketCount);

    dynamic_array<Bucket> m_Buckets;
    dynamic_array<CurveID> m_Entries;
};
