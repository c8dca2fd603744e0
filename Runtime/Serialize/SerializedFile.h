#pragma once
// SerializedFile: the reader of one serialized file: a 20-byte big-endian header, a metadata
// block (types with their type trees, objects, script types, external references) in the byte
// order the header names, and a data area with each object's bytes. Header and metadata are
// parsed once when the file opens; objects are then read one by one on request.
//
//   SerializedFileType ..... one class the file uses: runtime type, hashes, stored tree
//   SerializedObjectEntry .. one object: local identifier, absolute byte range, type index
//   ScriptTypeReference .... one script: local file index and local identifier
//   ExternalReference ...... one other file the objects refer to
//
// One thread at a time (the persistent manager serializes access); only the reference count is
// atomic. Made with TRELM_NEW under its own label and ended with Release, never deleted.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class CacheReaderBase;
class Object;
class ResourceImage;
class TypeTree;
struct TypeRecord;

struct SerializedFileType
{
    const TypeRecord* m_Type = nullptr;
    uint32_t m_ScriptIDHash[4] = {};
    uint32_t m_TypeHash[4] = {};
    uint8_t m_IsStripped = 0;
    uint8_t m_CompareTrees = 1; // 0 once the entry was retargeted to another class
    int16_t m_ScriptTypeIndex = -1;
    TypeTree* m_TypeTree = nullptr; // owned by the file; null when it stores none
    int32_t m_Differs = -1;         // stored tree against the runtime one: -1 unknown, 0 equal, 1 not
};

struct SerializedObjectEntry
{
    int64_t localIdentifier;
    uint32_t byteStart; // from the file start (the data offset included)
    uint32_t byteSize;
    uint32_t typeIndex;
};

struct ScriptTypeReference
{
    int32_t localFileIndex; // 0: this file, n: external reference n
    int64_t localIdentifier;
};

struct ExternalReference
{
    core::string pathName;
    int32_t type = 0;
    uint32_t guid[4] = {};
};

class SerializedFile
{
public:
    enum InitResult
    {
        kInitSucceeded = 0,
        kInitNewerVersion = 1,
        kInitTooLarge = 2,
        kInitFailed = -1,
    };

    static constexpr int kNewestVersion = 19;
    static constexpr int kTargetPlatform = 9;
    // The engine version files without type trees must carry, the fixed header's size, and the
    // class ID of script-backed objects.
    static constexpr const char* kEngineVersion = "2019.1.12f1";
    static constexpr size_t kHeaderSize = 20;
    static constexpr int32_t kMonoBehaviourClassID = 114;
    // Options: built-in resource files (never version-checked, objects hidden); the byte-swap
    // preset (the header's endianness byte overrides it).
    static constexpr uint32_t kOptionBuiltinResources = 0x1000000;
    static constexpr uint32_t kOptionSwapEndianess = 0x200;
    static constexpr uint32_t kMaxFileLength = 0xFFFFFFFEu;

    explicit SerializedFile(MemLabelId label = kMemSerialization);
    // Only through Release.
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Opens path through a FileCacherRead (needs the read manager). images: three optional
    // resource images ("resG", "res", "resS"), owned by the file from now on. endLimit -1: the
    // whole file. Failures are logged; a file that did not open is to be released.
    InitResult InitializeRead(const char* path, ResourceImage* images[3], uint64_t blockSize, bool readAhead,
        uint32_t options, uint32_t offsetInContainer = 0, uint32_t endLimit = 0xFFFFFFFFu);
    // The same over a reader the file owns from now on (memory sources).
    InitResult InitializeRead(CacheReaderBase* reader, ResourceImage* images[3], uint32_t options,
        uint32_t offsetInContainer = 0, uint32_t endLimit = 0xFFFFFFFFu);

    // Fills object (already made, of the entry's class) from its stored bytes: the plain
    // stream read when the stored tree matches the class's, else the type-tree-checked read.
    // loadMode 1 adds transfer flag 0x800000. Hands out the stored tree (or null) and whether
    // the checked read was used. Nothing happens for an identifier the file does not hold.
    void ReadObject(int64_t localIdentifier, int loadMode, bool persistent, const TypeTree** typeTree,
        bool* didReadWithTypeTree, Object& object);

    bool IsAvailable(int64_t localIdentifier) const { return FindObject(localIdentifier) != nullptr; }
    // Null when the file holds no such object.
    const TypeRecord* GetTypeOfObject(int64_t localIdentifier) const;
    // Only for identifiers known to exist.
    const TypeRecord* GetTypeOfObjectUnchecked(int64_t localIdentifier) const;
    // False when absent; script is {-1, 0} when the type has no script.
    bool GetObjectInfo(int64_t localIdentifier, const TypeRecord*& type, ScriptTypeReference& script, MemLabelId& label) const;
    int64_t GetHighestLocalID() const { return m_Objects.empty() ? 0 : m_Objects.back().localIdentifier; }
    // Appends, in table order, every object whose class is known and can be produced.
    void GetAllCreatableObjects(dynamic_array<int64_t>& identifiers) const;
    // The stored entry keeps its address for the file's lifetime.
    ExternalReference& AddExternalReference(const ExternalReference& entry);
    // Destroys the file with the last reference.
    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    const dynamic_array<SerializedFileType>& GetTypes() const { return m_Types; }
    const dynamic_array<SerializedObjectEntry>& GetObjects() const { return m_Objects; }
    const dynamic_array<ScriptTypeReference>& GetScriptTypes() const { return m_ScriptTypes; }
    size_t GetExternalCount() const { return m_Externals.size(); }
    // External i (0-based; file index i + 1 in references).
    const ExternalReference& GetExternal(size_t i) const { return *m_Externals[i]; }
    const SerializedObjectEntry* FindObject(int64_t localIdentifier) const;

    int GetFormatVersion() const { return m_FormatVersion; }
    bool IsSwapped() const { return m_SwapEndianess != 0; }
    bool HasTypeTrees() const { return m_HasTypeTrees != 0; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    uint32_t GetOptions() const { return m_Options; }
    MemLabelId GetMemoryLabel() const { return m_Label; }
    CacheReaderBase* GetReader() const { return m_Reader; }
    // Reads go through reader from now on; answers the one used until now, which the caller
    // owns until it hands it back the same way (a whole-file pass reads in larger blocks).
    CacheReaderBase* ExchangeReader(CacheReaderBase* reader)
    {
        CachedReader::Release(m_HeldBlock);
        CacheReaderBase* previous = m_Reader;
        m_Reader = reader;
        return previous;
    }
    ResourceImage* GetResourceImage(int kind) const { return m_ResourceImages[kind]; }

    // Set by the loading layer: the persistent manager never unloads a file with either set.
    uint8_t m_KeepLoaded = 0;
    uint8_t m_KeepLoadedWithScene = 0;

private:
    friend class SerializedFileMetadataReader;

    InitResult Open(uint32_t options, uint32_t offsetInContainer, uint32_t endLimit);
    InitResult ReadHeader();
    // Parses the block [begin, end); dataEnd bounds the objects' ranges.
    bool ReadMetadata(const uint8_t* begin, const uint8_t* end, uint32_t dataOffset, uint32_t dataEnd);
    // Position of a type of class type with these attributes, appended when there is none.
    // baseType >= 0: the new record takes that type's hash and shares its tree.
    size_t FindOrAddTypeVariant(const TypeRecord* type, uint8_t stripped, int16_t scriptTypeIndex, int64_t baseType);
    void PostProcessTypes();
    // The type an entry of the stored type typeIndex is read as (a variant for a retired or a
    // built-in script class), or typeIndex itself.
    uint32_t PostProcessedTypeIndex(uint32_t typeIndex);
    void ReportLayoutMismatch(const SerializedFileType& type, Object& object, uint64_t read, uint32_t expected) const;
    void ReportOpenFailure(InitResult result) const;

    MemLabelId m_Label;
    dynamic_array<SerializedFileType> m_Types;
    dynamic_array<SerializedObjectEntry> m_Objects;
    dynamic_array<ScriptTypeReference> m_ScriptTypes;
    dynamic_array<ExternalReference*> m_Externals;
    CacheReaderBase* m_Reader = nullptr;
    // The block the last object's read ended in, still locked: the next object mostly starts there.
    CachedReader::HeldBlock m_HeldBlock;
    ResourceImage* m_ResourceImages[3] = {};
    uint32_t m_OffsetInContainer = 0;
    uint32_t m_EndLimit = 0;
    uint8_t m_SwapEndianess = 0;
    uint8_t m_HasTypeTrees = 0;
    int32_t m_TargetPlatform = -2;
    uint32_t m_Options = 0;
    int m_FormatVersion = 0;
    std::atomic<int32_t> m_RefCount{1};
};
