#pragma once
// Remapper: the two-way table between instance IDs and the objects of serialized files, each
// named by (serialized file index, local identifier). It hands out the positive, even instance
// IDs of persistent objects. While a whole file loads, a block of IDs may be reserved for it:
// inside the block local identifier k has ID first + 2k and takes no table entry.
// No lock of its own: the persistent manager serialises every use.

#include "Runtime/Allocator/STLAllocator.h"

#include <cstdint>
#include <map>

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
    // Forgets a table entry; IDs of the reserved block have none.
    void RemoveInstanceID(int32_t instanceID);

    int32_t GetHighestID() const { return m_HighestID; }
    int32_t GetReservedFileIndex() const { return m_ReservedFileIndex; }
    size_t GetEntryCount() const { return m_InstanceIDs.size(); }

private:
    // The reserved block holds the identifier: arithmetic only for identifiers inside it.
    bool IsInReservedRange(const SerializedObjectIdentifier& identifier) const;

    typedef std::map<SerializedObjectIdentifier, int32_t, std::less<SerializedObjectIdentifier>,
        stl_allocator<std::pair<const SerializedObjectIdentifier, int32_t>, kMemSerializationId>> IdentifierTable;
    typedef std::map<int32_t, SerializedObjectIdentifier, std::less<int32_t>,
        stl_allocator<std::pair<const int32_t, SerializedObjectIdentifier>, kMemSerializationId>> InstanceTable;

    IdentifierTable m_Identifiers;
    InstanceTable m_InstanceIDs;
    int32_t m_HighestID = 0;
    int32_t m_ReservedFirst = 0;
    int32_t m_ReservedLast = 0;
    int32_t m_ReservedFileIndex = -1;
};
