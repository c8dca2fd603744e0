#pragma once
// BinaryStreamRead: the transfer kind that reads fields in order through a CachedReader, for data
// stored with exactly the current layout and byte order. A count that the bytes left in the
// range cannot hold, at the least stored size of one element, fails the reader (the
// corrupted-data error is logged, and the position stops short) and leaves the container empty,
// so damaged data cannot make it allocate more than its own bytes can describe. One thread, one
// walk.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/StoredBool.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

class CacheReaderBase;
struct StreamingInfo;

class BinaryStreamRead
{
public:
    static constexpr bool kIsReading = true;
    static constexpr bool kIsWriting = false;

    BinaryStreamRead(uint32_t transferFlags, MemLabelId label)
        : m_Flags(transferFlags), m_UserData(nullptr), m_Label(label), m_Reserved(nullptr)
    {
    }

    uint32_t GetFlags() const { return m_Flags; }
    MemLabelId GetMemoryLabel() const { return m_Label; }
    // What the walk's records need from their caller (an allocator); null unless set.
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }
    CachedReader& GetCachedReader() { return m_Cache; }
    // Binds the reader to [start, start + size) of source.
    void InitRead(CacheReaderBase& source, uint64_t start, uint64_t size);
    void ReadDirect(void* buffer, uint64_t count) { m_Cache.Read(buffer, count); }

    template<class T>
    void Transfer(T& value, const char* name, uint32_t metaFlags = 0) { (void)name; (void)metaFlags; SerializeTraits<T>::Transfer(value, *this); }
    template<class T>
    void Transfer(PPtr<T>& value, const char* name, uint32_t metaFlags = 0) { (void)name; (void)metaFlags; value.SetInstanceID(ReadPPtr()); }
    // The object of the stored reference; another class, or none, reads as null. A read of the
    // persistent manager (kThreadedSerialization) preallocates it: loading it here would awake it
    // before it is read, maybe on a loading thread.
    template<class T>
    void TransferObjectPointer(T*& pointer, const char* name, uint32_t metaFlags = 0)
    {
        (void)name;
        (void)metaFlags;
        const int32_t instanceID = ReadPPtr();
        pointer = static_cast<T*>((m_Flags & kThreadedSerialization) != 0 ? PPtrResolve::PreallocateAs(instanceID, T::GetTypeStatic())
                                                                          : PPtrResolve::DereferenceAs(instanceID, T::GetTypeStatic()));
    }

    void SetVersion(int16_t version) { (void)version; }
    void Align() { m_Cache.Align4(); }
    void TransferTypelessCount(void* countAddress, const char* name, uint32_t metaFlags);
    // count bytes into bytes (skipped when it is null), then alignment; nothing for count 0.
    void TransferTypelessBytes(uint32_t count, void* bytes, uint32_t metaFlags);
    void TransferStreamingInfo(const char* name, StreamingInfo& info);

    template<class T>
    void TransferBasicData(T& value)
    {
        m_Cache.Read(&value, sizeof(T));
        NormalizeStoredBools(&value, 1);
    }
    void TransferStringData(core::string& value);
    void TransferStringData(ConstantString& value);
    // A stored string's bytes handed to assign(text, length): from where they lie when the
    // current block holds them all (mostly a short name), else through a temporary string.
    template<class TAssign>
    void TransferStringBytes(TAssign&& assign);
    template<class TContainer>
    void TransferSTLStyleArray(TContainer& container);
    // A force field's influence list: a count, then that many references. Resized to the count
    // (exactly; new entries null, a shorter list keeps its storage). A count below 0, or above
    // what the bytes left hold at 12 bytes a reference, refuses the list: unchanged, and the
    // reader fails (reported).
    template<class T>
    void TransferForceFieldList(dynamic_array<PPtr<T>>& list);

private:
    int32_t ReadPPtr();
    // The stored count when count x leastElementSize bytes remain in the range; else 0, with
    // the reader failed.
    uint32_t ReadCount(uint64_t leastElementSize);
    // Moves past the range's end, which reports the data as corrupt; the caller's position
    // check fails.
    void Fail();
    // length bytes of a string and the alignment after them.
    void ReadStringBytes(core::string& value, uint32_t length);

    uint32_t m_Flags;
    void* m_UserData;
    MemLabelId m_Label;
    void* m_Reserved;
    CachedReader m_Cache;
};

template<class TAssign>
void BinaryStreamRead::TransferStringBytes(TAssign&& assign)
{
    const uint32_t length = ReadCount(1);
    if (const uint8_t* bytes = m_Cache.ReadInPlace(length))
    {
        assign(reinterpret_cast<const char*>(bytes), size_t(length));
        m_Cache.Align4();
        return;
    }
    core::string text(kMemTempAlloc);
    ReadStringBytes(text, length);
    assign(text.c_str(), text.size());
}

template<class TContainer>
void BinaryStreamRead::TransferSTLStyleArray(TContainer& container)
{
    typedef typename TContainer::value_type Element;
    // A record's elements take at least its least stored size, measured once from its layout,
    // and at least one byte each: a record storing nothing must not let 4 bytes claim 2^31.
    uint64_t leastSize = sizeof(Element);
    if constexpr (!std::is_arithmetic_v<Element>)
        leastSize = std::max<uint64_t>(LeastStoredSizeOf<Element>(), 1);
    const uint32_t count = ReadCount(leastSize);
    container.clear();
    container.resize_initialized(count);
    // Storage the memory manager refused (reported there) leaves the container empty.
    if (container.size() != count)
    {
        Fail();
        return;
    }
    if constexpr (std::is_arithmetic_v<Element>)
    {
        m_Cache.Read(container.data(), uint64_t(count) * sizeof(Element));
        NormalizeStoredBools(container.data(), count);
    }
    else
        for (Element& element : container)
            Transfer(element, "data");
}

template<class T>
void BinaryStreamRead::TransferForceFieldList(dynamic_array<PPtr<T>>& list)
{
    // A reference is stored as a 4-byte file ID and an 8-byte path ID.
    const bool failedBefore = m_Cache.HasFailed();
    const uint32_t count = ReadCount(12);
    if (failedBefore || m_Cache.HasFailed())
        return;
    list.resize_initialized4(count, true);
    // Storage the memory manager refused (reported there) leaves the list as it was.
    if (list.size() != count)
    {
        Fail();
        return;
    }
    for (PPtr<T>& element : list)
        element.SetInstanceID(ReadPPtr());
}
