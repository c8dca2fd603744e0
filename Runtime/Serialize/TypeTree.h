#pragma once
// TypeTree: the serialized layout of one class, one node per field in depth-first order (the
// root first). Names are offsets: bit 31 set points into the common string block (no buffer
// space), clear into the tree's own string buffer.
//
//   TypeTreeNode ........... the 32-byte node record (also the stored form from version 18)
//   TypeTreeShareableData .. nodes, names and byte offsets; reference-counted when shared
//   TypeTree ............... a handle: owns its data inline, or shares a counted record
//   TypeTreeIterator ....... cursor over the nodes: Children, Next, Parent, Last
//
// Trees are immutable once built or read; handles on one shared record may live on several
// threads (the count is atomic). Building and reading a tree is one thread's business.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

struct TypeTreeNode
{
    static constexpr uint8_t kFlagIsArray = 1;
    static constexpr uint32_t kCommonStringBit = 0x80000000u;

    uint16_t m_Version;
    uint8_t m_Level;
    uint8_t m_TypeFlags;
    uint32_t m_TypeStrOffset;
    uint32_t m_NameStrOffset;
    int32_t m_ByteSize;    // -1: variable
    int32_t m_Index;       // running number among data-carrying nodes, -1: none
    uint32_t m_MetaFlag;
    uint64_t m_Extra;      // stored from format 18 on; carried along, never interpreted

    bool IsArray() const { return (m_TypeFlags & kFlagIsArray) != 0; }
};

static_assert(sizeof(TypeTreeNode) == 32, "the in-memory node is the version-18 stored node");

struct TypeTreeShareableData
{
    explicit TypeTreeShareableData(MemLabelId label);

    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_StringBuffer;
    dynamic_array<int32_t> m_ByteOffsets;
    std::atomic<int32_t> m_RefCount;
    MemLabelId m_Label;

    // Nodes, strings and offsets of other (the count and label stay).
    void CopyContentFrom(const TypeTreeShareableData& other);
    // Back to the single root node of a new tree.
    void ResetToRoot();

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Frees the record (under its label) with the last reference.
    void Release();
    // A separately allocated record, count 1.
    static TypeTreeShareableData* Create(MemLabelId label);
};

class TypeTreeIterator;

// Where each name of one tree's own string buffer starts, found by its text: a builder naming a
// tree's nodes one by one keeps one, so a name costs a hash look-up instead of a walk of the
// buffer (a shader's tree of a few hundred names walked it for every node). It takes in the
// names appended since its last use (all of them after the buffer was cleared), so it serves
// one tree, whose buffer only grows by interning. Building is one thread's business.
class TypeTreeStringIndex
{
public:
    explicit TypeTreeStringIndex(MemLabelId label = kMemTypeTree) : m_Slots(label) {}

private:
    friend class TypeTree;
    // The name's offset in buffer (the first of equal names), or -1.
    int64_t Find(const dynamic_array<char>& buffer, const char* text, size_t length, uint32_t hash) const;
    void Add(const dynamic_array<char>& buffer, uint32_t offset, uint32_t hash);
    // Takes in the names buffer holds past those indexed.
    void Follow(const dynamic_array<char>& buffer);

    dynamic_array<uint32_t> m_Slots; // offset + 1, 0 empty; open addressing over a power of two
    size_t m_Count = 0;
    size_t m_IndexedBytes = 0;
};

class TypeTree
{
public:
    // An owned tree (data inline), or with shared = true a counted record of its own.
    explicit TypeTree(MemLabelId label = kMemTypeTree, bool shared = false);
    // A further handle on data (its count is incremented).
    explicit TypeTree(TypeTreeShareableData* data);
    TypeTree(const TypeTree& other);
    TypeTree& operator=(const TypeTree& other);
    ~TypeTree();

    // Releases what this handle holds and shares data (incremented).
    void SetSharedData(TypeTreeShareableData* data);
    bool IsDataPrivate() const { return m_Data == &m_PrivateData; }
    TypeTreeShareableData* GetData() { return m_Data; }
    const TypeTreeShareableData* GetData() const { return m_Data; }

    const dynamic_array<TypeTreeNode>& Nodes() const { return m_Data->m_Nodes; }
    dynamic_array<TypeTreeNode>& Nodes() { return m_Data->m_Nodes; }
    const dynamic_array<char>& StringBuffer() const { return m_Data->m_StringBuffer; }

    // Index of a new last node below parent (level + 1, version 1, sizes -1, names 0).
    size_t AddChildNode(size_t parentIndex);
    // With an index, the name is looked up and added there (see TypeTreeStringIndex).
    void SetTypeName(size_t nodeIndex, const char* text, TypeTreeStringIndex* index = nullptr);
    void SetFieldName(size_t nodeIndex, const char* text, TypeTreeStringIndex* index = nullptr);
    // Grows the offsets with -1 up to nodeIndex.
    void SetByteOffset(size_t nodeIndex, int32_t offset);
    // The common-block offset with bit 31 when text is a common string, else its offset in
    // the string buffer (appended when not there yet).
    uint32_t InternString(const char* text, TypeTreeStringIndex* index = nullptr);
    // The text an offset names; null when it is out of range.
    const char* GetString(uint32_t offset) const;

    TypeTreeIterator Root() const;

    // Reads a stored tree from a serialized file's metadata: the blob form for format versions
    // 10 and 12 on, the recursive form below 10 and for 11. Advances position; false (tree
    // partly filled, to be discarded) when the data is damaged or runs past end.
    static bool ReadTypeTree(TypeTree& tree, const uint8_t*& position, const uint8_t* end, int formatVersion, bool swap);

private:
    TypeTreeShareableData* m_Data;
    TypeTreeShareableData m_PrivateData;
};

class TypeTreeIterator
{
public:
    TypeTreeIterator() : m_Data(nullptr), m_Index(0) {}
    TypeTreeIterator(const TypeTreeShareableData* data, size_t index) : m_Data(data), m_Index(index) {}

    bool IsNull() const { return m_Data == nullptr; }
    const TypeTreeShareableData* GetData() const { return m_Data; }
    size_t GetNodeIndex() const { return m_Index; }

    const TypeTreeNode& GetNode() const { return m_Data->m_Nodes[m_Index]; }
    const char* Name() const;
    const char* Type() const;
    int32_t ByteOffset() const;

    TypeTreeIterator Children() const;
    TypeTreeIterator Next() const;
    TypeTreeIterator Parent() const;
    TypeTreeIterator Last() const;

    bool operator==(const TypeTreeIterator& other) const { return m_Data == other.m_Data && m_Index == other.m_Index; }

private:
    const TypeTreeShareableData* m_Data;
    size_t m_Index;
};

// The text of a name offset in data (the common block for bit 31); null when out of range.
const char* GetTypeTreeString(const TypeTreeShareableData& data, uint32_t offset);
// The common-block offset (bit 31 set) of a common string, or 0 when text is none.
uint32_t GetCommonStringOffset(const char* text);

// Byte sizes, versions, names, type names and meta bit 0x4000 equal, children pairwise equal.
bool TypeTreeEqual(const TypeTreeIterator& a, const TypeTreeIterator& b);

// The fewest bytes data stored under node can take, walked as the checked reader skips it: a
// block of known size (no alignment inside) its size, an array its 4-byte count, a structure
// its members' sum; alignment adds nothing. A count read from data is bounded by it.
uint64_t LeastStoredSize(const TypeTreeIterator& node);
