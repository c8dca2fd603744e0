#pragma once
// Remapper: the two-way table between instance IDs and the objects of serialized files, each
// named by (serialized file index, local identifier). It hands out the positive, even instance
// IDs of persistent objects. While a whole file loads, a block of IDs may be reserved for it:
// inside the block local identifier k has ID first + 2k and takes no table entry.
// No lock of its own: the persistent manager serialises every use.
//
// A file loaded whole may get a run of its own instead (IndexFile): local identifier
// firstLocal + k has ID firstID + 2k, looked up both ways by arithmetic and one state byte, no
// table entry. Identifiers outside the run, and ones removed from it, go through the tables.
//
// Both tables are open-addressing hash sets (no node per entry: a file's load inserts one entry
// per object into each). Nothing walks them in order, so they need no ordering; their home
// buckets follow the keys, so a file's consecutive identifiers and the IDs handed out in a row
// lie side by side.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/hash_set.h"

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Instance IDs come in steps of 2; hashed this way, the ID halved is a core::hash_set's home
// bucket, so records of IDs handed out in a row lie side by side, in ID order.
inline uint32_t InstanceIDHomeBucketHash(int32_t instanceID) { return uint32_t(instanceID) << 3; }

struct SerializedObjectIdentifier
{
    int32_t serializedFileIndex = -1;   // -1: none
    int64_t localIdentifierInFile = 0;

    bool operator<(const SerializedObjectIdentifier& other) const
    {
        if (serializedFileIndex != other.serializedFileIndex)
            return serializedFileIndex < other.serializedFileIndex;
        return localIdentifierInFile < other.localIdentifierInFile;
    }
    bool operator==(const SerializedObjectIdentifier& other) const
    {
        return serializedFileIndex == other.serializedFileIndex && localIdentifierInFile == other.localIdentifierInFile;
    }
};

class Remapper
{
public:
    static constexpr int32_t kMaxInstanceID = 0x7FFFFFFF;

    // Raises the highest ID by delta. Running out of IDs logs an error and ends the process:
    // every later object would alias an existing one.
    void AdvanceHighestID(int32_t delta);

    // Reserves IDs for the local identifiers 0..largestLocalIdentifier of one file, replacing
    // any earlier block. A negative count or one that does not fit in the remaining ID space
    // is refused with an error, leaving everything unchanged: the caller rejects the file.
    bool ReserveRange(int64_t largestLocalIdentifier, int32_t serializedFileIndex, int32_t& outFirst, int32_t& outLast);
    void ClearReservedRange() { m_ReservedFileIndex = -1; }

    // False and (-1, 0) when the ID has no mapping.
    bool FindFileAndLocalID(int32_t instanceID, SerializedObjectIdentifier& outIdentifier) const;
    // 0 for file index -1; otherwise the ID of the pair, made when it is new.
    int32_t GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier);
    // The same; created tells whether this call handed the ID out (then no object can have it yet).
    int32_t GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier, bool& created);
    // GetOrCreateInstanceID for count identifiers of one file, outCreated[i] set to 1 for an ID
    // the call handed out and to 0 otherwise: one look for the file's run, not one an identifier.
    void GetOrCreateInstanceIDs(int32_t serializedFileIndex, const int64_t* localIdentifiers, size_t count, int32_t* outIDs, uint8_t* outCreated);
    // Forgets a table entry; IDs of the reserved block have none.
    void RemoveInstanceID(int32_t instanceID);
    // Room for count more entries without a rebuild (a whole file about to be loaded).
    void ReserveEntries(size_t count);
    // Gives the file's identifiers lowestLocal..highestLocal a run of IDs of their own, handed
    // out as each is first asked for. Only for a file without a run or table entries, whose
    // identifiers are dense (the span at most twice count, plus a little) and fit the ID space.
    // True when a run (made now or before) covers the span; false otherwise, and the tables
    // serve what no run covers, as before.
    bool IndexFile(int32_t serializedFileIndex, int64_t lowestLocal, int64_t highestLocal, size_t count);

    int32_t GetHighestID() const { return m_HighestID; }
    int32_t GetReservedFileIndex() const { return m_ReservedFileIndex; }
    size_t GetEntryCount() const { return m_InstanceIDs.size() + m_RunEntries; }

private:
    // The reserved block holds the identifier: arithmetic only for identifiers inside it.
    bool IsInReservedRange(const SerializedObjectIdentifier& identifier) const;

    // One file's run. A slot is free (its ID not handed out yet), live, or removed: a removed
    // identifier gets a table ID, as the object that had the run's ID may still hold it.
    enum SlotState : uint8_t { kSlotFree = 0, kSlotLive = 1, kSlotRemoved = 2 };
    struct FileRun
    {
        int64_t firstLocal = 0;
        int32_t firstID = 0;
        int32_t lastID = 0;
        int32_t serializedFileIndex = -1;
        size_t live = 0;
        dynamic_array<uint8_t> slots{ kMemSerialization };
    };
    FileRun* RunOfFile(int32_t serializedFileIndex) const
    {
        return serializedFileIndex >= 0 && size_t(serializedFileIndex) < m_RunOfFile.size() ? m_RunOfFile[size_t(serializedFileIndex)].get() : nullptr;
    }
    FileRun* RunOfInstanceID(int32_t instanceID) const;
    // The run's ID of localIdentifier, handed out now (created set) if it was free; false when
    // the run does not cover it or it was removed (the tables serve it then).
    bool TakeRunID(FileRun& run, int64_t localIdentifier, int32_t& outID, bool& created);
    void CountTableEntry(int32_t serializedFileIndex, int delta);

    // One pairing, 16 bytes, held by both tables (each finds it by its own key).
    struct Entry
    {
        int64_t localIdentifier;
        int32_t serializedFileIndex;
        int32_t instanceID;

        SerializedObjectIdentifier Identifier() const { return SerializedObjectIdentifier{ serializedFileIndex, localIdentifier }; }
    };
    struct IdentifierHash
    {
        // Consecutive local identifiers of one file get consecutive home buckets (bits 4 and
        // up), each file's run starting elsewhere.
        static uint32_t Of(int32_t serializedFileIndex, int64_t localIdentifier)
        {
            const uint64_t local = uint64_t(localIdentifier);
            return (uint32_t(local) + uint32_t(local >> 32) * 0x85EBCA6Bu + uint32_t(serializedFileIndex) * 0x9E3779B9u) << 4;
        }
        uint32_t operator()(const SerializedObjectIdentifier& identifier) const { return Of(identifier.serializedFileIndex, identifier.localIdentifierInFile); }
        uint32_t operator()(const Entry& entry) const { return Of(entry.serializedFileIndex, entry.localIdentifier); }
    };
    struct IdentifierEqual
    {
        bool operator()(const Entry& entry, const SerializedObjectIdentifier& identifier) const
        {
            return entry.serializedFileIndex == identifier.serializedFileIndex && entry.localIdentifier == identifier.localIdentifierInFile;
        }
        bool operator()(const Entry& a, const Entry& b) const { return a.serializedFileIndex == b.serializedFileIndex && a.localIdentifier == b.localIdentifier; }
    };
    struct InstanceHash
    {
        uint32_t operator()(int32_t instanceID) const { return InstanceIDHomeBucketHash(instanceID); }
        uint32_t operator()(const Entry& entry) const { return InstanceIDHomeBucketHash(entry.instanceID); }
    };
    struct InstanceEqual
    {
        bool operator()(const Entry& entry, int32_t instanceID) const { return entry.instanceID == instanceID; }
        bool operator()(const Entry& a, const Entry& b) const { return a.instanceID == b.instanceID; }
    };
    typedef core::hash_set<Entry, IdentifierHash, IdentifierEqual> IdentifierTable;
    typedef core::hash_set<Entry, InstanceHash, InstanceEqual> InstanceTable;

    IdentifierTable m_Identifiers{ kMemSerialization };
    InstanceTable m_InstanceIDs{ kMemSerialization };
    int32_t m_HighestID = 0;
    int32_t m_ReservedFirst = 0;
    int32_t m_ReservedLast = 0;
    int32_t m_ReservedFileIndex = -1;

    // Runs by file index, and the same runs in ID order (each new run's IDs follow the last's).
    std::vector<std::unique_ptr<FileRun>> m_RunOfFile;
    std::vector<FileRun*> m_RunsByID;
    size_t m_RunEntries = 0;
    // Table entries by file index: a run is only made for a file that has none.
    std::vector<uint32_t> m_TableEntriesOfFile;
};
