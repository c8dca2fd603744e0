/*
 * Keeps a class layout as a flat list of nodes in depth-first order, in which levels and positions
 * alone give parents, children and siblings. A TypeTree works on the record behind m_Data: private
 * data lies inside the handle and is copied on assignment, while a shared record is counted and a
 * change to it shows in every handle on it. Names are interned, first against the common string
 * block, then in the tree's own buffer, by a plain walk or through a TypeTreeStringIndex.
 * Iterators hold a bare pointer to the record, so it must outlive them; the comparison and the
 * size bound recurse through them.
 */
#include "Runtime/Serialize/TypeTree.h"

#include "Platform/Fnv1a/Fnv1a.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Containers/CommonStringTable.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"

#include <cstring>

namespace
{
    const char* CommonBlockStart() { return reinterpret_cast<const char*>(&gCommonStringBlock); }

    // Serves child nodes too, whose level is set afterwards. The zeroed type and name offsets are
    // real buffer positions and no mark for "none", so set them before reading them.
    void InitRootNode(TypeTreeNode& node)
    {
        node = TypeTreeNode {};
        node.m_Version = 1;
        node.m_ByteSize = -1;
        node.m_Index = -1;
    }
}

// --- TypeTreeShareableData ---------------------------------------------------------------------

TypeTreeShareableData::TypeTreeShareableData(MemLabelId label)
    : m_Nodes(label)
    , m_StringBuffer(label)
    , m_ByteOffsets(label)
    , m_RefCount(1)
    , m_Label(label)
{
    ResetToRoot();
}

void TypeTreeShareableData::ResetToRoot()
{
    // Root() points at node 0 without a check, so a reset tree keeps one node. The resize leaves
    // its content unset, hence the initialization.
    m_Nodes.resize_uninitialized(1);
    InitRootNode(m_Nodes[0]);
    m_StringBuffer.clear();
    m_ByteOffsets.clear();
}

void TypeTreeShareableData::CopyContentFrom(const TypeTreeShareableData& other)
{
    // The string buffer is copied byte for byte, so the offsets inside the copied nodes still fit.
    m_Nodes.assign(other.m_Nodes);
    m_StringBuffer.assign(other.m_StringBuffer);
    m_ByteOffsets.assign(other.m_ByteOffsets);
}

void TypeTreeShareableData::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means the last reference.
    // Acquire-release ordering lets the deleting thread see what others did with the record before
    // they released it. Callers in TypeTree test IsDataPrivate first, as private data is a member
    // and must not be deleted.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        TRELM_DELETE(this, m_Label);
}

TypeTreeShareableData* TypeTreeShareableData::Create(MemLabelId label)
{
    return TRELM_NEW(TypeTreeShareableData, label)(label);
}

// --- TypeTree ----------------------------------------------------------------------------------

TypeTree::TypeTree(MemLabelId label, bool shared)
    : m_Data(&m_PrivateData)
    , m_PrivateData(label)
{
    // The new record starts with a count of 1, which is this handle's reference, so no Retain
    // follows.
    if (shared)
        m_Data = TypeTreeShareableData::Create(label);
}

TypeTree::TypeTree(TypeTreeShareableData* data)
    : m_Data(data)
    , m_PrivateData(data->m_Label)
{
    data->Retain();
}

// Starts on its own private data, so the assignment finds no shared record to release. A
// memberwise copy would leave m_Data pointing into other.
TypeTree::TypeTree(const TypeTree& other)
    : m_Data(&m_PrivateData)
    , m_PrivateData(other.m_Data->m_Label)
{
    *this = other;
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (&other == this || other.m_Data == m_Data)
        return *this;
    if (other.IsDataPrivate())
    {
        if (!IsDataPrivate())
            m_Data->Release();
        // Back to the inline record, which then receives a separate copy of the content.
        m_Data = &m_PrivateData;
        m_PrivateData.CopyContentFrom(other.m_PrivateData);
    }
    else
    {
        SetSharedData(other.m_Data);
    }
    return *this;
}

TypeTree::~TypeTree()
{
    if (!IsDataPrivate())
        m_Data->Release();
}

void TypeTree::SetSharedData(TypeTreeShareableData* data)
{
    // Retain comes first: if data is the record already held and its count is 1, releasing it
    // first would free it.
    data->Retain();
    if (!IsDataPrivate())
        m_Data->Release();
    m_Data = data;
}

// The node goes to the end of the list, so parentIndex must be the last node or one of its
// ancestors. With A and then B below the root, adding under A would place a level 2 node after B
// and make it B's child.
size_t TypeTree::AddChildNode(size_t parentIndex)
{
    dynamic_array<TypeTreeNode>& nodes = m_Data->m_Nodes;
    // Read before emplace_back, which may move the nodes.
    const uint8_t level = uint8_t(nodes[parentIndex].m_Level + 1);
    TypeTreeNode& node = nodes.emplace_back();
    InitRootNode(node);
    node.m_Level = level;
    return nodes.size() - 1;
}

namespace
{
    // Whether the name stored at offset is text: the same bytes, then the buffer's end or a 0.
    bool TypeTreeNameStoredAt(const dynamic_array<char>& buffer, size_t offset, const char* text, size_t length)
    {
        // The length test comes first and keeps memcmp inside the buffer.
        if (offset + length > buffer.size() || memcmp(buffer.data() + offset, text, length) != 0)
            return false;
        // Without this test "m_Size" would match the start of a stored "m_SizeLimit".
        return offset + length == buffer.size() || buffer[offset + length] == '\0';
    }
}

// Probes from the hash's slot onwards until the text matches or an empty slot proves it absent.
// That slot exists because Add leaves at least half of them empty.
int64_t TypeTreeStringIndex::Find(const dynamic_array<char>& buffer, const char* text, size_t length, uint32_t hash) const
{
    if (m_Slots.empty())
        return -1;
    const size_t mask = m_Slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask)
    {
        const uint32_t entry = m_Slots[slot];
        if (entry == 0)
            return -1;
        if (TypeTreeNameStoredAt(buffer, entry - 1, text, length))
            return int64_t(entry - 1);
    }
}

// Takes a name that Find has not found, as it does not look for duplicates. The first name creates
// 64 slots; 32 names fit, and the 33rd doubles the table to 128.
void TypeTreeStringIndex::Add(const dynamic_array<char>& buffer, uint32_t offset, uint32_t hash)
{
    // Kept under half full, so a probe meets an empty slot soon.
    if ((m_Count + 1) * 2 > m_Slots.size())
    {
        dynamic_array<uint32_t> old(m_Slots.get_memory_label());
        old.swap(m_Slots);
        m_Slots.resize_initialized(old.empty() ? 64 : old.size() * 2, 0u);
        m_Count = 0;
        // Slots hold no hashes, so these are computed again from the stored text, without its 0,
        // just as the callers do. The doubled table has room for the old names, so the nested
        // calls do not grow it again.
        for (uint32_t entry : old)
        {
            if (entry == 0)
                continue;
            const char* stored = buffer.data() + (entry - 1);
            const size_t storedLength = strnlen(stored, buffer.size() - (entry - 1));
            Add(buffer, entry - 1, Fnv1a::Hash32(stored, storedLength));
        }
    }
    const size_t mask = m_Slots.size() - 1;
    size_t slot = hash & mask;
    while (m_Slots[slot] != 0)
        slot = (slot + 1) & mask;
    m_Slots[slot] = offset + 1;
    ++m_Count;
}

void TypeTreeStringIndex::Follow(const dynamic_array<char>& buffer)
{
    // A buffer shorter than what was indexed has been cleared, so the old offsets mean nothing and
    // indexing starts over.
    if (m_IndexedBytes > buffer.size())
    {
        m_Slots.clear();
        m_Count = 0;
        m_IndexedBytes = 0;
    }
    size_t offset = m_IndexedBytes;
    while (offset < buffer.size())
    {
        const char* stored = buffer.data() + offset;
        const size_t length = strnlen(stored, buffer.size() - offset);
        const uint32_t hash = Fnv1a::Hash32(stored, length);
        // An equal name earlier in the buffer keeps its place: interning answers the first.
        if (Find(buffer, stored, length, hash) < 0)
            Add(buffer, uint32_t(offset), hash);
        offset += length + 1;
    }
    // Set from the size, not from offset, which ends one past it when the last name has no closing
    // 0.
    m_IndexedBytes = buffer.size();
}

// A result of 0 from the common lookup can only mean "none", since hits have bit 31 set. Otherwise
// the first equal name in the buffer is reused or the text is appended: with 22 bytes stored, a
// new "m_Strong" gets offset 22 and the buffer grows to 31.
uint32_t TypeTree::InternString(const char* text, TypeTreeStringIndex* index)
{
    const uint32_t common = GetCommonStringOffset(text);
    if (common != 0)
        return common;

    dynamic_array<char>& buffer = m_Data->m_StringBuffer;
    const size_t length = strlen(text);
    uint32_t hash = 0;
    if (index != nullptr)
    {
        // Catches up with names that were added without the index, which Find would otherwise
        // miss.
        index->Follow(buffer);
        hash = Fnv1a::Hash32(text, length);
        const int64_t found = index->Find(buffer, text, length, hash);
        if (found >= 0)
            return uint32_t(found);
    }
    else
    {
        size_t offset = 0;
        while (offset < buffer.size())
        {
            const char* stored = buffer.data() + offset;
            const size_t storedLength = strnlen(stored, buffer.size() - offset);
            if (storedLength == length && memcmp(stored, text, length) == 0)
                return uint32_t(offset);
            offset += storedLength + 1;
        }
    }
    const size_t start = buffer.size();
    // text may not point into the buffer (it is not common and was not found there), so growing
    // the buffer cannot move it.
    buffer.resize_uninitialized(start + length + 1);
    // The closing 0 is copied too, as it separates this name from the next.
    memcpy(buffer.data() + start, text, length + 1);
    if (index != nullptr)
    {
        index->Add(buffer, uint32_t(start), hash);
        // Marks the new name as indexed, so the next Follow starts behind it.
        index->m_IndexedBytes = buffer.size();
    }
    return uint32_t(start);
}

void TypeTree::SetTypeName(size_t nodeIndex, const char* text, TypeTreeStringIndex* index)
{
    const uint32_t offset = InternString(text, index);
    m_Data->m_Nodes[nodeIndex].m_TypeStrOffset = offset;
}

void TypeTree::SetFieldName(size_t nodeIndex, const char* text, TypeTreeStringIndex* index)
{
    const uint32_t offset = InternString(text, index);
    m_Data->m_Nodes[nodeIndex].m_NameStrOffset = offset;
}

// The list may be shorter than the nodes. Setting node 3 to 8 in an empty list gives -1, -1, -1,
// 8.
void TypeTree::SetByteOffset(size_t nodeIndex, int32_t offset)
{
    dynamic_array<int32_t>& offsets = m_Data->m_ByteOffsets;
    if (offsets.size() <= nodeIndex)
        offsets.resize_initialized(nodeIndex + 1, -1);
    offsets[nodeIndex] = offset;
}

const char* TypeTree::GetString(uint32_t offset) const
{
    return GetTypeTreeString(*m_Data, offset);
}

TypeTreeIterator TypeTree::Root() const
{
    return TypeTreeIterator(m_Data, 0);
}

// --- Names -------------------------------------------------------------------------------------

const char* GetTypeTreeString(const TypeTreeShareableData& data, uint32_t offset)
{
    // Bit 31 picks the block: 0x80000037 is byte 55 of the common one. A pointer into the tree's
    // own buffer may dangle once another name is appended.
    if ((offset & TypeTreeNode::kCommonStringBit) != 0)
    {
        const uint32_t common = offset & ~TypeTreeNode::kCommonStringBit;
        return common < sizeof(gCommonStringBlock) ? CommonBlockStart() + common : nullptr;
    }
    return offset < data.m_StringBuffer.size() ? data.m_StringBuffer.data() + offset : nullptr;
}

// A pointer already inside the block is used as it is, which works even without the table. Other
// texts need the table, and while there is none they count as not common.
uint32_t GetCommonStringOffset(const char* text)
{
    const char* common = CommonStringTable::IsInBlock(text) ? text : nullptr;
    if (common == nullptr && CommonStringTable::Get() != nullptr)
        common = CommonStringTable::Get()->Find(text);
    // The trailing empty text is no name of the table.
    if (common == nullptr || common == CommonStringTable::GetEmptyText())
        return 0;
    return TypeTreeNode::kCommonStringBit | uint32_t(common - CommonBlockStart());
}

// --- TypeTreeIterator --------------------------------------------------------------------------

const char* TypeTreeIterator::Name() const
{
    return GetTypeTreeString(*m_Data, GetNode().m_NameStrOffset);
}

const char* TypeTreeIterator::Type() const
{
    return GetTypeTreeString(*m_Data, GetNode().m_TypeStrOffset);
}

// Compare the result with -1 instead of testing its sign: offsets that carry bit 31 are negative
// as well.
int32_t TypeTreeIterator::ByteOffset() const
{
    return m_Index < m_Data->m_ByteOffsets.size() ? m_Data->m_ByteOffsets[m_Index] : -1;
}

// Depth-first order puts a first child directly behind its parent; any other level there means a
// leaf.
TypeTreeIterator TypeTreeIterator::Children() const
{
    const dynamic_array<TypeTreeNode>& nodes = m_Data->m_Nodes;
    const size_t next = m_Index + 1;
    if (next < nodes.size() && nodes[next].m_Level == nodes[m_Index].m_Level + 1)
        return TypeTreeIterator(m_Data, next);
    return TypeTreeIterator();
}

// Skips deeper nodes, which are descendants. With the levels 0, 1, 2, 2, 1, 2, node 1 leads to
// node 4, while node 3 meets the shallower node 4 and has no next sibling.
TypeTreeIterator TypeTreeIterator::Next() const
{
    const dynamic_array<TypeTreeNode>& nodes = m_Data->m_Nodes;
    const uint8_t level = nodes[m_Index].m_Level;
    for (size_t i = m_Index + 1; i < nodes.size(); ++i)
    {
        if (nodes[i].m_Level <= level)
            return nodes[i].m_Level == level ? TypeTreeIterator(m_Data, i) : TypeTreeIterator();
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Parent() const
{
    const dynamic_array<TypeTreeNode>& nodes = m_Data->m_Nodes;
    const uint8_t level = nodes[m_Index].m_Level;
    if (level == 0)
        return TypeTreeIterator();
    // Runs backwards from the node before this one; the nearest node one level up is the parent,
    // as a node follows its parent in the list.
    for (size_t i = m_Index; i-- > 0;)
    {
        if (nodes[i].m_Level == level - 1)
            return TypeTreeIterator(m_Data, i);
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Last() const
{
    TypeTreeIterator last = *this;
    for (TypeTreeIterator next = Next(); !next.IsNull(); next = next.Next())
        last = next;
    return last;
}

// --- Comparison --------------------------------------------------------------------------------

namespace
{
    // Equal pointers also cover two null names; null against a text is unequal.
    bool TextEqual(const char* a, const char* b)
    {
        if (a == b)
            return true;
        return a != nullptr && b != nullptr && strcmp(a, b) == 0;
    }
}

// Names are compared as text, because equal names can have different offsets in two trees'
// buffers. Running indices, byte offsets and the other meta bits play no part: 0x4001 and 0x4000
// count as equal, 0x8000 and 0x4000 do not.
bool TypeTreeEqual(const TypeTreeIterator& a, const TypeTreeIterator& b)
{
    const TypeTreeNode& na = a.GetNode();
    const TypeTreeNode& nb = b.GetNode();
    if (na.m_ByteSize != nb.m_ByteSize || na.m_Version != nb.m_Version
        || ((na.m_MetaFlag ^ nb.m_MetaFlag) & 0x4000u) != 0
        || !TextEqual(a.Name(), b.Name()) || !TextEqual(a.Type(), b.Type()))
        return false;
    TypeTreeIterator ca = a.Children();
    TypeTreeIterator cb = b.Children();
    while (!ca.IsNull() && !cb.IsNull())
    {
        if (!TypeTreeEqual(ca, cb))
            return false;
        ca = ca.Next();
        cb = cb.Next();
    }
    // One side with children left over means different layouts.
    return ca.IsNull() && cb.IsNull();
}

uint64_t LeastStoredSize(const TypeTreeIterator& node)
{
    const TypeTreeNode& stored = node.GetNode();
    // A fixed size is taken without visiting the children, unless there is alignment inside. A
    // root of size 5 with that flag is summed from its bool and int instead, 1 + 4.
    if (stored.m_ByteSize != -1 && (stored.m_MetaFlag & kAnyChildUsesAlignBytesFlag) == 0)
        return uint32_t(stored.m_ByteSize);
    // A string has size -1 but is no array itself, so it reaches this line through its Array child
    // and also comes to 4.
    if (stored.IsArray())
        return 4;
    // Levels stop below 256, so the recursion is shallow; fewer than 2^32 nodes of under 2^32
    // bytes each cannot overflow the sum.
    uint64_t total = 0;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        total += LeastStoredSize(child);
    return total;
}
