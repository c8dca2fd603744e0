/*
 * Keeps two tables: files, whose index is their position, and entries sorted by instance ID for
 * binary search. Assign numbers objects per file and PlaceOutside records identifiers chosen
 * elsewhere; both insert into the same entry table, so an object has one location at most.
 * ToFileLocal then turns an entry into the form a given file stores, registering external files
 * with the writer as it goes.
 */
#include "Tools/DataBuilder/WriteRemapper.h"

#include "Runtime/Logging/LogTiers.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

#include <algorithm>
#include <cstring>

#define TRELM_LOG_SOURCE "Tools/DataBuilder/WriteRemapper.cpp"

namespace
{
    // Gives the first entry whose ID is not below instanceID, which is either the match or the
    // place to insert. With IDs -8, 20 and 50, a search for 30 gives the entry of 50. Callers must
    // check for the end and for equality.
    template<class Entries>
    auto LowerBound(Entries& entries, int32_t instanceID)
    {
        return std::lower_bound(entries.begin(), entries.end(), instanceID,
            [](const auto& entry, int32_t id) { return entry.instanceID < id; });
    }
}

WriteRemapper::WriteRemapper(MemLabelId label)
    : m_Label(label)
    , m_Files(label)
    , m_Entries(label)
{
}

int32_t WriteRemapper::AddFile(const char* path)
{
    // Paths are compared byte for byte, so two spellings of one path become two files. Files are
    // only ever appended, which keeps indices already handed out valid.
    for (size_t i = 0; i < m_Files.size(); ++i)
    {
        if (strcmp(m_Files[i].path.c_str(), path) == 0)
            return int32_t(i);
    }
    m_Files.push_back(File{ core::string(path, m_Label), 0, false });
    return int32_t(m_Files.size() - 1);
}

bool WriteRemapper::PlaceOutside(int32_t instanceID, const char* path, int64_t localIdentifier)
{
    int32_t fileIndex = -1;
    for (size_t i = 0; i < m_Files.size(); ++i)
        if (strcmp(m_Files[i].path.c_str(), path) == 0)
            fileIndex = int32_t(i);
    if (fileIndex < 0)
    {
        // The object count stays 0 for an outside file, because its identifiers come from the
        // caller and not from a counter.
        m_Files.push_back(File{ core::string(path, m_Label), 0, true });
        fileIndex = int32_t(m_Files.size() - 1);
    }
    Entry* found = LowerBound(m_Entries, instanceID);
    TRELM_ERROR_FAIL_COND_V(!m_Files[size_t(fileIndex)].outside || (found != m_Entries.end() && found->instanceID == instanceID), false, "Object %d cannot be placed outside into '%s' at %lld.", instanceID, path,
        static_cast<long long>(localIdentifier));
    m_Entries.insert(found, Entry{ instanceID, fileIndex, localIdentifier });
    return true;
}

const WriteRemapper::Entry* WriteRemapper::FindEntry(int32_t instanceID) const
{
    const Entry* found = LowerBound(m_Entries, instanceID);
    return found != m_Entries.end() && found->instanceID == instanceID ? found : nullptr;
}

int64_t WriteRemapper::Assign(int32_t instanceID, int32_t fileIndex)
{
    // This range check must come first, since the next check indexes m_Files.
    TRELM_ERROR_FAIL_COND_V(fileIndex < 0 || size_t(fileIndex) >= m_Files.size(), 0, "Object %d is assigned to file %d, which does not exist.",
        instanceID, fileIndex);
    TRELM_ERROR_FAIL_COND_V(m_Files[size_t(fileIndex)].outside, 0, "Object %d is assigned to '%s', which another writer writes.", instanceID,
        GetFilePath(fileIndex));
    Entry* found = LowerBound(m_Entries, instanceID);
    if (found != m_Entries.end() && found->instanceID == instanceID)
    {
        if (found->fileIndex == fileIndex)
            return found->localIdentifier;
        TRELM_ERROR("Object %d is assigned to '%s' but already goes into '%s'.", instanceID, GetFilePath(fileIndex),
            GetFilePath(found->fileIndex));
        return 0;
    }
    // Incrementing before use makes the first identifier 1, which leaves 0 free to mean failure
    // here and null in a stored reference.
    const int64_t localIdentifier = ++m_Files[size_t(fileIndex)].objectCount;
    m_Entries.insert(found, Entry{ instanceID, fileIndex, localIdentifier });
    return localIdentifier;
}

bool WriteRemapper::Find(int32_t instanceID, LocalSerializedObjectIdentifier& location) const
{
    const Entry* entry = FindEntry(instanceID);
    if (entry == nullptr)
        return false;
    // This is the remapper's own file index, where 0 is the first file added. In the result of
    // ToFileLocal, 0 means the file being written.
    location.localSerializedFileIndex = entry->fileIndex;
    location.localIdentifierInFile = entry->localIdentifier;
    return true;
}

LocalSerializedObjectIdentifier WriteRemapper::ToFileLocal(int32_t instanceID, int32_t writingFile, SerializedFileWriter& writer) const
{
    const Entry* entry = instanceID != 0 ? FindEntry(instanceID) : nullptr;
    if (entry == nullptr)
        return LocalSerializedObjectIdentifier{};
    if (entry->fileIndex == writingFile)
        return LocalSerializedObjectIdentifier{ 0, entry->localIdentifier };
    const int32_t external = writer.AddExternalReference(GetFilePath(entry->fileIndex));
    // An external index of 0 must not be passed on with the identifier: {0, 2} would point at
    // object 2 of the file being written, so the reference becomes null instead.
    if (external == 0)
        return LocalSerializedObjectIdentifier{};
    return LocalSerializedObjectIdentifier{ external, entry->localIdentifier };
}
