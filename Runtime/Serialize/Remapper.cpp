/*
 * Maps pairs of serialized file index and local identifier to instance IDs and back, handing out
 * new IDs in steps of two from one counter that only rises. A pair is resolved from one of three
 * places, tried in this order: a single reserved block, a per-file run whose IDs are computed from
 * a slot position, and a pair of lookup tables for the rest. The reverse lookup follows the same
 * order. ReserveRange and IndexFile claim whole stretches of IDs in advance, so a file has to be
 * indexed before any of its identifiers enter the tables.
 */
#include "Runtime/Serialize/Remapper.h"

#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cstdlib>

#define TRELM_LOG_SOURCE "Runtime/Serialize/Remapper.cpp"

// Compares by subtraction because adding delta first could overflow int32. Running out ends the
// process: a wrapped counter would hand out IDs that already name other objects.
void Remapper::AdvanceHighestID(int32_t delta)
{
    if (kMaxInstanceID - m_HighestID < delta)
    {
        TRELM_ERROR("The highest instance ID in the Remapper has overflown. The application will now exit.");
        std::abort();
    }
    m_HighestID += delta;
}

// Claims one contiguous block in which local identifier n has the ID outFirst + 2n. With the
// counter at 100 and a largest identifier of 5, outFirst is 102 and outLast is 112. On failure the
// counter, the outputs and any earlier block stay untouched.
bool Remapper::ReserveRange(int64_t largestLocalIdentifier, int32_t serializedFileIndex, int32_t& outFirst, int32_t& outLast)
{
    // The block takes 2 + 2 x count IDs; checked in 64 bits before anything moves.
    const int64_t room = static_cast<int64_t>(kMaxInstanceID) - m_HighestID;
    // The room < 2 test is needed by itself: with room 1, (1 - 2) / 2 truncates to 0 and a largest
    // identifier of 0 would pass. Passing this check also means the two advances below cannot
    // abort.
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

// The upper bound is recovered from the ID block: IDs 102 to 112 cover local identifiers 0 to 5. A
// file index of -1 means no block is reserved.
bool Remapper::IsInReservedRange(const SerializedObjectIdentifier& identifier) const
{
    return m_ReservedFileIndex != -1 && identifier.serializedFileIndex == m_ReservedFileIndex
        && identifier.localIdentifierInFile >= 0
        && identifier.localIdentifierInFile <= (static_cast<int64_t>(m_ReservedLast) - m_ReservedFirst) / 2;
}

// On failure the output is {-1, 0}, and GetOrCreateInstanceID turns file index -1 back into ID 0.
bool Remapper::FindFileAndLocalID(int32_t instanceID, SerializedObjectIdentifier& outIdentifier) const
{
    if (m_ReservedFileIndex != -1 && instanceID >= m_ReservedFirst && instanceID <= m_ReservedLast)
    {
        outIdentifier.serializedFileIndex = m_ReservedFileIndex;
        outIdentifier.localIdentifierInFile = (instanceID - m_ReservedFirst) / 2;
        return true;
    }
    if (const FileRun* run = RunOfInstanceID(instanceID))
    {
        // A run's IDs are never table IDs: a slot that is not live names nothing.
        const size_t slot = size_t(instanceID - run->firstID) / 2;
        if ((instanceID - run->firstID) % 2 == 0 && run->slots[slot] == kSlotLive)
        {
            outIdentifier = SerializedObjectIdentifier{ run->serializedFileIndex, run->firstLocal + int64_t(slot) };
            return true;
        }
    }
    else
    {
        const InstanceTable::const_iterator found = m_InstanceIDs.find(instanceID);
        if (found != m_InstanceIDs.end())
        {
            outIdentifier = found->Identifier();
            return true;
        }
    }
    outIdentifier = SerializedObjectIdentifier{ -1, 0 };
    return false;
}

// Binary search for the last run starting at or below the ID; the early return guarantees that one
// exists before stepping back from the iterator. Gaps between runs hold block or table IDs, hence
// the final check against lastID.
Remapper::FileRun* Remapper::RunOfInstanceID(int32_t instanceID) const
{
    if (m_RunsByID.empty() || instanceID < m_RunsByID.front()->firstID)
        return nullptr;
    auto after = std::upper_bound(m_RunsByID.begin(), m_RunsByID.end(), instanceID, [](int32_t id, const FileRun* run) { return id < run->firstID; });
    FileRun* run = *(after - 1);
    return instanceID <= run->lastID ? run : nullptr;
}

void Remapper::CountTableEntry(int32_t serializedFileIndex, int delta)
{
    if (serializedFileIndex < 0)
        return;
    if (size_t(serializedFileIndex) >= m_TableEntriesOfFile.size())
        m_TableEntriesOfFile.resize(size_t(serializedFileIndex) + 1, 0);
    // A delta of -1 becomes the largest uint32, and the modular addition then subtracts one.
    m_TableEntriesOfFile[size_t(serializedFileIndex)] += uint32_t(delta);
}

// Sets up a run for a file with densely packed identifiers. True means the whole span is covered
// by a run; false leaves the file to the other paths. No identifier becomes live here: a slot
// resolves only once TakeRunID has taken it.
bool Remapper::IndexFile(int32_t serializedFileIndex, int64_t lowestLocal, int64_t highestLocal, size_t count)
{
    if (serializedFileIndex < 0 || count == 0 || highestLocal < lowestLocal)
        return false;
    if (const FileRun* run = RunOfFile(serializedFileIndex))
        return uint64_t(highestLocal) - uint64_t(run->firstLocal) < run->slots.size() && lowestLocal >= run->firstLocal;
    // Identifiers already in the tables have IDs; a run over them would give the same object a
    // second one.
    if (size_t(serializedFileIndex) < m_TableEntriesOfFile.size() && m_TableEntriesOfFile[size_t(serializedFileIndex)] != 0)
        return false;
    // The span in 64 bits: the identifiers may lie anywhere in the int64 range.
    const uint64_t span = uint64_t(highestLocal) - uint64_t(lowestLocal) + 1;
    constexpr uint64_t kSlack = 64;
    // A span of 0 is the full int64 range wrapped around. Otherwise the span may be about twice
    // the object count, so 10 objects allow up to 84 slots; sparser files would waste memory and
    // IDs.
    if (span == 0 || span > 2 * uint64_t(count) + kSlack)
        return false;
    const int64_t room = static_cast<int64_t>(kMaxInstanceID) - m_HighestID;
    if (room < 2 || int64_t(span) > room / 2)
        return false;

    std::unique_ptr<FileRun> run(new FileRun());
    run->firstLocal = lowestLocal;
    run->serializedFileIndex = serializedFileIndex;
    run->slots.resize_initialized(size_t(span), uint8_t(kSlotFree), true);
    run->firstID = m_HighestID + 2;
    AdvanceHighestID(static_cast<int32_t>(2 * span));
    run->lastID = m_HighestID;
    if (size_t(serializedFileIndex) >= m_RunOfFile.size())
        m_RunOfFile.resize(size_t(serializedFileIndex) + 1);
    // IDs only grow, so appending keeps the list sorted for the binary search. It holds plain
    // pointers; m_RunOfFile owns the runs.
    m_RunsByID.push_back(run.get());
    m_RunOfFile[size_t(serializedFileIndex)] = std::move(run);
    return true;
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
    int32_t runID = 0;
    if (FileRun* run = RunOfFile(identifier.serializedFileIndex); run != nullptr && TakeRunID(*run, identifier.localIdentifierInFile, runID, created))
        return runID;

    // Inserting with a provisional ID of 0 finds or adds the pair in one lookup. The real ID must
    // be set before the entry is copied into m_InstanceIDs, which is searched by it.
    const std::pair<IdentifierTable::iterator, bool> entry = m_Identifiers.insert(Entry{ identifier.localIdentifierInFile, identifier.serializedFileIndex, 0 });
    if (!entry.second)
        return entry.first->instanceID;
    AdvanceHighestID(2);
    entry.first->instanceID = m_HighestID;
    m_InstanceIDs.insert(*entry.first);
    CountTableEntry(identifier.serializedFileIndex, 1);
    created = true;
    return m_HighestID;
}

// Returns false when the identifier lies outside the run or its slot was removed; the caller then
// uses the tables, so a removed object that returns gets a new ID.
bool Remapper::TakeRunID(FileRun& run, int64_t localIdentifier, int32_t& outID, bool& created)
{
    // Unsigned subtraction turns an identifier below firstLocal into a huge slot number, so the
    // one size test rejects both sides.
    const uint64_t slot = uint64_t(localIdentifier) - uint64_t(run.firstLocal);
    if (slot >= run.slots.size() || run.slots[size_t(slot)] == kSlotRemoved)
        return false;
    uint8_t& state = run.slots[size_t(slot)];
    if (state == kSlotFree)
    {
        state = kSlotLive;
        ++run.live;
        ++m_RunEntries;
        created = true;
    }
    outID = run.firstID + 2 * static_cast<int32_t>(slot);
    return true;
}

// Looks up the run once for the whole batch. The pointer stays valid because nothing in the loop
// adds or removes runs.
void Remapper::GetOrCreateInstanceIDs(int32_t serializedFileIndex, const int64_t* localIdentifiers, size_t count, int32_t* outIDs, uint8_t* outCreated)
{
    // The reserved block comes first for its file: each identifier then takes the single path.
    FileRun* run = serializedFileIndex != m_ReservedFileIndex ? RunOfFile(serializedFileIndex) : nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        bool created = false;
        if (run == nullptr || !TakeRunID(*run, localIdentifiers[i], outIDs[i], created))
            outIDs[i] = GetOrCreateInstanceID(SerializedObjectIdentifier{ serializedFileIndex, localIdentifiers[i] }, created);
        outCreated[i] = created ? 1 : 0;
    }
}

// Unknown or already removed IDs are ignored. IDs of the reserved block are in neither a run nor
// the tables, so they keep their mapping.
void Remapper::RemoveInstanceID(int32_t instanceID)
{
    if (FileRun* run = RunOfInstanceID(instanceID))
    {
        const size_t slot = size_t(instanceID - run->firstID) / 2;
        if ((instanceID - run->firstID) % 2 != 0 || run->slots[slot] != kSlotLive)
            return;
        run->slots[slot] = kSlotRemoved;
        --run->live;
        --m_RunEntries;
        // The run's last live ID gone: its memory too, and its file goes back to the tables.
        if (run->live == 0)
        {
            // The list entry must go before the reset, which destroys the run.
            m_RunsByID.erase(std::find(m_RunsByID.begin(), m_RunsByID.end(), run));
            m_RunOfFile[size_t(run->serializedFileIndex)].reset();
        }
        return;
    }
    InstanceTable::iterator found = m_InstanceIDs.find(instanceID);
    if (found == m_InstanceIDs.end())
        return;
    // The count and the identifier are both read through found, so its own entry is erased last.
    CountTableEntry(found->serializedFileIndex, -1);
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
