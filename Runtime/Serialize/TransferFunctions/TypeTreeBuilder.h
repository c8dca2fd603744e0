#pragma once
// TypeTreeBuilder: the transfer kind that describes the current layout of a class as a TypeTree.
// Fields are appended depth-first as they are opened; closing adds the child's byte size to its
// parent (-1 when either is variable). Alignment marks the field before it (0x4000) and every
// node above it (0x8000). One thread, one walk.
//
//     TypeTree tree;
//     TypeTreeBuilder builder(0, tree, object, type->size);
//     builder.OpenField("Base", type->className, object, 0);
//     object->TransferTypeTree(builder);
//     builder.CloseField();

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstdint>

struct StreamingInfo;

class TypeTreeBuilder
{
public:
    // objectBase/objectSize: the object's memory, for byte offsets of its fields; managedBase and
    // managedSize: its script instance (offsets then carry bit 31), null and 0 when none.
    TypeTreeBuilder(uint32_t transferFlags, TypeTree& tree, const void* objectBase, uint32_t objectSize,
                    const void* managedBase = nullptr, uint32_t managedSize = 0);

    // The kind neither reads nor writes field values.
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = false;

    uint32_t GetFlags() const { return m_Flags; }

    void OpenField(const char* name, const char* typeName, const void* address, uint32_t metaFlags);
    void CloseField();
    // An array field: the array flag, then "size" ("int", 4 bytes). The caller transfers one
    // element named "data" and closes with CloseArray.
    void OpenArray(const char* name, const char* typeName, const void* sizeAddress, uint32_t metaFlags);
    void CloseArray();
    void SetVersion(int16_t version);
    // ORs flags into the meta flags of the field opened last (the one a value's traits fill).
    void AddCurrentMetaFlags(uint32_t flags);
    // ORs flags into the type flags of the open field (the array flag is 1).
    void AddCurrentTypeFlags(uint8_t flags);
    void Align();
    // An untyped byte block: "TypelessData" holding "data" of "UInt8", then alignment.
    void TransferTypelessCount(const void* countAddress, const char* name, uint32_t metaFlags);
    void TransferTypelessBytes(uint32_t count, const void* bytes, uint32_t metaFlags) { (void)count; (void)bytes; (void)metaFlags; }
    void TransferStreamingInfo(const char* name, StreamingInfo& info);

    template<class T>
    void Transfer(T& value, const char* name, uint32_t metaFlags = 0);
    // "PPtr<ClassName>" with "m_FileID" ("int", 4) and "m_PathID" ("SInt64", 8).
    template<class T>
    void Transfer(PPtr<T>& value, const char* name, uint32_t metaFlags = 0) { TransferPPtr(&value, T::GetTypeStatic(), name, metaFlags); }
    // A live object pointer stored as a reference: the same shape as PPtr<T>.
    template<class T>
    void TransferObjectPointer(T*& pointer, const char* name, uint32_t metaFlags = 0) { TransferPPtr(&pointer, T::GetTypeStatic(), name, metaFlags); }

    // Routines of the value shapes (SerializeTraits).
    template<class T>
    void TransferBasicData(T& value) { (void)value; SetCurrentByteSize(int32_t(sizeof(T))); }
    template<class TString>
    void TransferStringData(TString& value) { (void)value; TransferStringLayout(); }
    template<class TContainer>
    void TransferSTLStyleArray(TContainer& container);

private:
    void SetCurrentByteSize(int32_t size);
    void TransferStringLayout();
    void TransferPPtr(const void* address, const TypeRecord* type, const char* name, uint32_t metaFlags);

    uint32_t m_Flags;
    uint32_t m_Reserved[2];
    TypeTree& m_Tree;
    int64_t m_Current;      // node index; -1 before the first OpenField and after the root closed
    const char* m_ObjectBase;
    uint32_t m_ObjectSize;
    const char* m_ManagedBase;
    uint32_t m_ManagedSize;
    int32_t m_NextIndex;
    TypeTreeStringIndex m_Names;
};

// The fewest bytes one stored T can take: LeastStoredSize of T's tree, built once per type. A
// value's layout never depends on the transfer flags (only a copied component leaves a field
// out, and components are never elements), so one tree serves every read.
template<class T>
uint64_t LeastStoredSizeOf();
// LeastStoredSize of the tree describe builds (it transfers one value).
uint64_t MeasureLeastStoredSize(void (*describe)(TypeTreeBuilder& builder));

template<class T>
void TypeTreeBuilder::Transfer(T& value, const char* name, uint32_t metaFlags)
{
    OpenField(name, SerializeTraits<T>::GetTypeString(), &value, metaFlags);
    SerializeTraits<T>::Transfer(value, *this);
    CloseField();
}

template<class TContainer>
void TypeTreeBuilder::TransferSTLStyleArray(TContainer& container)
{
    OpenArray("Array", "Array", nullptr, 0);
    // The element's shape is one instance's; it lies outside the object, so it gets no offset.
    typedef typename TContainer::value_type Element;
    Element element = Element();
    Transfer(element, "data");
    CloseArray();
    (void)container;
}

template<class T>
uint64_t LeastStoredSizeOf()
{
    static const uint64_t s_Size = MeasureLeastStoredSize([](TypeTreeBuilder& builder) {
        T value = T();
        builder.Transfer(value, "data");
    });
    return s_Size;
}
