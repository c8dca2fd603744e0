#pragma once
// SerializedFileWriter: lays out one serialized file the player reads: format version 19,
// little-endian, target platform 9, type trees stored, engine version "2019.1.12f1". Objects get
// ascending local identifiers in the order they are added (1, 2, ... unless SetNextLocalIdentifier
// skips ahead, so the table stays sorted) and start at multiples of 4 in the data area; external references are stored relative to the data folder.
// Type and script ID hashes are written as zeros: the player only compares trees.
// One thread.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Object;
class TypeTree;

class SerializedFileWriter
{
public:
    static constexpr int kFormatVersion = 19;
    static constexpr int32_t kTargetPlatform = 9;
    // The transfer flags of the stored trees: those the player builds its trees with to compare.
    static constexpr uint32_t kTypeTreeFlags = 0x2100;

    // dataFolder: the folder the player's data lives in; absolute external paths must lie in it.
    explicit SerializedFileWriter(const char* dataFolder, MemLabelId label = kMemSerialization);
    ~SerializedFileWriter();
    SerializedFileWriter(const SerializedFileWriter&) = delete;
    SerializedFileWriter& operator=(const SerializedFileWriter&) = delete;

    // The position of the type entry for the class with this tree, script type index and
    // stripped flag; added (the tree copied) when there is none yet.
    uint32_t AddType(int32_t classID, const TypeTree& tree, int16_t scriptTypeIndex = -1, bool stripped = false);
    // Appends an object of a type AddType gave; answers its local identifier (1 for the first).
    int64_t AddObject(uint32_t typeIndex, const void* bytes, size_t size);
    // Appends object's fields (stream write with flag 0x1, so references take the serialized-file
    // form: see WriteReferenceScope) under the type of its class's tree; its local identifier.
    int64_t AddObject(Object& object, int16_t scriptTypeIndex = -1);
    // The next object added gets identifier; false (nothing changes) when that is not above the
    // last one given out.
    bool SetNextLocalIdentifier(int64_t identifier);
    // Position of the script type entry {file index, local identifier}, added when new.
    int16_t AddScriptType(int32_t localFileIndex, int64_t localIdentifier);
    // Reference number (1 for the first) of the external file, added when new. An absolute path
    // inside the data folder is stored relative to it; one outside it is refused (logged, 0).
    int32_t AddExternalReference(const char* path, const uint32_t guid[4] = nullptr, int32_t type = 0);

    size_t GetObjectCount() const { return m_Objects.size(); }
    size_t GetExternalCount() const { return m_Externals.size(); }

    // The whole file into bytes (replacing their content); false when memory was refused.
    bool Write(dynamic_array<uint8_t>& bytes) const;

private:
    struct TypeEntry
    {
        int32_t classID;
        int16_t scriptTypeIndex;
        uint8_t stripped;
        TypeTree* tree; // owned
    };
    struct ObjectEntry
    {
        int64_t localIdentifier;
        uint32_t typeIndex;
        uint32_t dataStart; // in m_Data
        uint32_t size;
    };
    struct Script
    {
        int32_t localFileIndex;
        int64_t localIdentifier;
    };
    struct External
    {
        core::string path;
        uint32_t guid[4];
        int32_t type;
    };

    void WriteMetadata(dynamic_array<uint8_t>& out) const;

    MemLabelId m_Label;
    core::string m_DataFolder;
    dynamic_array<TypeEntry> m_Types;
    dynamic_array<ObjectEntry> m_Objects;
    dynamic_array<Script> m_Scripts;
    dynamic_array<External*> m_Externals;
    dynamic_array<uint8_t> m_Data;
    int64_t m_NextLocalIdentifier = 1;
};
