/*
 * Collects types, objects, script references and external files in memory and lays them out as the
 * bytes of one serialized file. Each add call appends to an array or returns the entry already
 * there, so indices handed out earlier stay valid. Adding a live object generates its type tree,
 * serializes it, and passes the type's index and the bytes on to the raw form of AddObject. Write
 * then puts a big-endian header, the metadata and the object data into the caller's array; it
 * changes nothing in the writer and does not touch the disk.
 */
#include "Tools/DataBuilder/SerializedFileWriter.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Tools/DataBuilder/SerializedFileWriter.cpp"

namespace
{
    // The old size is taken before resizing, since it is where the new bytes go. With a count of 0
    // the copy is skipped, as the source pointer may then be null.
    void Append(dynamic_array<uint8_t>& out, const void* bytes, size_t count)
    {
        const size_t at = out.size();
        out.resize_uninitialized(at + count);
        if (count != 0)
            memcpy(out.data() + at, bytes, count);
    }
    // Stores the value's own bytes, sizeof(T) of them, in the host's order. The argument's type
    // therefore decides the field's width in the file, which is why callers cast counts
    // explicitly.
    template<class T>
    void AppendValue(dynamic_array<uint8_t>& out, T value) { Append(out, &value, sizeof(T)); }
    // The terminating zero is stored too, so an empty string still takes one byte.
    void AppendString(dynamic_array<uint8_t>& out, const char* text) { Append(out, text, strlen(text) + 1); }
    void AppendZeros(dynamic_array<uint8_t>& out, size_t count) { out.resize_initialized(out.size() + count, 0); }
    // Zero bytes up to a multiple of alignment, measured from the start of out.
    void AlignTo(dynamic_array<uint8_t>& out, size_t alignment) { AppendZeros(out, (alignment - out.size() % alignment) % alignment); }
    // Writes over four bytes that must already exist at the given place; it does not grow
    // anything. 0x00000123 becomes 00 00 01 23.
    void AppendBigEndian32(uint8_t* at, uint32_t value)
    {
        at[0] = uint8_t(value >> 24);
        at[1] = uint8_t(value >> 16);
        at[2] = uint8_t(value >> 8);
        at[3] = uint8_t(value);
    }

    // The stored blob form of format 18 on: counts, the 32-byte nodes, the string buffer.
    void AppendTypeTree(dynamic_array<uint8_t>& out, const TypeTree& tree)
    {
        const dynamic_array<TypeTreeNode>& nodes = tree.Nodes();
        const dynamic_array<char>& strings = tree.StringBuffer();
        AppendValue(out, uint32_t(nodes.size()));
        AppendValue(out, uint32_t(strings.size()));
        // Nodes are copied as they lie in memory, so the layout of TypeTreeNode is part of the
        // file format.
        Append(out, nodes.data(), nodes.size() * sizeof(TypeTreeNode));
        Append(out, strings.data(), strings.size());
    }
}

SerializedFileWriter::SerializedFileWriter(const char* dataFolder, MemLabelId label)
    : m_Label(label)
    , m_DataFolder(dataFolder, label)
    , m_Types(label)
    , m_Objects(label)
    , m_Scripts(label)
    , m_Externals(label)
    , m_Data(label)
{
    // Trailing slashes are cut so that "/data/Data//" becomes "/data/Data"; AddExternalReference
    // expects the separator directly after the folder. A lone "/" is kept.
    while (m_DataFolder.size() > 1 && m_DataFolder.c_str()[m_DataFolder.size() - 1] == '/')
        m_DataFolder.resize(m_DataFolder.size() - 1);
}

SerializedFileWriter::~SerializedFileWriter()
{
    // The arrays hold plain pointers to trees and externals the writer allocated, so they are
    // freed here with the same label.
    for (TypeEntry& type : m_Types)
        TRELM_DELETE(type.tree, m_Label);
    for (External* external : m_Externals)
        TRELM_DELETE(external, m_Label);
}

// Returns the index of an equal type if there is one. Class, script index, stripped flag and tree
// must all match, so objects of one class with different layouts get separate entries.
uint32_t SerializedFileWriter::AddType(int32_t classID, const TypeTree& tree, int16_t scriptTypeIndex, bool stripped)
{
    for (size_t i = 0; i < m_Types.size(); ++i)
    {
        const TypeEntry& type = m_Types[i];
        if (type.classID == classID && type.scriptTypeIndex == scriptTypeIndex && type.stripped == uint8_t(stripped)
            && TypeTreeEqual(type.tree->Root(), tree.Root()))
            return uint32_t(i);
    }
    // The tree is copied because the caller's may be a local, as it is in AddObject.
    TypeTree* copy = TRELM_NEW(TypeTree, m_Label)(m_Label);
    *copy = tree;
    m_Types.push_back(TypeEntry{ classID, scriptTypeIndex, uint8_t(stripped), copy });
    return uint32_t(m_Types.size() - 1);
}

int64_t SerializedFileWriter::AddObject(uint32_t typeIndex, const void* bytes, size_t size)
{
    TRELM_ASSERT_MSG(typeIndex < m_Types.size(), "AddObject: the type index names no type of this file");
    // The start is rounded up to a multiple of 4: after 10 bytes of data the next object begins at
    // 12.
    const size_t start = (m_Data.size() + 3) & ~size_t(3);
    // Tested before anything is appended, so a refused object leaves neither padding nor an entry
    // behind. The limit also comes before the casts to 32 bits below. 0 is the failure result.
    if (typeIndex >= m_Types.size() || uint64_t(start) + size > SerializedFile::kMaxFileLength)
        return 0;
    AlignTo(m_Data, 4);
    Append(m_Data, bytes, size);
    m_Objects.push_back(ObjectEntry{ m_NextLocalIdentifier, typeIndex, uint32_t(start), uint32_t(size) });
    return m_NextLocalIdentifier++;
}

bool SerializedFileWriter::SetNextLocalIdentifier(int64_t identifier)
{
    // Identifiers may only move forward, which keeps them unique. If 6 is next, 6 and above are
    // accepted and 5 is refused with nothing changed.
    if (identifier < m_NextLocalIdentifier)
        return false;
    m_NextLocalIdentifier = identifier;
    return true;
}

int64_t SerializedFileWriter::AddObject(Object& object, int16_t scriptTypeIndex)
{
    TypeTree tree;
    // The type tree is taken from the object before it is serialized, while the object is sure to
    // exist.
    GenerateTypeTree(&object, kTypeTreeFlags, tree);
    // The write may run script callbacks that destroy the object: its class is read first.
    const int32_t classID = object.GetType()->classID;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(object, bytes, 0x1);
    const uint32_t typeIndex = AddType(classID, tree, scriptTypeIndex);
    return AddObject(typeIndex, bytes.data(), bytes.size());
}

// The returned index is what AddObject and AddType take as scriptTypeIndex; asking again for the
// same script gives the same index.
int16_t SerializedFileWriter::AddScriptType(int32_t localFileIndex, int64_t localIdentifier)
{
    for (size_t i = 0; i < m_Scripts.size(); ++i)
    {
        if (m_Scripts[i].localFileIndex == localFileIndex && m_Scripts[i].localIdentifier == localIdentifier)
            return int16_t(i);
    }
    m_Scripts.push_back(Script{ localFileIndex, localIdentifier });
    return int16_t(m_Scripts.size() - 1);
}

// Returns the reference's position counted from 1, leaving 0 for failure. Only absolute paths are
// checked against the data folder; a relative one is stored as given.
int32_t SerializedFileWriter::AddExternalReference(const char* path, const uint32_t guid[4], int32_t type)
{
    const char* relative = path;
    if (path[0] == '/')
    {
        const size_t folderLength = m_DataFolder.size();
        // With the folder "/data/Data", "/data/Data/level0" is stored as "level0", while
        // "/data/Database/x" fails the test for the slash. The prefix is compared first, so a path
        // shorter than the folder is refused before the character after the prefix is read.
        TRELM_ERROR_FAIL_COND_V(strncmp(path, m_DataFolder.c_str(), folderLength) != 0 || path[folderLength] != '/', 0, "External reference '%s' lies outside the data folder '%s'.", path, m_DataFolder.c_str());
        relative = path + folderLength + 1;
    }
    static const uint32_t kNoGUID[4] = {};
    const uint32_t* words = guid != nullptr ? guid : kNoGUID;
    for (size_t i = 0; i < m_Externals.size(); ++i)
    {
        const External& external = *m_Externals[i];
        if (strcmp(external.path.c_str(), relative) == 0 && external.type == type && memcmp(external.guid, words, 16) == 0)
            return int32_t(i + 1);
    }
    External* external = TRELM_NEW(External, m_Label)(External{ core::string(relative, m_Label), {}, type });
    memcpy(external->guid, words, 16);
    m_Externals.push_back(external);
    return int32_t(m_Externals.size());
}

// The sections follow one another without stored offsets, so a field added, left out or resized
// shifts everything after it for the reader.
void SerializedFileWriter::WriteMetadata(dynamic_array<uint8_t>& out) const
{
    AppendString(out, SerializedFile::kEngineVersion);
    AppendValue(out, kTargetPlatform);
    AppendValue(out, uint8_t(1));

    AppendValue(out, int32_t(m_Types.size()));
    for (const TypeEntry& type : m_Types)
    {
        AppendValue(out, type.classID);
        AppendValue(out, type.stripped);
        AppendValue(out, type.scriptTypeIndex);
        // Entries of these types carry one more 16-byte field than the others, ahead of the one
        // that every entry has.
        if (type.classID == -1 || type.classID == SerializedFile::kMonoBehaviourClassID || type.scriptTypeIndex >= 0)
            AppendZeros(out, 16);
        AppendZeros(out, 16);
        AppendTypeTree(out, *type.tree);
    }

    AppendValue(out, int32_t(m_Objects.size()));
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        const ObjectEntry& object = m_Objects[i];
        // Alignment is counted from the start of the metadata, because out holds nothing else at
        // this point.
        AlignTo(out, 4);
        AppendValue(out, object.localIdentifier);
        // Relative to the start of the object data, not of the file; Write stores that start in
        // the header.
        AppendValue(out, object.dataStart);
        AppendValue(out, object.size);
        AppendValue(out, int32_t(object.typeIndex));
    }

    AppendValue(out, int32_t(m_Scripts.size()));
    for (const Script& script : m_Scripts)
    {
        AppendValue(out, script.localFileIndex);
        AlignTo(out, 4);
        AppendValue(out, script.localIdentifier);
    }

    AppendValue(out, int32_t(m_Externals.size()));
    for (const External* external : m_Externals)
    {
        AppendString(out, "");
        Append(out, external->guid, 16);
        AppendValue(out, external->type);
        AppendString(out, external->path.c_str());
    }
    AppendString(out, "");
}

bool SerializedFileWriter::Write(dynamic_array<uint8_t>& bytes) const
{
    dynamic_array<uint8_t> metadata(kMemTempAlloc);
    WriteMetadata(metadata);

    // Rounds up to a multiple of 16: 1000 bytes of header and metadata put the data at 1008. This
    // also keeps the objects' 4-byte alignment valid within the whole file.
    const uint64_t dataOffset = (SerializedFile::kHeaderSize + uint64_t(metadata.size()) + 15) & ~uint64_t(15);
    const uint64_t fileSize = dataOffset + m_Data.size();
    // Computed in 64 bits and tested before the header narrows the sizes to 32. The caller's array
    // is still untouched when this fails.
    TRELM_ERROR_FAIL_COND_V(fileSize > SerializedFile::kMaxFileLength, false, "A serialized file of %llu bytes exceeds the largest the player reads.", (unsigned long long)fileSize);
    bytes.clear();
    // Filling with zeros also supplies the padding before the data. The size is checked
    // afterwards, since the header and metadata are written straight into this space.
    bytes.resize_initialized(size_t(dataOffset), 0);
    if (bytes.size() != dataOffset)
        return false;
    // Header fields are big-endian although the rest of the file is little-endian: metadata size,
    // file size, format version, data offset.
    AppendBigEndian32(bytes.data(), uint32_t(metadata.size()));
    AppendBigEndian32(bytes.data() + 4, uint32_t(fileSize));
    AppendBigEndian32(bytes.data() + 8, uint32_t(kFormatVersion));
    AppendBigEndian32(bytes.data() + 12, uint32_t(dataOffset));
    // Byte 16 is the endianness (0, little) and 17 to 19 are reserved, all zero already.
    memcpy(bytes.data() + SerializedFile::kHeaderSize, metadata.data(), metadata.size());
    Append(bytes, m_Data.data(), m_Data.size());
    // False if the last append fell short of the size announced in the header.
    return bytes.size() == fileSize;
}
