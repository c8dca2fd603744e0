#pragma once
// BinaryStreamWrite: the transfer kind that writes fields in order through a CachedWriter, in
// the platform's byte order: values as their bytes, arrays and strings as a 32-bit count and the
// elements, zero padding to 4 after every Align. One thread, one walk.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializationCaching/CachedWriter.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>
#include <type_traits>

struct StreamingInfo;

class BinaryStreamWrite
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = true;

    // targetPlatform: -2 for memory copies and clones.
    BinaryStreamWrite(uint32_t transferFlags, int32_t targetPlatform, uint32_t word = 0);

    uint32_t GetFlags() const { return m_Flags; }
    CachedWriter& GetCachedWriter() { return m_Cache; }
    // What the walk's records need from their caller (an allocator); null unless set.
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }

    template<class T>
    void Transfer(T& value, const char* name, uint32_t metaFlags = 0) { (void)name; (void)metaFlags; SerializeTraits<T>::Transfer(value, *this); }
    template<class T>
    void Transfer(PPtr<T>& value, const char* name, uint32_t metaFlags = 0) { (void)name; (void)metaFlags; WritePPtr(value.GetInstanceID()); }
    template<class T>
    void TransferObjectPointer(T*& pointer, const char* name, uint32_t metaFlags = 0)
    {
        (void)name;
        (void)metaFlags;
        WritePPtr(pointer != nullptr ? pointer->GetInstanceID() : 0);
    }

    void SetVersion(int16_t version) { (void)version; }
    void Align() { m_Cache.Align4(); }
    void TransferTypelessCount(const void* countAddress, const char* name, uint32_t metaFlags);
    void TransferTypelessBytes(uint32_t count, const void* bytes, uint32_t metaFlags);
    void TransferStreamingInfo(const char* name, StreamingInfo& info);

    template<class T>
    void TransferBasicData(T& value) { m_Cache.Write(&value, sizeof(T)); }
    void TransferStringData(core::string& value);
    void TransferStringData(ConstantString& value);
    template<class TContainer>
    void TransferSTLStyleArray(TContainer& container);

private:
    // File and path ID: the persistent reference under transfer flag 0x1, else the instance ID.
    void WritePPtr(int32_t instanceID);
    void WriteCount(size_t count);

    uint32_t m_Flags;
    void* m_UserData;
    uint32_t m_Reserved;
    CachedWriter m_Cache;
    int32_t m_TargetPlatform;
    uint32_t m_Word;
};

template<class TContainer>
void BinaryStreamWrite::TransferSTLStyleArray(TContainer& container)
{
    typedef typename TContainer::value_type Element;
    WriteCount(container.size());
    if constexpr (std::is_arithmetic_v<Element>)
        m_Cache.Write(container.data(), uint64_t(container.size()) * sizeof(Element));
    else
        for (Element& element : container)
            Transfer(element, "data");
}
