#pragma once
// DataFolderWriter: writes live objects as the player's loose data files ("level0",
// "sharedassets0.assets", ...) in a data folder. Each object goes into the file it is added to,
// after the objects added to that file before it (local identifiers 1, 2, ...); references
// between the files become external references. Main thread.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Tools/DataBuilder/WriteRemapper.h"

#include <cstdint>

class Object;
struct ShaderAssetRecord;

class DataFolderWriter
{
public:
    explicit DataFolderWriter(const char* dataFolder);
    DataFolderWriter(const DataFolderWriter&) = delete;
    DataFolderWriter& operator=(const DataFolderWriter&) = delete;

    // fileName is relative to the data folder. The object's local identifier in its file; 0
    // (logged) when it was added to another file already.
    int64_t Add(Object& object, const char* fileName);
    // A shader written as its stored record (ShaderWriter.h) in place of standIn, which objects
    // of the folder refer to; the record must live until Write. Its identifier as Add's.
    int64_t AddShaderRecord(Object& standIn, ShaderAssetRecord& record, const char* fileName);
    // An object that another writer puts into path (relative to the data folder) under a fixed
    // identifier, such as a built-in resource: the folder's references to it point there, and
    // Write leaves that file alone. False (logged) as WriteRemapper::PlaceOutside.
    bool PlaceOutside(Object& object, const char* path, int64_t localIdentifier);
    // Where each added object goes, for files written beside these (the global managers).
    const WriteRemapper& GetPlacement() const { return m_Remapper; }
    // The path on disk of fileName (relative to the data folder).
    core::string DiskPath(const char* fileName) const;
    // Writes every file, making the folder when missing. False (logged) when a file could not
    // be written; files written before it stay.
    bool Write() const;

private:
    struct Entry
    {
        int32_t instanceID;
        int32_t fileIndex;
        int64_t localIdentifier;
        ShaderAssetRecord* shaderRecord; // null: the object itself is written
    };

    core::string m_DataFolder;
    WriteRemapper m_Remapper;
    dynamic_array<Entry> m_Entries;
};
