/*
 * Reads stored data through the type tree that describes it, so a structure can be filled although
 * its fields were moved, renamed, added or given another type. Start sets the tree and the byte
 * range. OpenField looks a name up in the entry on top of a stack and pushes an entry with the
 * field's position, found by skipping the stored nodes before it; CloseField pops it. Arrays have
 * a second stack that counts their elements. Array counts are held against the bytes left, and
 * damage moves the cache past the end.
 */
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryReadConversions.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#define TRELM_LOG_SOURCE "Runtime/Serialize/TransferFunctions/SafeBinaryRead.cpp"

namespace
{
    struct TextPairLess
    {
        bool operator()(const std::pair<const char*, const char*>& a, const std::pair<const char*, const char*>& b) const
        {
            const int first = strcmp(a.first, b.first);
            return first != 0 ? first < 0 : strcmp(a.second, b.second) < 0;
        }
    };
    struct TextLess
    {
        bool operator()(const char* a, const char* b) const { return strcmp(a, b) < 0; }
    };

    typedef std::pair<const char*, const char*> TextPair;
    // (type name, current field name) -> allowed old field names.
    std::map<TextPair, std::set<const char*, TextLess>, TextPairLess>& NameConversions()
    {
        // Built on first use, so static initializers of other files can register names. The table
        // keeps the pointers, not the text: a registered string must live as long as its entry.
        static std::map<TextPair, std::set<const char*, TextLess>, TextPairLess> s_Table;
        return s_Table;
    }
    // (stored type, requested type) -> conversion.
    std::map<TextPair, SafeBinaryRead::ConversionFunction, TextPairLess>& Conversions()
    {
        static std::map<TextPair, SafeBinaryRead::ConversionFunction, TextPairLess> s_Table;
        return s_Table;
    }

    // The stride between such elements equals their size, so element n can be reached by
    // multiplying. Alignment rules that out: an aligned 5-byte element takes 8 bytes.
    bool IsPlain(const TypeTreeNode& node)
    {
        return node.m_ByteSize != -1 && (node.m_MetaFlag & (kAlignBytesFlag | kAnyChildUsesAlignBytesFlag)) == 0;
    }

    bool IsRenamed(const char* typeName, const char* name, const char* storedName)
    {
        if (typeName == nullptr || storedName == nullptr)
            return false;
        const auto& table = NameConversions();
        const auto it = table.find(TextPair(typeName, name));
        return it != table.end() && it->second.count(storedName) != 0;
    }

    RegisterRuntimeInitializeAndCleanup s_ConversionsNode([](void*) { RegisterBuiltinConversionFunctions(); },
                                                          [](void*) { ClearConversionFunctions(); });
}

void RegisterAllowNameConversion(const char* typeName, const char* oldName, const char* newName)
{
    NameConversions()[TextPair(typeName, newName)].insert(oldName);
}

const char* FindAllowedNameConversion(const char* typeName, const char* newName, bool (*accept)(const char* oldName, const void* context),
                                      const void* context)
{
    const auto& table = NameConversions();
    const auto it = table.find(TextPair(typeName, newName));
    if (it == table.end())
        return nullptr;
    for (const char* oldName : it->second)
        if (accept(oldName, context))
            return oldName;
    return nullptr;
}

void RegisterConversionFunction(const char* storedType, const char* requestedType, SafeBinaryRead::ConversionFunction function)
{
    Conversions()[TextPair(storedType, requestedType)] = function;
}

void ClearConversionFunctions()
{
    Conversions().clear();
}

// --- Reader ------------------------------------------------------------------------------------

SafeBinaryRead::SafeBinaryRead()
{
    m_Entries.reserve(64);
    m_Arrays.reserve(64);
}

CachedReader& SafeBinaryRead::Start(const TypeTreeIterator& storedRoot, uint64_t start, uint64_t size, uint32_t transferFlags, MemLabelId label)
{
    m_StoredRoot = storedRoot;
    m_Start = start;
    // Cuts the size so that start + size cannot wrap: start 16 with size UINT64_MAX gives
    // UINT64_MAX - 16.
    m_Size = size > UINT64_MAX - start ? UINT64_MAX - start : size;
    m_Flags = transferFlags;
    m_Label = label;
    m_Entries.clear();
    m_Arrays.clear();
    m_LeastSizes.clear();
    return m_Cache;
}

int32_t SafeBinaryRead::RawCount(uint64_t position)
{
    int32_t count = 0;
    m_Cache.ReadAt(position, &count, 4);
    if ((m_Flags & kSwapEndianess) != 0)
        SwapEndianBytes(&count, 4);
    return count;
}

// Reads a negative count as 0, so skipping treats such an array as empty; OpenReferenceArray asks
// RawCount to tell the two apart.
uint32_t SafeBinaryRead::ReadCount(uint64_t position)
{
    const int32_t count = RawCount(position);
    return count < 0 ? 0 : uint32_t(count);
}

bool SafeBinaryRead::CountFits(uint64_t count, uint64_t position, uint64_t minimum) const
{
    const uint64_t remaining = position < DataEnd() ? DataEnd() - position : 0;
    // Divides because multiplying could overflow: with 28 bytes left and a minimum of 12, 28 / 12
    // = 2, so 2 fits and 3 does not. Elements without bytes are still limited to one per byte
    // left.
    return minimum == 0 ? count <= remaining : count <= remaining / minimum;
}

uint64_t SafeBinaryRead::LeastElementSize(const TypeTreeIterator& element)
{
    const TypeTreeNode& node = element.GetNode();
    if (IsPlain(node))
        return uint64_t(uint32_t(node.m_ByteSize));
    const size_t index = element.GetNodeIndex();
    if (m_LeastSizes.empty())
        m_LeastSizes.resize_initialized(element.GetData()->m_Nodes.size(), 0);
    // Kept one higher than the size, because 0 marks a node not worked out yet. A least size of 0
    // is raised to 1, stored as 2 and returned as 1.
    if (m_LeastSizes[index] == 0)
        m_LeastSizes[index] = std::max<uint64_t>(LeastStoredSize(element), 1) + 1;
    return m_LeastSizes[index] - 1;
}

// Returns the position after the node, reading nothing but array counts on the way. Once a step
// runs over the end of the data, PastEnd is passed on and the remaining nodes are not walked.
uint64_t SafeBinaryRead::SkipNode(const TypeTreeIterator& node, uint64_t position)
{
    if (position > DataEnd())
        return PastEnd();
    const TypeTreeNode& stored = node.GetNode();
    // Tests the children's flag alone: the node's own alignment is added at the end.
    if (stored.m_ByteSize != -1 && (stored.m_MetaFlag & kAnyChildUsesAlignBytesFlag) == 0)
    {
        position += uint64_t(uint32_t(stored.m_ByteSize));
    }
    else if (stored.IsArray())
    {
        const uint32_t count = ReadCount(position);
        position += 4;
        const TypeTreeIterator sizeNode = node.Children();
        const TypeTreeIterator element = sizeNode.IsNull() ? TypeTreeIterator() : sizeNode.Next();
        if (count > 0 && !element.IsNull())
        {
            const bool plain = IsPlain(element.GetNode());
            // A stored count that the bytes left cannot hold is damage.
            const uint64_t minimum = LeastElementSize(element);
            if (!CountFits(count, position, minimum))
                return PastEnd();
            if (plain)
                position += uint64_t(count) * minimum;
            else
                for (uint32_t i = 0; i < count && position <= DataEnd(); ++i)
                    position = SkipNode(element, position);
        }
    }
    else
    {
        for (TypeTreeIterator child = node.Children(); !child.IsNull() && position <= DataEnd(); child = child.Next())
            position = SkipNode(child, position);
    }
    if ((stored.m_MetaFlag & kAlignBytesFlag) != 0)
        position = (position + 3) & ~uint64_t(3);
    return position > DataEnd() ? PastEnd() : position;
}

namespace
{
// Whether the stored name is one of the former names (one a line).
bool IsFormerName(const char* formerNames, const char* stored)
{
    if (formerNames == nullptr || stored == nullptr)
        return false;
    const size_t length = strlen(stored);
    for (const char* at = formerNames;;)
    {
        const char* end = strchr(at, '\n');
        const size_t size = end != nullptr ? static_cast<size_t>(end - at) : strlen(at);
        // Without the length test a former name "m_Old" would match a stored "m_Older" by its
        // beginning.
        if (size == length && strncmp(at, stored, size) == 0)
            return true;
        if (end == nullptr)
            return false;
        at = end + 1;
    }
}
} // namespace

// The first pass takes exact names alone and goes on from the field found last, so fields asked
// for in stored order need no repeated skipping. It starts at that field, not after it, which lets
// an array open its element node again and again. The second pass starts over from the first
// child, for fields asked for out of order or renamed.
bool SafeBinaryRead::FindChild(const char* name, const char* formerName, TypeTreeIterator& found, uint64_t& position)
{
    Entry& entry = Current();
    uint64_t at = entry.scanPosition;
    for (TypeTreeIterator child = entry.scanNode; !child.IsNull(); child = child.Next())
    {
        const char* stored = child.Name();
        if (stored != nullptr && strcmp(stored, name) == 0)
        {
            found = child;
            position = at;
            return true;
        }
        at = SkipNode(child, at);
    }
    at = entry.position;
    for (TypeTreeIterator child = entry.node.Children(); !child.IsNull(); child = child.Next())
    {
        const char* stored = child.Name();
        if ((stored != nullptr && strcmp(stored, name) == 0) || IsRenamed(entry.requestedType, name, stored) ||
            IsFormerName(formerName, stored))
        {
            found = child;
            position = at;
            return true;
        }
        at = SkipNode(child, at);
    }
    return false;
}

// Returns 0 when the field is not stored: nothing is pushed, so CloseField must not follow. Other
// results leave an entry open: 2 for a plain node, 1 for the root or a node that is not plain, -1
// when the stored type differs, with *conversion set if one is registered. composite skips the
// type comparison.
int SafeBinaryRead::OpenField(const char* name, const char* typeName, ConversionFunction* conversion, bool composite)
{
    if (conversion != nullptr)
        *conversion = nullptr;
    m_FieldClosed = false;
    // Good for one lookup: it is cleared even when the field is not found, so it cannot reach the
    // next one.
    const char* formerName = m_NextFieldFormerName;
    m_NextFieldFormerName = nullptr;

    if (m_Entries.empty())
    {
        const char* storedName = m_StoredRoot.Name();
        if (storedName == nullptr || strcmp(storedName, name) != 0)
            TRELM_ERROR("name != m_OldBaseType.Name()");
        m_Entries.push_back(Entry { m_StoredRoot, typeName, m_Start, 1, m_Start, m_StoredRoot.Children() });
        return 1;
    }

    TypeTreeIterator found;
    uint64_t position = 0;
    if (!FindChild(name, formerName, found, position))
        return 0;
    Entry& parent = Current();
    // Set before the element offset is added, so an array's scan point stays at element 0. parent
    // must not be used after the push below, which may move the entries.
    parent.scanNode = found;
    parent.scanPosition = position;

    // The first child is the count, not an element. While OpenArray opens it, the top record may
    // still belong to an outer array, whose element number must not advance.
    if (parent.node.GetNode().IsArray() && !(found == parent.node.Children()) && !m_Arrays.empty())
    {
        ArrayRecord& array = m_Arrays.back();
        const int32_t n = array.elementNumber;
        const TypeTreeNode& element = found.GetNode();
        // With elements starting at 104 and 12 bytes each, element 3 is at 104 + 3 * 12 = 140.
        if (IsPlain(element))
        {
            position += uint64_t(uint32_t(n)) * uint64_t(uint32_t(element.m_ByteSize));
        }
        else
        {
            uint64_t at = position;
            int32_t number = 0;
            // Elements of varying size have to be skipped one by one. Going on from the element
            // opened last means that reading in order skips one element per step, not the whole
            // array so far.
            if (array.cachedNumber <= n)
            {
                at = uint64_t(array.cachedPosition);
                number = array.cachedNumber;
            }
            for (; number < n && at <= DataEnd(); ++number)
                at = SkipNode(found, at);
            array.cachedNumber = n;
            array.cachedPosition = int64_t(at);
            position = at;
        }
        ++array.elementNumber;
    }

    m_Entries.push_back(Entry { found, typeName, position, 1, position, found.Children() });
    const TypeTreeNode& node = found.GetNode();
    const char* storedType = found.Type();
    if (composite || (storedType != nullptr && strcmp(storedType, typeName) == 0))
        return IsPlain(node) ? 2 : 1;
    if (conversion != nullptr && storedType != nullptr)
    {
        const auto& table = Conversions();
        const auto it = table.find(TextPair(storedType, typeName));
        if (it != table.end())
            *conversion = it->second;
    }
    return -1;
}

void SafeBinaryRead::CloseField()
{
    m_Entries.pop_back();
    m_FieldClosed = true;
}

// A result of 1 needs a CloseArray, even when the count is 0. On 0 nothing stays open and *count
// is untouched.
int SafeBinaryRead::OpenArray(const char* name, const char* typeName, int32_t* count)
{
    if (OpenField(name, typeName, nullptr, false) == 0)
        return 0;
    const uint64_t arrayPosition = Current().position;
    ConversionFunction conversion = nullptr;
    int32_t stored = 0;
    const int result = OpenField("size", "int", &conversion, false);
    if (result > 0)
        stored = int32_t(ReadCount(Current().position));
    else if (result < 0 && conversion != nullptr)
        conversion(&stored, *this);
    if (result != 0)
        CloseField();

    // Bound the count by the bytes left after it, at the stored element's least size.
    const TypeTreeIterator sizeNode = Current().node.Children();
    const TypeTreeIterator element = sizeNode.IsNull() ? TypeTreeIterator() : sizeNode.Next();
    if (stored < 0 || element.IsNull() || !CountFits(uint64_t(stored), arrayPosition + 4, LeastElementSize(element)))
    {
        if (stored != 0)
            m_Cache.SetPosition(PastEnd()); // reports the damage
        stored = 0;
    }
    *count = stored;
    m_Arrays.push_back(ArrayRecord { 0, -1, INT32_MAX });
    return 1;
}

bool SafeBinaryRead::OpenReferenceArray(int32_t& count)
{
    // A reference is stored as a 4-byte file ID and an 8-byte path ID.
    constexpr uint64_t kStoredReferenceSize = 12;
    const bool failedBefore = m_Cache.HasFailed();
    // A field without an array is not damage: the caller is told there is no list, and no failure
    // is set.
    if (OpenArray("Array", "Array", &count) == 0)
        return false;
    // The array's count reads negative ones as 0; a list must refuse them.
    const uint64_t position = Current().position;
    const bool negative = RawCount(position) < 0;
    // OpenArray turns a count that is too large into 0 after failing the cache, so the failure
    // tells it from an empty list. A stored -1 becomes 0 without a failure, hence the raw count.
    if (!failedBefore && !m_Cache.HasFailed() && !negative && CountFits(uint64_t(count), position + 4, kStoredReferenceSize))
        return true;
    m_Cache.SetPosition(PastEnd());
    CloseArray();
    return false;
}

void SafeBinaryRead::CloseArray()
{
    m_Arrays.pop_back();
    m_Entries.pop_back();
    m_FieldClosed = true;
}

// Entries open with version 1. IsCurrentVersion compares this value with the version in the tree,
// so a structure with another version must set it first.
void SafeBinaryRead::SetVersion(int16_t version)
{
    Current().version = version;
}

bool SafeBinaryRead::IsCurrentVersion() const
{
    return Current().node.GetNode().m_Version == Current().version;
}

bool SafeBinaryRead::IsOldVersion(int version) const
{
    return Current().node.GetNode().m_Version == version;
}

bool SafeBinaryRead::IsVersionSmallerOrEqual(int version) const
{
    return Current().node.GetNode().m_Version <= version;
}

void SafeBinaryRead::SetCurrentTypeName(const char* typeName)
{
    // FindChild looks up renamed children under this type name; the pointer is kept while the
    // entry is open.
    Current().requestedType = typeName;
}

const char* SafeBinaryRead::GetCurrentStoredType() const
{
    return Current().node.Type();
}

void SafeBinaryRead::ReadCurrentValue(void* destination, size_t width)
{
    m_Cache.ReadAt(Current().position, destination, width);
    if ((m_Flags & kSwapEndianess) != 0)
        SwapEndianBytes(destination, width);
}

bool SafeBinaryRead::ReadPlainElements(void* destination, uint32_t count, size_t width)
{
    if (Current().node.GetNode().m_ByteSize != int32_t(width))
        return false;
    // The first element was opened as element 0: its position is the elements' start.
    m_Cache.ReadAt(Current().position, destination, uint64_t(count) * width);
    // Swapped one at a time: reversing the whole block would also reverse the order of the
    // elements.
    if ((m_Flags & kSwapEndianess) != 0 && width > 1)
        for (uint32_t i = 0; i < count; ++i)
            SwapEndianBytes(static_cast<uint8_t*>(destination) + size_t(i) * width, width);
    return true;
}

bool SafeBinaryRead::TransferPPtrField(const char* name, const TypeRecord* type, int32_t& instanceID)
{
    // The entry keeps a pointer to this local buffer, which works because the field is closed
    // again before the call below returns.
    char typeName[128];
    snprintf(typeName, sizeof(typeName), "PPtr<%s>", type->className);
    return TransferPPtrField(name, static_cast<const char*>(typeName), instanceID);
}

bool SafeBinaryRead::TransferPPtrField(const char* name, const char* typeName, int32_t& instanceID)
{
    if (OpenField(name, typeName, nullptr, true) == 0)
        return false;
    int32_t fileID = 0;
    int64_t pathID = 0;
    Transfer(fileID, "m_FileID");
    Transfer(pathID, "m_PathID");
    CloseField();
    // Without flag 0x1 the file ID is itself the instance ID and the path ID is dropped; with it
    // the pair has to be turned into an instance ID.
    if ((m_Flags & 0x1) == 0)
    {
        instanceID = fileID;
        return true;
    }
    LocalSerializedObjectIdentifier identifier;
    identifier.localSerializedFileIndex = fileID;
    identifier.localIdentifierInFile = pathID;
    instanceID = 0;
    Object::FileAndPathIDToInstanceID(identifier, instanceID);
    return true;
}

void SafeBinaryRead::TransferTypelessCount(uint32_t* count, const char* name, uint32_t metaFlags)
{
    (void)metaFlags;
    int32_t stored = 0;
    if (OpenArray(name, "TypelessData", &stored) == 0)
    {
        *count = 0;
        return;
    }
    *count = uint32_t(stored);
    CloseArray();
}

void SafeBinaryRead::TransferTypelessBytes(uint32_t count, void* bytes, uint32_t metaFlags)
{
    (void)metaFlags;
    if (count == 0 || bytes == nullptr)
        return;
    // Reads on from where the cache stands, not from an open field, so no other read may come
    // between the count and this call.
    m_Cache.Read(bytes, count);
}

void SafeBinaryRead::TransferStreamingInfo(const char* name, StreamingInfo& info)
{
    ConversionFunction conversion = nullptr;
    const int result = OpenField(name, "StreamingInfo", &conversion, false);
    if (result == 0)
        return;
    if (result > 0)
    {
        Transfer(info.offset, "offset");
        Transfer(info.size, "size");
        Transfer(info.path, "path");
    }
    else if (conversion != nullptr)
    {
        conversion(&info, *this);
    }
    // Also reached when no conversion was found: info keeps its values, but the entry still has to
    // be popped.
    CloseField();
}

void SafeBinaryRead::TransferStringData(core::string& value)
{
    int32_t count = 0;
    if (OpenArray("Array", "Array", &count) == 0)
        return;
    // OpenArray has limited the count to the bytes left, so a damaged one cannot ask for a huge
    // string.
    value.resize(size_t(count));
    if (count > 0)
    {
        ConversionFunction conversion = nullptr;
        const int result = OpenField("data", "char", &conversion, false);
        // Result 2 means plain elements of type char, which can be copied in one block; otherwise
        // the string ends up empty.
        if (result == 2 && ReadPlainElements(value.data(), uint32_t(count), 1))
            CloseField();
        else
        {
            if (result != 0)
                CloseField();
            value.resize(0);
        }
    }
    CloseArray();
}

void SafeBinaryRead::TransferStringData(ConstantString& value)
{
    core::string text(kMemTempAlloc);
    // Starts from the present text, so the same text is assigned back when no array is stored.
    if (value.c_str() != nullptr)
        text.assign(value.c_str(), strlen(value.c_str()));
    TransferStringData(text);
    value.Assign(text.c_str(), text.size(), m_Label);
}
