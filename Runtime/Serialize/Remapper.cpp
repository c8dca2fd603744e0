#include "Runtime/Serialize/Remapper.h"

#include "Runtime/Logging/LogTiers.h"

#include <cstdlib>

#define TRELM_LOG_SOURCE "Runtime/Serialize/Remapper.cpp"

void Remapper::AdvanceHighestID(int32_t delta)
{
    if (kMaxInstanceID - m_HighestID < delta)
    {
        TRELM_ERROR("The highest instance ID in the Remapper has overflown. The application will now exit.");
        std::abort();
    }
    m_HighestID += delta;
}

bool Remapper::ReserveRange(int64_t largestLocalIdentifier, int32_t serializedFileIndex, int32_t& outFirst, int32_t& outLast)
{
    // The block takes 2 + 2 x count IDs; checked in 64 bits before anything moves.
    const int64_t room = static_cast<int64_t>(kMaxInstanceID) - m_HighestID;
    TRELM_ERROR_FAIL_COND_V(largestLocalIdentifier < 0 || room < 2 || largestLocalIdentifier > (room - 2) / 2, false, "Cannot reserve instance IDs for local identifiers up to %lld: they do not fit in the instance ID range.",
        static_cast<long long>(largestLocalIdentifier));
    AdvanceHighestID(2);
    outFirst = m_HighestID;
    AdvanceHighestID(static_cast<int32_t>(2 * largestLocalIdentifier));
    outLast = m_HighestID;
    m_ReservedFirst = outFirst;
    m_ReservedLast = outLast;
    m_ReservedFileIndex = serializedFileIndex;
    return true;
}

bool Remapper::IsInReservedRange(const SerializedObjectIdentifier& identifier) const
{
    return m_ReservedFileIndex != -1 && identifier.serializedFileIndex == m_ReservedFileIndex
        && identifier.localIdentifierInFile >= 0
        && identifier.localIdentifierInFile <= (static_cast<int64_t>(m_ReservedLast) - m_ReservedFirst) / 2;
}

bool Remapper::FindFileAndLocalID(int32_t instanceID, SerializedObjectIdentifier& outIdentifier) const
{
    if (m_ReservedFileIndex != -1 && instanceID >= m_ReservedFirst && instanceID <= m_ReservedLast)
    {
        outIdentifier.serializedFileIndex = m_ReservedFileIndex;
        outIdentifier.localIdentifierInFile = (instanceID - m_ReservedFirst) / 2;
        return true;
    }
    const InstanceTable::const_iterator found = m_InstanceIDs.find(instanceID);
    if (found != m_InstanceIDs.end())
    {
        outIdentifier = found->Identifier();
        return true;
    }
    outIdentifier = SerializedObjectIdentifier{ -1, 0 };
    return false;
}

int32_t Remapper::GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier)
{
    bool created = false;
    return GetOrCreateInstanceID(identifier, created);
}

int32_t Remapper::GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier, bool& created)
{
    created = false;
    if (identifier.serializedFileIndex == -1)
        return 0;
    // Identifiers outside the block (negative, or beyond the file's largest) go through the
    // table, so they can never land on another object's ID.
    if (IsInReservedRange(identifier))
        return m_ReservedFirst + 2 * static_cast<int32_t>(identifier.localIdentifierInFile);

    const std::pair<IdentifierTable::iterator, bool> entry = m_Identifiers.insert(Entry{ identifier.localIdentifierInFile, identifier.serializedFileIndex, 0 });
    if (!entry.second)
        return entry.first->instanceID;
    AdvanceHighestID(2);
    entry.first->instanceID = m_HighestID;
    m_InstanceIDs.insert(*entry.first);
    created = true;
    return m_HighestID;
}

void Remapper::RemoveInstanceID(int32_t instanceID)
{
    InstanceTable::iterator found = m_InstanceIDs.find(instanceID);
    if (found == m_InstanceIDs.end())
        return;
    m_Identifiers.erase(found->Identifier());
    m_InstanceIDs.erase(found);
    // The last entry gone (every object of the loaded files destroyed): the tables' memory too.
    if (m_InstanceIDs.size() == 0)
    {
        m_Identifiers.clear();
        m_InstanceIDs.clear();
    }
}

void Remapper::ReserveEntries(size_t count)
{
    m_Identifiers.reserve(m_Identifiers.size() + count);
    m_InstanceIDs.reserve(m_InstanceIDs.size() + count);
}
