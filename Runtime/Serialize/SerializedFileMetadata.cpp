// The metadata block of a serialized file: engine version, platform, types, objects, script
// types, external references and the user string, in the byte order the header names. Every
// field is read inside the block, every count is bounded by the bytes left before a list is
// sized, and every index read is checked against the list it names.
#include "Runtime/Serialize/SerializedFile.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TypeTree.h"

#include <algorithm>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Serialize/SerializedFileMetadata.cpp"

namespace
{
    // Links the class ID exactly as stored to the entry's position in m_Types. Filled only below
    // version 16, where objects name their type by this key instead of by table position.
    struct TypeKey
    {
        int32_t key;
        uint32_t position;
    };

    // The engine version string passes when it is the expected one, or when the text after its
    // first line feed is exactly "2".
    bool IsEngineVersionAccepted(const char* version)
    {
        // With a line feed present, the text before it is not compared at all: "abc\n2" passes,
        // while the expected version followed by "\n3" fails.
        const char* lineFeed = strchr(version, '\n');
        if (lineFeed != nullptr)
            return strcmp(lineFeed + 1, "2") == 0;
        return strcmp(version, SerializedFile::kEngineVersion) == 0;
    }
}

// A forward-only cursor over one metadata block that fills the tables of the file it was given.
// The sections carry no offsets of their own, so each must be consumed exactly for the next to be
// found. The constructor copies byte order and format version from the file, so the header must
// have been read before. A failed step returns false up to Read and leaves the tables as far as
// they were filled.
class SerializedFileMetadataReader
{
public:
    SerializedFileMetadataReader(SerializedFile& file, const uint8_t* begin, const uint8_t* end)
        : m_File(file), m_Begin(begin), m_Position(begin), m_End(end), m_Swap(file.m_SwapEndianess != 0),
          m_Version(file.m_FormatVersion), m_TypeKeys(kMemTempAlloc), m_Settled(kMemTempAlloc)
    {
    }

    bool Read(uint32_t dataOffset, uint32_t dataEnd);

private:
    // Copies with memcpy because a field may start at any address. When too few bytes are left,
    // neither the value nor the position changes. Comparing the remaining length avoids forming a
    // pointer past the end.
    template<class T>
    bool Value(T& value)
    {
        if (size_t(m_End - m_Position) < sizeof(T))
            return false;
        memcpy(&value, m_Position, sizeof(T));
        if (m_Swap)
            value = SwapEndianBytes(value);
        m_Position += sizeof(T);
        return true;
    }
    bool Hash(uint32_t (&words)[4])
    {
        return Value(words[0]) && Value(words[1]) && Value(words[2]) && Value(words[3]);
    }
    // Text up to its zero byte, which must lie inside the block.
    bool String(const char*& text)
    {
        // The text is handed out as a pointer into the block, so it lasts only as long as the
        // block does. The position moves past the zero byte.
        const void* zero = memchr(m_Position, 0, size_t(m_End - m_Position));
        if (zero == nullptr)
            return false;
        text = reinterpret_cast<const char*>(m_Position);
        m_Position = static_cast<const uint8_t*>(zero) + 1;
        return true;
    }
    // Rounds the position up to 4, measured from the block start.
    bool Align4()
    {
        // At offset 5 this gives (4 - 1) % 4 = 3; at offset 8 the outer modulo turns 4 into 0, so
        // an aligned position stays put.
        const size_t padding = (4 - size_t(m_Position - m_Begin) % 4) % 4;
        if (size_t(m_End - m_Position) < padding)
            return false;
        m_Position += padding;
        return true;
    }
    // 64-bit from version 14 on (4-aligned), else 32-bit sign-extended.
    bool LocalIdentifier(int64_t& identifier)
    {
        if (m_Version >= 14)
            return Align4() && Value(identifier);
        int32_t narrow = 0;
        if (!Value(narrow))
            return false;
        identifier = narrow;
        return true;
    }
    // A count no larger than the entries of at least minimumEntrySize bytes the rest can hold.
    bool Count(int32_t& count, size_t minimumEntrySize, const char* what) { return Value(count) && CheckCount(count, minimumEntrySize, what); }
    bool CheckCount(int32_t count, size_t minimumEntrySize, const char* what);

    bool ReadTypes();
    bool ReadType(SerializedFileType& type, int32_t& key);
    bool ReadObjects(uint32_t dataOffset, uint32_t dataEnd);
    bool ReadCurrentObjects(int32_t count, uint32_t dataOffset, uint32_t dataEnd);
    void ReportDescendingIdentifier(int32_t index, int64_t identifier, int64_t previous);
    bool ResolveType(uint32_t& typeIndex, int32_t typeID, int16_t classID, uint8_t stripped, int16_t scriptTypeIndex,
        uint64_t start, uint32_t size);
    bool ExtractScript(const SerializedFileType& type, uint64_t start, uint32_t size, int16_t& scriptTypeIndex);
    bool ReadScriptTypes();
    bool ReadExternals();
    bool CheckIndices();
    void LogInvalid(const char* what);

    SerializedFile& m_File;
    const uint8_t* m_Begin;
    const uint8_t* m_Position;
    const uint8_t* m_End;
    bool m_Swap;
    int m_Version;
    // Points into the metadata block; stays empty below version 7, which stores no version string.
    const char* m_EngineVersion = "";
    dynamic_array<TypeKey> m_TypeKeys;
    // Parallel to m_Types: 0 while an entry still waits for its first object to supply the
    // stripped flag and script type index, 1 once they are fixed. It must grow whenever m_Types
    // does.
    dynamic_array<uint8_t> m_Settled;
};

void SerializedFileMetadataReader::LogInvalid(const char* what)
{
    TRELM_ERROR("Invalid serialized file: %s. File: \"%s\"", what,
        m_File.m_Reader->GetSourceName().c_str());
}

bool SerializedFileMetadataReader::CheckCount(int32_t count, size_t minimumEntrySize, const char* what)
{
    // The sign is tested first because a negative count would become a huge unsigned number. The
    // 64-bit product cannot overflow for the small entry sizes used here. With 100 bytes left and
    // 20 per entry, 5 passes and 6 is refused.
    if (count < 0 || uint64_t(count) * minimumEntrySize > uint64_t(m_End - m_Position))
    {
        char message[96];
        snprintf(message, sizeof(message), "%s count %d exceeds the metadata", what, count);
        LogInvalid(message);
        return false;
    }
    return true;
}

// Types are read before objects, because each object is resolved against the type table while it
// is parsed. Index checks that need the script and external tables wait until the end.
bool SerializedFileMetadataReader::Read(uint32_t dataOffset, uint32_t dataEnd)
{
    if (m_Version >= 7 && !String(m_EngineVersion))
        return false;
    if (m_Version >= 8)
    {
        if (!Value(m_File.m_TargetPlatform))
            return false;
        TRELM_ERROR_FAIL_COND_V(m_File.m_TargetPlatform != SerializedFile::kTargetPlatform, false, "The file can not be loaded because it was created for another build target that is not compatible with this "
            "platform.\nPlease make sure to build RoruzEzizuds using the build target platform that it is used by.\n"
            "File's Build target is: %d\n",
            m_File.m_TargetPlatform);
    }
    // Files below version 13 have no such flag and are read as always carrying trees.
    m_File.m_HasTypeTrees = 1;
    if (m_Version >= 13 && !Value(m_File.m_HasTypeTrees))
        return false;

    if (!ReadTypes())
        return false;
    int32_t skipped = 0;
    if (m_Version >= 7 && m_Version <= 13 && !Value(skipped))
        return false;
    if (!ReadObjects(dataOffset, dataEnd))
        return false;

    // Without stored trees nothing in the file describes the layout of its objects, so the engine
    // version has to vouch for it. The test follows the object table because a file without
    // objects is exempt.
    if (!m_File.m_Objects.empty() && m_File.m_HasTypeTrees == 0 && (m_File.m_Options & SerializedFile::kOptionBuiltinResources) == 0
        && !IsEngineVersionAccepted(m_EngineVersion))
    {
        TRELM_ERROR("Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: %s.",
            m_File.m_Reader->GetSourceName().c_str(), SerializedFile::kEngineVersion, m_EngineVersion);
        return false;
    }

    // Below version 11 the script table is not stored; ExtractScript has already built it while
    // the objects were read.
    if (m_Version >= 11 && !ReadScriptTypes())
        return false;
    if (!ReadExternals())
        return false;
    const char* userInformation = nullptr;
    if (m_Version >= 5 && !String(userInformation))
        return false;
    // The block has to be used up to its last byte; a remainder means that the sections were not
    // laid out as parsed.
    if (m_Position != m_End)
        return false;
    return CheckIndices();
}

bool SerializedFileMetadataReader::ReadTypes()
{
    int32_t count = 0;
    if (!Value(count))
        return false;
    // Up to version 15 at least one type is required, because ResolveType falls back to entry 0
    // for a key it does not find. From version 16 on an empty table passes.
    TRELM_ERROR_FAIL_COND_V(m_Version <= 15 && count <= 0, false, "Unable to load type information from this file.");
    // Every entry holds its 4-byte class ID, then by version the stripped flag (16 on), the
    // script type index (17 on) and the type hash (13 on).
    const size_t leastEntrySize = 4 + (m_Version >= 16 ? 1 : 0) + (m_Version >= 17 ? 2 : 0) + (m_Version >= 13 ? 16 : 0);
    if (!CheckCount(count, leastEntrySize, "type"))
        return false;

    dynamic_array<SerializedFileType>& types = m_File.m_Types;
    types.resize_initialized(size_t(count));
    // From version 17 on the type entry holds both attributes itself, so it starts out settled. In
    // version 16 it holds only the stripped flag, and the first object still sets both.
    m_Settled.resize_initialized(size_t(count), m_Version > 16 ? 1 : 0);
    if (types.size() != size_t(count) || m_Settled.size() != size_t(count))
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t key = 0;
        if (!ReadType(types[size_t(i)], key))
            return false;
        // Only positions are kept, not pointers, so the keys stay valid when type variants are
        // appended later.
        if (m_Version < 16)
            m_TypeKeys.push_back(TypeKey{ key, uint32_t(i) });
    }
    // A later entry with the same key wins, as in a map filled in file order.
    std::stable_sort(m_TypeKeys.begin(), m_TypeKeys.end(), [](const TypeKey& a, const TypeKey& b) { return a.key < b.key; });
    return true;
}

bool SerializedFileMetadataReader::ReadType(SerializedFileType& type, int32_t& key)
{
    int32_t classID = 0;
    if (!Value(classID))
        return false;
    // The key keeps the stored number even where the class collapses to -1 below: an entry stored
    // as -3 has no class yet, but objects still find it under -3.
    key = classID;
    if (m_Version <= 15 && classID < 0)
        classID = -1;
    if (m_Version >= 16 && !Value(type.m_IsStripped))
        return false;
    if (m_Version >= 17 && !Value(type.m_ScriptTypeIndex))
        return false;
    if (m_Version >= 13)
    {
        // Whether a script hash precedes the type hash depends on the class and on the script type
        // index, so both must be read by now. Below version 17 the index still has its default of
        // -1 and only the class decides.
        if ((classID == -1 || classID == SerializedFile::kMonoBehaviourClassID || type.m_ScriptTypeIndex >= 0) && !Hash(type.m_ScriptIDHash))
            return false;
        if (!Hash(type.m_TypeHash))
            return false;
    }
    // An ID without a registered class gets a placeholder record. For -1 the type stays null, and
    // up to version 15 ResolveType fills it in from the first object that uses the entry.
    if (classID != -1)
    {
        TypeManager& manager = GetTypeManager();
        type.m_Type = manager.FindTypeByClassID(classID);
        if (type.m_Type == nullptr)
            type.m_Type = manager.ClassIDToPlaceholderType(classID);
    }
    if (m_File.m_HasTypeTrees != 0)
    {
        // Shared data, so that type variants can share the tree.
        type.m_TypeTree = TRELM_NEW(TypeTree, kMemTypeTree)(kMemTypeTree, true);
        if (type.m_TypeTree == nullptr || !TypeTree::ReadTypeTree(*type.m_TypeTree, m_Position, m_End, m_Version, m_Swap))
            return false;
    }
    return true;
}

bool SerializedFileMetadataReader::ReadObjects(uint32_t dataOffset, uint32_t dataEnd)
{
    // The smallest entry of any version: identifier, start, size and type take 20 bytes (or
    // 16 and a 16-bit class ID with two more bytes below version 14).
    int32_t count = 0;
    if (!Count(count, 20, "object"))
        return false;
    dynamic_array<SerializedObjectEntry>& objects = m_File.m_Objects;
    objects.reserve(size_t(count));
    if (m_Version >= 17)
        return ReadCurrentObjects(count, dataOffset, dataEnd);
    for (int32_t i = 0; i < count; ++i)
    {
        int64_t identifier = 0;
        uint32_t byteStart = 0;
        uint32_t byteSize = 0;
        int32_t typeID = 0;
        int16_t classID = -1;
        int16_t scriptTypeIndex = -1;
        uint8_t stripped = 0;
        // Up to version 15 typeID is a key to look up among the type keys; in version 16 it is a
        // position in the type table.
        if (!LocalIdentifier(identifier) || !Value(byteStart) || !Value(byteSize) || !Value(typeID))
            return false;
        // Lookups search the table by identifier: it must ascend, without repeats.
        if (!objects.empty() && identifier <= objects.back().localIdentifier)
        {
            ReportDescendingIdentifier(i, identifier, objects.back().localIdentifier);
            return false;
        }
        if (m_Version <= 15)
        {
            if (!Value(classID))
                return false;
            if (m_Version < 11)
            {
                int16_t skipped = 0;
                if (!Value(skipped))
                    return false;
            }
            else if (!Value(scriptTypeIndex))
                return false;
            if (m_Version == 15 && !Value(stripped))
                return false;
        }
        if (m_Version == 16 && (!Value(scriptTypeIndex) || !Value(stripped)))
            return false;

        // Stored starts count from the data area; adding dataOffset makes them count from the file
        // start. In 32 bits, 0xFFFFFFF0 + 0x1000 would wrap to 0xFF0 and look valid; here it is
        // 0x100000FF0 and is refused.
        const uint64_t start = uint64_t(byteStart) + dataOffset;
        const uint64_t end = start + byteSize;
        if (start > 0xFFFFFFFFu || end > 0xFFFFFFFFu || end > dataEnd)
            return false;
        uint32_t typeIndex = 0;
        if (!ResolveType(typeIndex, typeID, classID, stripped, scriptTypeIndex, start, byteSize))
            return false;
        objects.push_back(SerializedObjectEntry{ identifier, uint32_t(start), byteSize, typeIndex });
    }
    return true;
}

// The entries of version 17 on: the 4-aligned identifier, start, size and type index, 20 bytes
// with one bounds check; the checks are those of the general loop and its type resolution.
bool SerializedFileMetadataReader::ReadCurrentObjects(int32_t count, uint32_t dataOffset, uint32_t dataEnd)
{
    // The stored size, 8 + 4 + 4 + 4; the struct in memory can be larger through padding, so
    // sizeof would not do.
    constexpr size_t kEntrySize = 20;
    dynamic_array<SerializedObjectEntry>& objects = m_File.m_Objects;
    const size_t typeCount = m_File.m_Types.size();
    // The entries are written in place (the caller reserved room for count, bounded by the
    // metadata's bytes); the table is cut back to those read when an entry is refused.
    const size_t first = objects.size();
    objects.resize_uninitialized(first + size_t(count));
    if (objects.size() != first + size_t(count))
    {
        LogInvalid("no memory for its object table");
        return false;
    }
    SerializedObjectEntry* const out = objects.data() + first;
    // A flag rather than a special start value, since the first identifier may be any 64-bit
    // number, negative ones included.
    bool haveLast = first != 0;
    int64_t last = haveLast ? objects[first - 1].localIdentifier : 0;
    int32_t i = 0;
    bool read = true;
    for (; i < count; ++i)
    {
        // Only the first entry can need padding: 20 is a multiple of 4, so the later ones stay
        // aligned. The count check did not include this padding, so the remaining bytes are tested
        // again for each entry.
        const size_t padding = (4 - size_t(m_Position - m_Begin) % 4) % 4;
        if (size_t(m_End - m_Position) < padding + kEntrySize)
        {
            read = false;
            break;
        }
        const uint8_t* entry = m_Position + padding;
        m_Position = entry + kEntrySize;
        int64_t identifier;
        uint32_t byteStart;
        uint32_t byteSize;
        int32_t typeID;
        memcpy(&identifier, entry, 8);
        memcpy(&byteStart, entry + 8, 4);
        memcpy(&byteSize, entry + 12, 4);
        memcpy(&typeID, entry + 16, 4);
        if (m_Swap)
        {
            identifier = SwapEndianBytes(identifier);
            byteStart = SwapEndianBytes(byteStart);
            byteSize = SwapEndianBytes(byteSize);
            typeID = SwapEndianBytes(typeID);
        }
        if (haveLast && identifier <= last)
        {
            ReportDescendingIdentifier(i, identifier, last);
            read = false;
            break;
        }
        const uint64_t start = uint64_t(byteStart) + dataOffset;
        const uint64_t end = start + byteSize;
        if (start > 0xFFFFFFFFu || end > 0xFFFFFFFFu || end > dataEnd)
        {
            read = false;
            break;
        }
        uint32_t typeIndex = uint32_t(typeID);
        // Out of range: the general resolution reports it.
        if (typeID < 0 || size_t(typeID) >= typeCount)
        {
            // Entry i is not written yet, so the table is cut to the ones before it. In these
            // versions ResolveType refuses such an index before it looks at its other arguments,
            // so this returns false.
            objects.resize_uninitialized(first + size_t(i));
            return ResolveType(typeIndex, typeID, -1, 0, -1, start, byteSize);
        }
        out[i] = SerializedObjectEntry{ identifier, uint32_t(start), byteSize, typeIndex };
        last = identifier;
        haveLast = true;
    }
    // After a full run i equals count and nothing is cut; after a break i is the refused entry,
    // which drops out with the unwritten ones behind it.
    objects.resize_uninitialized(first + size_t(i));
    return read;
}

void SerializedFileMetadataReader::ReportDescendingIdentifier(int32_t index, int64_t identifier, int64_t previous)
{
    char message[160];
    snprintf(message, sizeof(message), "object %d of its table has the identifier %lld, not above the one before (%lld)", int(index),
        static_cast<long long>(identifier), static_cast<long long>(previous));
    LogInvalid(message);
}

// Turns an object's stored type fields into a position in m_Types. From version 17 on this is a
// range check alone; version 16 also settles the entry's attributes; older versions look the key
// up and reconcile the entry with the object's own class. The table may grow on the way, so no
// reference to an element may be kept across a call.
bool SerializedFileMetadataReader::ResolveType(uint32_t& typeIndex, int32_t typeID, int16_t classID, uint8_t stripped,
    int16_t scriptTypeIndex, uint64_t start, uint32_t size)
{
    dynamic_array<SerializedFileType>& types = m_File.m_Types;
    if (m_Version >= 16)
    {
        if (typeID < 0 || size_t(typeID) >= types.size())
        {
            char message[96];
            snprintf(message, sizeof(message), "an object names type %d of %zu", typeID, types.size());
            LogInvalid(message);
            return false;
        }
        typeIndex = uint32_t(typeID);
    }
    else
    {
        // upper_bound lands behind the last equal key, so the entry before it is the latest in
        // file order. With keys 1, 4, 4, 9 and typeID 4 it points at 9, and the second 4 is taken.
        // Without a match, position 0 is used.
        const TypeKey* found = std::upper_bound(m_TypeKeys.begin(), m_TypeKeys.end(), typeID,
            [](int32_t key, const TypeKey& entry) { return key < entry.key; });
        typeIndex = found != m_TypeKeys.begin() && (found - 1)->key == typeID ? (found - 1)->position : 0;

        TypeManager& manager = GetTypeManager();
        const TypeRecord* objectType = nullptr;
        if (classID >= 0)
        {
            objectType = manager.FindTypeByClassID(classID);
            if (objectType == nullptr)
                objectType = manager.ClassIDToPlaceholderType(classID);
        }
        SerializedFileType& type = types[typeIndex];
        // An entry without a class adopts that of the first object that uses it, and is marked as
        // retargeted.
        if (type.m_Type == nullptr || type.m_Type->classID == -1)
        {
            type.m_Type = objectType;
            type.m_CompareTrees = 0;
        }
        const int32_t objectClassID = objectType != nullptr ? objectType->classID : -1;
        // The entry belongs to another class, so the object moves to a variant that takes over the
        // entry's hash and tree. The call can append to types and move its elements: type must not
        // be used afterwards, hence the fresh indexing below. An appended variant counts as
        // settled, since it was made with this object's attributes.
        if ((type.m_Type != nullptr ? type.m_Type->classID : -1) != objectClassID)
        {
            typeIndex = uint32_t(m_File.FindOrAddTypeVariant(objectType, stripped, scriptTypeIndex, typeIndex));
            types[typeIndex].m_CompareTrees = 0;
            m_Settled.resize_initialized(types.size(), 1);
        }
    }

    // Has to run before the settling below, which compares or stores the script type index found
    // here.
    if (m_Version < 11 && types[typeIndex].m_Type != nullptr && types[typeIndex].m_Type->classID == SerializedFile::kMonoBehaviourClassID
        && !ExtractScript(types[typeIndex], start, size, scriptTypeIndex))
    {
        TRELM_ERROR("Script extraction failure");
        return false;
    }

    if (m_Version <= 16)
    {
        SerializedFileType& type = types[typeIndex];
        // The first object to use an entry fixes its stripped flag and script type index. Later
        // ones must agree on the flag, or the file is refused; a different script index only leads
        // to a variant. With 5 types, an object naming script 1 on an entry settled with script 0
        // gets position 5 if no fitting variant exists.
        if (m_Settled[typeIndex] == 0)
        {
            type.m_IsStripped = stripped;
            type.m_ScriptTypeIndex = scriptTypeIndex;
            m_Settled[typeIndex] = 1;
        }
        else if (type.m_IsStripped != stripped)
        {
            TRELM_ERROR("Invalid serialized file. File: \"%s\"",
                m_File.m_Reader->GetSourceName().c_str());
            return false;
        }
        else if (type.m_ScriptTypeIndex != scriptTypeIndex)
        {
            typeIndex = uint32_t(m_File.FindOrAddTypeVariant(type.m_Type, stripped, scriptTypeIndex, typeIndex));
            m_Settled.resize_initialized(types.size(), 1);
        }
    }
    return true;
}

// Old files keep an object's script reference only in its data: find the "m_Script" field by
// the stored tree's fixed sizes and read its file index and local identifier there.
bool SerializedFileMetadataReader::ExtractScript(const SerializedFileType& type, uint64_t start, uint32_t size, int16_t& scriptTypeIndex)
{
    if (type.m_TypeTree == nullptr)
        return false;
    uint64_t offset = 0;
    for (TypeTreeIterator child = type.m_TypeTree->Root().Children(); !child.IsNull(); child = child.Next())
    {
        const TypeTreeNode& node = child.GetNode();
        // Without a fixed size, the offset of whatever follows cannot be computed from the tree,
        // so the search gives up.
        if (node.m_ByteSize < 0)
            return false;
        if (strcmp(child.Name(), "m_Script") == 0)
        {
            // Both halves of the reference, 4 bytes each, must lie within this object's own data.
            if (offset + 8 > size)
                return false;
            int32_t reference[2];
            // The reference lies in the data area, not in the metadata block, so it is fetched
            // through the file's reader. start counts from the file start, and the container
            // offset leads to the file itself.
            m_File.m_Reader->ReadRange(reference, m_File.m_OffsetInContainer + start + offset, 8);
            if (m_File.m_Reader->HasReadError())
                return false;
            if (m_Swap)
            {
                reference[0] = SwapEndianBytes(reference[0]);
                reference[1] = SwapEndianBytes(reference[1]);
            }
            // Equal references share one entry. Otherwise each object would bring a new script
            // index and with it another type variant.
            dynamic_array<ScriptTypeReference>& scripts = m_File.m_ScriptTypes;
            size_t i = 0;
            while (i < scripts.size() && !(scripts[i].localFileIndex == reference[0] && scripts[i].localIdentifier == reference[1]))
                ++i;
            if (i == scripts.size())
            {
                // The index must fit int16_t, where 32768 would turn negative; the highest one
                // given out is 32766.
                if (i >= size_t(INT16_MAX))
                    return false;
                scripts.push_back(ScriptTypeReference{ reference[0], reference[1] });
            }
            scriptTypeIndex = int16_t(i);
            return true;
        }
        // Fields of 12 bytes and then 1 byte with the align flag give offsets 12, then 13 rounded
        // up to 16, where the next field starts.
        offset += uint64_t(node.m_ByteSize);
        if ((node.m_MetaFlag & kAlignBytesFlag) != 0)
            offset = (offset + 3) & ~uint64_t(3);
    }
    return false;
}

bool SerializedFileMetadataReader::ReadScriptTypes()
{
    int32_t count = 0;
    // A 4-byte file index plus an 8-byte or 4-byte identifier. Alignment padding is left out
    // because this is a lower bound.
    if (!Count(count, m_Version >= 14 ? 12 : 8, "script type"))
        return false;
    dynamic_array<ScriptTypeReference>& scripts = m_File.m_ScriptTypes;
    scripts.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptTypeReference reference{ 0, 0 };
        if (!Value(reference.localFileIndex) || !LocalIdentifier(reference.localIdentifier))
            return false;
        scripts.push_back(reference);
    }
    return true;
}

bool SerializedFileMetadataReader::ReadExternals()
{
    // One byte is the path's terminating zero, 20 are the 16-byte guid and the 4-byte type, and
    // one more is the zero of the string in front. From version 6 on that makes 22.
    const size_t minimumEntrySize = 1 + (m_Version >= 5 ? 20 : 0) + (m_Version >= 6 ? 1 : 0);
    int32_t count = 0;
    if (!Count(count, minimumEntrySize, "external reference"))
        return false;
    m_File.m_Externals.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        ExternalReference entry;
        const char* discarded = nullptr;
        const char* path = nullptr;
        // This string is read only to move past it.
        if (m_Version >= 6 && !String(discarded))
            return false;
        if (m_Version >= 5 && (!Hash(entry.guid) || !Value(entry.type)))
            return false;
        if (!String(path))
            return false;
        entry.pathName = path;
        // File order must be kept, because a reference with file index n means the n-th entry
        // added here.
        m_File.AddExternalReference(entry);
    }
    return true;
}

// Script type indices of the types and file indices of the script types name entries that
// exist; the tables are only complete now.
bool SerializedFileMetadataReader::CheckIndices()
{
    char message[128];
    const size_t scriptCount = m_File.m_ScriptTypes.size();
    for (const SerializedFileType& type : m_File.m_Types)
    {
        // -1 means that the type has no script and is accepted; other negative values are not.
        if (type.m_ScriptTypeIndex < -1 || (type.m_ScriptTypeIndex >= 0 && size_t(type.m_ScriptTypeIndex) >= scriptCount))
        {
            snprintf(message, sizeof(message), "a type names script type %d of %zu", int(type.m_ScriptTypeIndex), scriptCount);
            LogInvalid(message);
            return false;
        }
    }
    const size_t externalCount = m_File.m_Externals.size();
    for (const ScriptTypeReference& script : m_File.m_ScriptTypes)
    {
        // Index 0 is this file and externals count from 1, so with 3 externals the values 0 to 3
        // pass and 4 is refused.
        if (script.localFileIndex < 0 || size_t(script.localFileIndex) > externalCount)
        {
            snprintf(message, sizeof(message), "a script type names file %d of %zu", script.localFileIndex, externalCount);
            LogInvalid(message);
            return false;
        }
    }
    return true;
}

// The reader and its temporary arrays last for this call only. On failure the tables keep what was
// read so far, so the file is only fit to be released.
bool SerializedFile::ReadMetadata(const uint8_t* begin, const uint8_t* end, uint32_t dataOffset, uint32_t dataEnd)
{
    SerializedFileMetadataReader reader(*this, begin, end);
    return reader.Read(dataOffset, dataEnd);
}
