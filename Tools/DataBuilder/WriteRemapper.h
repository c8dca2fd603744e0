#pragma once
// WriteRemapper: where each object goes when the data is written, keyed by instance ID:
// (file index, local identifier). Files are numbered 0, 1, ... in the order they are added;
// inside a file, local identifiers run 1, 2, ... in assignment order, which must be the order
// the file's SerializedFileWriter adds the objects, so both hand out the same identifiers.
//
// All objects are assigned before any is written: a reference is then stored as {0, local}
// when it points into the file being written, {n, local} when it points into another file (n
// is that file's external reference there, added on first use), and {0, 0} (null) when its
// object goes into no file. One thread.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class SerializedFileWriter;

class WriteRemapper
{
public:
    explicit WriteRemapper(MemLabelId label = kMemSerialization);
    WriteRemapper(const WriteRemapper&) = delete;
    WriteRemapper& operator=(const WriteRemapper&) = delete;

    // The index of the file with this path (relative to the data folder), added when new.
    int32_t AddFile(const char* path);
    size_t GetFileCount() const { return m_Files.size(); }
    const char* GetFilePath(int32_t fileIndex) const { return m_Files[size_t(fileIndex)].path.c_str(); }
    // Objects assigned to the file so far.
    int64_t GetObjectCount(int32_t fileIndex) const { return m_Files[size_t(fileIndex)].objectCount; }

    // The object's local identifier in the file: the next one, or the one it already has there.
    // 0 (logged) when it was assigned to another file or no such file exists.
    int64_t Assign(int32_t instanceID, int32_t fileIndex);
    // An object another writer puts into the file at path under a fixed identifier (the
    // built-in resources): references to it are stored like those into any other file. False
    // (logged) when the object is placed already or the path names a file written here.
    bool PlaceOutside(int32_t instanceID, const char* path, int64_t localIdentifier);
    // Whether the file only holds objects placed outside: no writer here writes it.
    bool IsOutside(int32_t fileIndex) const { return m_Files[size_t(fileIndex)].outside; }
    // The object's file index and local identifier; false when it goes into no file.
    bool Find(int32_t instanceID, LocalSerializedObjectIdentifier& location) const;
    // The reference as the file writingFile stores it (see above); writer is that file's writer.
    LocalSerializedObjectIdentifier ToFileLocal(int32_t instanceID, int32_t writingFile, SerializedFileWriter& writer) const;

private:
    struct File
    {
        core::string path;
        int64_t objectCount;
        bool outside;
    };
    struct Entry
    {
        int32_t instanceID;
        int32_t fileIndex;
        int64_t localIdentifier;
    };
    const Entry* FindEntry(int32_t instanceID) const;

    MemLabelId m_Label;
    dynamic_array<File> m_Files;
    dynamic_array<Entry> m_Entries; // sorted by instance ID
};
