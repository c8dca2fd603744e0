/*
 * Opens a serialized file, keeps its tables of types, objects, scripts and externals, and reads
 * single objects on request. InitializeRead must succeed first: it checks the header, has the
 * metadata parsed into the tables and moves object entries to replacement types. ReadObject then
 * finds an entry by identifier and runs the object's transfer through the plain reader or the one
 * guided by the stored type tree. The held block and each type's comparison result carry over from
 * one read to the next.
 */
#include "Runtime/Serialize/SerializedFile.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Scripting/ManagedReference/IManagedObjectHost.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include "Runtime/Serialize/ReplacedClassMap.h"
#include "Runtime/Serialize/SerializationCaching/FileCacherRead.h"
#include "Runtime/Serialize/SerializationCaching/ResourceImage.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Serialize/SerializedFile.cpp"

namespace
{
    constexpr int32_t kDefaultResourcesScriptClassID = 218;
    constexpr int64_t kDefaultResourcesScriptIdentifier = 12000;

    uint32_t ReadBigEndian32(const uint8_t* bytes)
    {
        return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
    }

    // A null type counts as class -1, so two entries of unknown type compare as the same class.
    int32_t ClassIDOf(const TypeRecord* type) { return type != nullptr ? type->classID : -1; }

    // Script-backed classes: MonoBehaviour and what derives from it, once it is registered.
    bool IsScriptBacked(const TypeRecord* type)
    {
        const TypeRecord* monoBehaviour = GetTypeManager().FindTypeByClassID(SerializedFile::kMonoBehaviourClassID);
        return monoBehaviour != nullptr && monoBehaviour->IsNumbered() && type->IsNumbered() && type->IsDerivedFrom(monoBehaviour);
    }
}

SerializedFile::SerializedFile(MemLabelId label)
    : m_Label(label)
    , m_Types(label)
    , m_Objects(label)
    , m_ScriptTypes(label)
    , m_Externals(label)
{
}

// The held block is released before the reader it came from is deleted. Each type entry owns its
// tree, so no two entries may share one.
SerializedFile::~SerializedFile()
{
    CachedReader::Release(m_HeldBlock);
    TRELM_DELETE(m_Reader, m_Label);
    for (ResourceImage*& image : m_ResourceImages)
        TRELM_DELETE(image, m_Label);
    for (SerializedFileType& type : m_Types)
        TRELM_DELETE(type.m_TypeTree, kMemTypeTree);
    for (ExternalReference* external : m_Externals)
        TRELM_DELETE(external, m_Label);
}

void SerializedFile::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // Acquire-release order makes what other threads did before their own Release visible to the
    // deletion.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        TRELM_DELETE(this, m_Label);
}

SerializedFile::InitResult SerializedFile::InitializeRead(const char* path, ResourceImage* images[3], uint64_t blockSize,
    bool readAhead, uint32_t options, uint32_t offsetInContainer, uint32_t endLimit)
{
    return InitializeRead(TRELM_NEW(FileCacherRead, m_Label)(m_Label, path, blockSize, readAhead), images, options,
        offsetInContainer, endLimit);
}

// The file owns the reader and images from here on, whatever the result: the destructor deletes
// them, so the caller must not. A null images array stands for three null images.
SerializedFile::InitResult SerializedFile::InitializeRead(CacheReaderBase* reader, ResourceImage* images[3], uint32_t options,
    uint32_t offsetInContainer, uint32_t endLimit)
{
    m_Reader = reader;
    for (int i = 0; i < 3; ++i)
        m_ResourceImages[i] = images != nullptr ? images[i] : nullptr;
    if (m_Reader == nullptr)
        return kInitFailed;
    const InitResult result = Open(options, offsetInContainer, endLimit);
    if (result != kInitSucceeded)
        ReportOpenFailure(result);
    return result;
}

SerializedFile::InitResult SerializedFile::Open(uint32_t options, uint32_t offsetInContainer, uint32_t endLimit)
{
    const uint64_t length = m_Reader->GetLength();
    if (length > kMaxFileLength)
        return kInitTooLarge;
    // 0xFFFFFFFF asks for the whole source. Any other value is a position in the source, not a
    // size, since ReadHeader compares it with offset plus size.
    m_EndLimit = endLimit == 0xFFFFFFFFu ? uint32_t(length) : endLimit;
    m_OffsetInContainer = offsetInContainer;
    m_Options = options | 0x100;
    // Only a starting value: ReadHeader replaces it with the byte order the file itself states.
    m_SwapEndianess = (options & kOptionSwapEndianess) != 0 ? 1 : 0;
    const InitResult result = ReadHeader();
    if (result == kInitSucceeded)
        PostProcessTypes();
    return result;
}

// Checks the fixed header, finds the metadata and gives ReadMetadata a temporary copy of it. The
// four header numbers are big-endian whatever the flag byte says.
SerializedFile::InitResult SerializedFile::ReadHeader()
{
    if (m_EndLimit < kHeaderSize || uint64_t(m_OffsetInContainer) + kHeaderSize > m_EndLimit)
        return kInitFailed;
    uint8_t header[kHeaderSize];
    m_Reader->ReadRange(header, m_OffsetInContainer, kHeaderSize);
    if (m_Reader->HasReadError())
        return kInitFailed;

    uint32_t metadataSize = ReadBigEndian32(header);
    const uint32_t fileSize = ReadBigEndian32(header + 4);
    const uint32_t version = ReadBigEndian32(header + 8);
    uint32_t dataOffset = ReadBigEndian32(header + 12);
    if (metadataSize == 0xFFFFFFFFu || version == 1)
        return kInitFailed;
    // A newer version has its own result because ReportOpenFailure words that case separately. It
    // is tested before the layout checks, which apply to known versions.
    if (version > uint32_t(kNewestVersion))
        return kInitNewerVersion;
    m_FormatVersion = int(version);

    const uint64_t fileEnd = uint64_t(m_OffsetInContainer) + fileSize;
    uint8_t endianess = 0;
    uint64_t metadataStart = 0;
    uint32_t dataEnd = 0;
    if (version >= 9)
    {
        if (dataOffset > fileSize || fileEnd > m_EndLimit || fileSize == 0 || fileSize == 0xFFFFFFFFu)
            return kInitFailed;
        // The metadata must lie inside the file, or its read would pass the end.
        if (kHeaderSize + uint64_t(metadataSize) > fileSize)
            return kInitFailed;
        endianess = header[16];
        metadataStart = kHeaderSize;
        dataEnd = fileSize;
    }
    else
    {
        if (metadataSize == 0 || fileSize < metadataSize || fileEnd > m_EndLimit)
            return kInitFailed;
        // Before version 9 the metadata closes the file and its first byte is the byte order flag.
        // With fileSize 1000 and metadataSize 200 the flag is at 800, the remaining 199 bytes
        // start at 801, and dataEnd is 800.
        const uint32_t endianessPosition = fileSize - metadataSize;
        m_Reader->ReadRange(&endianess, uint64_t(m_OffsetInContainer) + endianessPosition, 1);
        metadataStart = endianessPosition + 1;
        metadataSize -= 1;
        dataOffset = 0;
        dataEnd = endianessPosition;
    }
    if (endianess > 1)
        return kInitFailed;
    m_SwapEndianess = endianess;

    // An old file whose metadata is the flag byte alone arrives here with size 0. Asking for one
    // byte keeps a null result meaning that the allocation failed.
    uint8_t* metadata = static_cast<uint8_t*>(TRELM_MALLOC(kMemTempAlloc, metadataSize != 0 ? metadataSize : 1));
    if (metadata == nullptr)
        return kInitFailed;
    m_Reader->ReadRange(metadata, m_OffsetInContainer + metadataStart, metadataSize);
    // Parsing starts only if the bytes arrived. The buffer is freed straight after, so nothing
    // parsed may keep pointing into it.
    const bool read = !m_Reader->HasReadError() && ReadMetadata(metadata, metadata + metadataSize, dataOffset, dataEnd);
    TRELM_FREE(kMemTempAlloc, metadata);
    return read ? kInitSucceeded : kInitFailed;
}

void SerializedFile::ReportOpenFailure(InitResult result) const
{
    const core::string path = m_Reader->GetSourceName();
    if (result == kInitNewerVersion)
    {
        TRELM_ERROR("Failed to load '%s' because it was serialized with a newer version of Trelm. (Has a higher SerializedFile version)",
            path.c_str());
    }
    else if (result == kInitTooLarge)
    {
        const uint64_t length = m_Reader->GetLength();
        const uint64_t limit = 4294967295ull;
        TRELM_ERROR("Serialized file size of %s (%llu bytes) exceeds maximum. File name: '%s'.  Serialized files over %s (%llu bytes) "
            "cannot be loaded by the player.  Some likely ways to reduce this are utilizing asset bundles, re-balancing asset "
            "locations, or limiting their serialized size e.g. limiting the maximum texture sizes.",
            FormatByteSize(int64_t(length)).c_str(), (unsigned long long)length, path.c_str(),
            FormatByteSize(int64_t(limit)).c_str(), (unsigned long long)limit);
    }
    else
    {
        TRELM_ERROR("Unknown error occurred while loading '%s'.", path.c_str());
    }
}

// Returns the index of an entry with the same class, stripped flag and script index, or adds one.
// baseType is an index into m_Types, or -1 for none; a base of another class skips the search and
// always adds. Adding can move the array, so references into m_Types must not be used afterwards.
size_t SerializedFile::FindOrAddTypeVariant(const TypeRecord* type, uint8_t stripped, int16_t scriptTypeIndex, int64_t baseType)
{
    const int32_t classID = ClassIDOf(type);
    if (baseType < 0 || ClassIDOf(m_Types[size_t(baseType)].m_Type) == classID)
    {
        for (size_t i = 0; i < m_Types.size(); ++i)
        {
            const SerializedFileType& candidate = m_Types[i];
            if (ClassIDOf(candidate.m_Type) == classID && candidate.m_IsStripped == stripped && candidate.m_ScriptTypeIndex == scriptTypeIndex)
                return i;
        }
    }
    SerializedFileType variant;
    variant.m_Type = type;
    variant.m_IsStripped = stripped;
    variant.m_ScriptTypeIndex = scriptTypeIndex;
    if (baseType >= 0)
    {
        const SerializedFileType& base = m_Types[size_t(baseType)];
        // Hash and tree come from the base only when its hash differs from a fresh entry's. The
        // variant gets a TypeTree object of its own, since the destructor deletes one per entry.
        if (memcmp(base.m_TypeHash, variant.m_TypeHash, sizeof(variant.m_TypeHash)) != 0)
        {
            memcpy(variant.m_TypeHash, base.m_TypeHash, sizeof(variant.m_TypeHash));
            if (base.m_TypeTree != nullptr)
                variant.m_TypeTree = TRELM_NEW(TypeTree, kMemTypeTree)(base.m_TypeTree->GetData());
        }
    }
    m_Types.push_back(variant);
    return m_Types.size() - 1;
}

// Works out which type entry the objects of typeIndex should use. Two cases move them: a
// particular script from the default resources, and a class that has a registered replacement.
// Otherwise the index comes back unchanged.
uint32_t SerializedFile::PostProcessedTypeIndex(uint32_t typeIndex)
{
    TypeManager& types = GetTypeManager();
    const SerializedFileType& type = m_Types[typeIndex];
    const int16_t script = type.m_ScriptTypeIndex;
    // The null test comes first because IsScriptBacked dereferences the type. localFileIndex
    // counts from 1, so 1 means m_Externals[0].
    if ((type.m_Type == nullptr || IsScriptBacked(type.m_Type)) && script >= 0
        && m_ScriptTypes[size_t(script)].localFileIndex >= 1)
    {
        const ScriptTypeReference& reference = m_ScriptTypes[size_t(script)];
        const ExternalReference& external = *m_Externals[size_t(reference.localFileIndex - 1)];
        static const uint32_t kDefaultResourcesGUID[4] = { 0, 0, 14, 0 };
        const bool defaultResources = strcmp(external.pathName.c_str(), "library/trelm default resources") == 0
            || memcmp(external.guid, kDefaultResourcesGUID, sizeof(kDefaultResourcesGUID)) == 0;
        if (defaultResources && reference.localIdentifier == kDefaultResourcesScriptIdentifier)
        {
            const TypeRecord* target = types.FindTypeByClassID(kDefaultResourcesScriptClassID);
            // An unregistered class still gets a placeholder type here, while the replacement case
            // below keeps the old index.
            if (target == nullptr)
                target = types.ClassIDToPlaceholderType(kDefaultResourcesScriptClassID);
            return uint32_t(FindOrAddTypeVariant(target, type.m_IsStripped, -1, -1));
        }
    }
    const int32_t replacing = FindReplacingClassID(ClassIDOf(type.m_Type));
    if (replacing >= 0)
    {
        if (const TypeRecord* target = types.FindTypeByClassID(replacing))
            return uint32_t(FindOrAddTypeVariant(target, type.m_IsStripped, -1, -1));
    }
    return typeIndex;
}

void SerializedFile::PostProcessTypes()
{
    // The outcome depends on the entry's type alone: worked out once per type the entries name.
    // A variant added on the way lies behind every earlier one, so a later entry of the same
    // type would find that same variant again.
    const size_t readTypes = m_Types.size();
    constexpr uint32_t kNotYetKnown = 0xFFFFFFFFu;
    dynamic_array<uint32_t> retargeted(readTypes, kNotYetKnown, kMemTempAlloc);
    // For entries of types 0, 0 and 2, PostProcessedTypeIndex runs twice; if type 0 moves to 5,
    // both its entries get 5.
    for (SerializedObjectEntry& entry : m_Objects)
    {
        uint32_t& target = retargeted[entry.typeIndex];
        if (target == kNotYetKnown)
            target = PostProcessedTypeIndex(entry.typeIndex);
        entry.typeIndex = target;
    }
}

// Fills the object from its stored bytes. An unknown identifier returns at once and leaves the
// object and both outputs untouched. m_Differs and m_HeldBlock change here without a lock, so
// calls on one file must not overlap.
void SerializedFile::ReadObject(int64_t localIdentifier, int loadMode, bool persistent, const TypeTree** typeTree,
    bool* didReadWithTypeTree, Object& object)
{
    const SerializedObjectEntry* entry = FindObject(localIdentifier);
    if (entry == nullptr)
        return;
    SerializedFileType& type = m_Types[entry->typeIndex];
    // m_Differs is -1 until compared, then 0 for equal trees or 1, so this comparison runs at most
    // once per type entry. A missing stored tree counts as different.
    if (m_HasTypeTrees != 0 && type.m_CompareTrees != 0 && type.m_Differs == -1)
    {
        TypeTree runtimeTree;
        GenerateTypeTree(&object, m_Options | 0x2000, runtimeTree);
        type.m_Differs = type.m_TypeTree != nullptr && TypeTreeEqual(runtimeTree.Root(), type.m_TypeTree->Root()) ? 0 : 1;
    }

    uint32_t options = m_Options + (m_SwapEndianess != 0 ? 0x201 : 0x1);
    if (loadMode == 1)
        options += kThreadedSerialization;
    Object::SetPersistentFlag(&object, persistent);
    // byteStart counts from this file's own start within the source: offset 4096 and byteStart 512
    // give 4608.
    const uint64_t start = uint64_t(m_OffsetInContainer) + entry->byteStart;

    bool readWithTypeTree = false;
    // A stored tree guides the read unless the layouts were found equal and the byte order
    // matches. An m_Differs still at -1, never compared, also goes this way.
    if (type.m_TypeTree != nullptr && (type.m_Differs != 0 || m_SwapEndianess != 0))
    {
        // Whatever the reader does not fill keeps the value Reset left.
        object.Reset();
        // Its reader locks blocks of its own.
        CachedReader::Release(m_HeldBlock);
        SafeBinaryRead reader;
        reader.Start(type.m_TypeTree->Root(), start, entry->byteSize, options, object.GetMemoryLabel())
            .InitRead(*m_Reader, start, entry->byteSize);
        reader.OpenField("Base", object.GetType()->className, nullptr, true);
        object.TransferSafeRead(reader);
        reader.CloseField();
        const uint64_t read = reader.End() - start;
        // Only reading past the object counts here. Of 100 stored bytes, 96 read pass quietly,
        // while the plain read reports any difference.
        if (read > entry->byteSize)
            ReportLayoutMismatch(type, object, read, entry->byteSize);
        readWithTypeTree = true;
    }
    else if (m_SwapEndianess != 0)
    {
        // The plain reader cannot swap, and without a stored tree the checked one cannot run.
        TRELM_ERROR_OBJECT(object.GetInstanceID(),
            "Object %lld of '%s' is not read: the file has the other byte order and stores no type tree for its class.",
            (long long)localIdentifier, m_Reader->GetSourceName().c_str());
    }
    else
    {
        BinaryStreamRead reader(options, object.GetMemoryLabel());
        CachedReader& cache = reader.GetCachedReader();
        // m_HeldBlock goes into InitRead and again into End, so a block can stay locked from one
        // object to the next.
        cache.InitRead(*m_Reader, start, entry->byteSize, m_HeldBlock);
        cache.SetResourceImageGroup(m_ResourceImages[0], m_ResourceImages[1], m_ResourceImages[2]);
        object.TransferStreamRead(reader);
        const uint64_t read = cache.End(m_HeldBlock) - start;
        if (read != entry->byteSize)
            ReportLayoutMismatch(type, object, read, entry->byteSize);
    }

    // The tree still belongs to the file and is deleted with it.
    if (typeTree != nullptr)
        *typeTree = type.m_TypeTree;
    if (didReadWithTypeTree != nullptr)
        *didReadWithTypeTree = readWithTypeTree;
    if ((options & kOptionBuiltinResources) != 0)
        object.SetHideFlags(63);
}

// The order of the tests matters: null goes before IsScriptBacked, which dereferences the type,
// and script classes go before the factory test, or those with a factory would be reported as
// builtin.
void SerializedFile::ReportLayoutMismatch(const SerializedFileType& type, Object& object, uint64_t read, uint32_t expected) const
{
    const int readBytes = int(read);
    const int expectedBytes = int(expected);
    const int instanceID = object.GetInstanceID();
    if (type.m_Type == nullptr)
    {
        TRELM_ERROR_OBJECT(instanceID,
            "Mismatched serialization in an unknown class. (Read %d bytes but expected %d bytes)", readBytes, expectedBytes);
    }
    else if (IsScriptBacked(type.m_Type))
    {
        // This text stays in the message when the object has no managed host or the host's class
        // name is empty.
        core::string script("script unknown or not yet loaded", kMemString);
        if (IManagedObjectHost* host = IManagedObjectHost::FromObject(&object))
        {
            const core::string name = host->GetManagedReference().GetClassName();
            if (!name.empty())
                script = Format("probably %s?", name.c_str());
        }
        TRELM_ERROR_OBJECT(instanceID,
            "A scripted object (%s) has a different serialization layout when loading. (Read %d bytes but expected %d bytes)\n"
            "Did you #ifdef TRELM_EDITOR a section of your serialized properties in any of your scripts?",
            script.c_str(), readBytes, expectedBytes);
    }
    else if (type.m_Type->factory != nullptr)
    {
        TRELM_ERROR_OBJECT(instanceID,
            "Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)", type.m_Type->className,
            readBytes, expectedBytes);
    }
    else
    {
        TRELM_ERROR_OBJECT(instanceID,
            "Mismatched serialization in the unknown class with type id '%d'. (Read %d bytes but expected %d bytes)",
            type.m_Type->classID, readBytes, expectedBytes);
    }
}

// Returns a pointer into m_Objects, or null when absent, so it must not be kept across a change to
// the table. The binary search relies on ascending identifiers.
const SerializedObjectEntry* SerializedFile::FindObject(int64_t localIdentifier) const
{
    // Files mostly number their objects without gaps: the entry then sits at the identifier's
    // distance from the first one, found without a search.
    if (!m_Objects.empty() && localIdentifier >= m_Objects[0].localIdentifier)
    {
        // Unsigned subtraction gives the right distance even where a signed one would overflow.
        // Among 1, 2, 3, looking for 3 gives distance 2 and a hit.
        const uint64_t distance = uint64_t(localIdentifier) - uint64_t(m_Objects[0].localIdentifier);
        if (distance < m_Objects.size() && m_Objects[size_t(distance)].localIdentifier == localIdentifier)
            return &m_Objects[size_t(distance)];
    }
    // Finds the first identifier not below the one sought. For 4 among 1, 2, 4 the distance 3 is
    // past the end; low then goes from 0 to 2 and stops on the match.
    size_t low = 0;
    size_t high = m_Objects.size();
    while (low < high)
    {
        const size_t middle = low + (high - low) / 2;
        if (m_Objects[middle].localIdentifier < localIdentifier)
            low = middle + 1;
        else
            high = middle;
    }
    return low < m_Objects.size() && m_Objects[low].localIdentifier == localIdentifier ? &m_Objects[low] : nullptr;
}

const TypeRecord* SerializedFile::GetTypeOfObject(int64_t localIdentifier) const
{
    // Null means either that the object is not in the table or that its type is unknown.
    const SerializedObjectEntry* entry = FindObject(localIdentifier);
    return entry != nullptr ? m_Types[entry->typeIndex].m_Type : nullptr;
}

const TypeRecord* SerializedFile::GetTypeOfObjectUnchecked(int64_t localIdentifier) const
{
    // Its callers pass identifiers of the table, which the read checked to ascend: every one is
    // found. Null all the same for any other.
    const SerializedObjectEntry* entry = FindObject(localIdentifier);
    return entry != nullptr ? m_Types[entry->typeIndex].m_Type : nullptr;
}

// On false the three outputs keep their old values. On true the type can still be null, and a
// script of -1 and 0 means the type entry names none.
bool SerializedFile::GetObjectInfo(int64_t localIdentifier, const TypeRecord*& type, ScriptTypeReference& script, MemLabelId& label) const
{
    const SerializedObjectEntry* entry = FindObject(localIdentifier);
    if (entry == nullptr)
        return false;
    const SerializedFileType& stored = m_Types[entry->typeIndex];
    type = stored.m_Type;
    script = stored.m_ScriptTypeIndex >= 0 ? m_ScriptTypes[size_t(stored.m_ScriptTypeIndex)] : ScriptTypeReference{ -1, 0 };
    label = m_Label;
    return true;
}

// Appends in table order and keeps what the caller already has in the array. Objects whose type is
// unknown or has no factory are left out.
void SerializedFile::GetAllCreatableObjects(dynamic_array<int64_t>& identifiers) const
{
    // At most one an entry: one allocation, not one a doubling.
    identifiers.reserve(identifiers.size() + m_Objects.size());
    for (const SerializedObjectEntry& entry : m_Objects)
    {
        const TypeRecord* type = m_Types[entry.typeIndex].m_Type;
        if (type != nullptr && type->factory != nullptr)
            identifiers.push_back(entry.localIdentifier);
    }
}

// Stores a heap copy that the file owns, so the returned reference stays valid when m_Externals
// grows. The first one added is what localFileIndex 1 names.
ExternalReference& SerializedFile::AddExternalReference(const ExternalReference& entry)
{
    ExternalReference* stored = TRELM_NEW(ExternalReference, m_Label)(entry);
    m_Externals.push_back(stored);
    return *stored;
}
