#pragma once
// SafeBinaryRead: the transfer kind that reads data stored under another layout (an older
// version, a changed class, the other byte order) by walking the stored type tree while the
// class's field walk asks for the fields it knows, by name and type:
//   - fields in both are read at the position computed by skipping the stored data before them;
//   - stored-only fields are skipped, requested-only fields keep their values;
//   - renamed fields are found through RegisterAllowNameConversion, and a script field also under
//     a former name its command gives (SetNextFieldFormerName: one name a line);
//   - fields of another basic type convert through RegisterConversionFunction.
// Array counts read from the data are bounded by the bytes that remain at the least stored size
// of one element (from the stored tree), so damaged data cannot make the reader allocate more
// than its own bytes can describe, or loop without bound. One thread, one object.
//
//     SafeBinaryRead reader;
//     reader.Start(storedTree.Root(), start, size, flags, label).InitRead(source, start, size);
//     object->TransferSafeRead(reader);
//     const uint64_t end = reader.End();

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/StoredBool.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <type_traits>

struct StreamingInfo;

class SafeBinaryRead
{
public:
    static constexpr bool kIsReading = true;
    static constexpr bool kIsWriting = false;

    // Reads the current field (of another stored type) into destination; answers 1.
    typedef int (*ConversionFunction)(void* destination, SafeBinaryRead& reader);

    SafeBinaryRead();

    // Sets up a read of the data at [start, start + size) stored under storedRoot; the caller
    // binds the returned reader to the source (InitRead) before the walk.
    CachedReader& Start(const TypeTreeIterator& storedRoot, uint64_t start, uint64_t size, uint32_t transferFlags, MemLabelId label);
    // The final position.
    uint64_t End() { return m_Cache.End(); }

    uint32_t GetFlags() const { return m_Flags; }
    MemLabelId GetMemoryLabel() const { return m_Label; }
    // What the walk's records need from their caller (an allocator); null unless set.
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }
    CachedReader& GetCachedReader() { return m_Cache; }

    // 0: absent (keep the value, do not close); 1: present with the requested type; 2: as 1 and
    // one fixed-size block; -1: another type, *conversion set to the registered function or null.
    // composite: a structure read member by member (never -1).
    int OpenField(const char* name, const char* typeName, ConversionFunction* conversion, bool composite);
    void CloseField();
    // 0 when absent; else 1, with the stored count (bounded by the bytes left) in *count.
    int OpenArray(const char* name, const char* typeName, int32_t* count);
    void CloseArray();

    void SetVersion(int16_t version);
    bool IsCurrentVersion() const;
    bool IsOldVersion(int version) const;
    bool IsVersionSmallerOrEqual(int version) const;
    // The type the current field is asked as (the name-conversion key of its children).
    void SetCurrentTypeName(const char* typeName);
    // A name the next field opened may also be stored under (a script field's former name), or
    // null; the next OpenField takes it, found or not. The text must outlive that call.
    void SetNextFieldFormerName(const char* formerName) { m_NextFieldFormerName = formerName; }

    // The stored type of the current field, and its value of width bytes, byte-swapped as needed.
    const char* GetCurrentStoredType() const;
    void ReadCurrentValue(void* destination, size_t width);

    // --- The field walk's interface (as the other kinds) ---------------------------------------
    template<class T>
    void Transfer(T& value, const char* name, uint32_t metaFlags = 0);
    template<class T>
    void Transfer(PPtr<T>& value, const char* name, uint32_t metaFlags = 0);
    template<class T>
    void TransferObjectPointer(T*& pointer, const char* name, uint32_t metaFlags = 0);

    // Positions are computed from the stored tree, so alignment needs no step.
    void Align() {}
    void TransferTypelessCount(uint32_t* count, const char* name, uint32_t metaFlags);
    void TransferTypelessBytes(uint32_t count, void* bytes, uint32_t metaFlags);
    // The stored members when present; otherwise the conversion registered for the stored type.
    void TransferStreamingInfo(const char* name, StreamingInfo& info);

    template<class T>
    void TransferBasicData(T& value) { ReadCurrentValue(&value, sizeof(T)); }
    void TransferStringData(core::string& value);
    void TransferStringData(ConstantString& value);
    template<class TContainer>
    void TransferSTLStyleArray(TContainer& container);

    // A reference field stored under typeName ("PPtr<Name>"), matched whatever reference type
    // the stored node names: its instance ID, or false when the field is absent.
    bool TransferPPtrField(const char* name, const char* typeName, int32_t& instanceID);
    // A force field's influence list, inside its opened "vector": resized to the stored count
    // (exactly; new entries null, a shorter list keeps its storage), then each stored "data"
    // reference of whatever reference type; an element the data lacks keeps its value. Without
    // "Array" the list is unchanged. A count below 0, or above what the bytes left hold at 12
    // bytes a reference, refuses the list: unchanged, and the reader fails (reported).
    template<class T>
    void TransferForceFieldList(dynamic_array<PPtr<T>>& list);

private:
    struct Entry
    {
        TypeTreeIterator node;
        const char* requestedType;
        uint64_t position;
        int32_t version;
        uint64_t scanPosition;
        TypeTreeIterator scanNode;
    };
    struct ArrayRecord
    {
        int32_t elementNumber;
        int64_t cachedPosition;
        int32_t cachedNumber;
    };

    // Fixed-size basic values, converted when stored as another type.
    template<class T>
    void TransferBasicField(T& value, const char* name);
    // The stored reference's instance ID, or false when the field is absent.
    bool TransferPPtrField(const char* name, const TypeRecord* type, int32_t& instanceID);
    // Opens an array of stored references and yields its count; false, with nothing left open,
    // when the array is absent or its count refused (the reader then failed).
    bool OpenReferenceArray(int32_t& count);
    // After the first element of a plain array was opened with result 2: reads all count
    // elements in one run; false when the stored elements are of another width.
    bool ReadPlainElements(void* destination, uint32_t count, size_t width);
    void RestartElements() { m_Arrays.back().elementNumber = 0; }

    // The position after node's data stored at position; past the data end when it is damaged.
    uint64_t SkipNode(const TypeTreeIterator& node, uint64_t position);
    uint32_t ReadCount(uint64_t position);
    // The stored 32-bit count at position as it is, negative or not.
    int32_t RawCount(uint64_t position);
    // count elements of element (at least minimum bytes each) fit into the data from position.
    bool CountFits(uint64_t count, uint64_t position, uint64_t minimum) const;
    // The least stored size of one element of the stored array element, at least 1 unless it
    // is a plain block of size 0; kept per node, as arrays inside elements ask again per element.
    uint64_t LeastElementSize(const TypeTreeIterator& element);
    bool FindChild(const char* name, const char* formerName, TypeTreeIterator& found, uint64_t& position);
    Entry& Current() { return m_Entries.back(); }
    const Entry& Current() const { return m_Entries.back(); }
    uint64_t DataEnd() const { return m_Start + m_Size; }
    uint64_t PastEnd() const { return DataEnd() == UINT64_MAX ? DataEnd() : DataEnd() + 1; }

    uint32_t m_Flags = 0;
    void* m_UserData = nullptr;
    MemLabelId m_Label = kMemDefault;
    uint32_t m_Reserved = 0;
    CachedReader m_Cache;
    uint64_t m_Start = 0;
    uint64_t m_Size = 0;
    TypeTreeIterator m_StoredRoot;
    dynamic_array<Entry> m_Entries { kMemTempAlloc };
    dynamic_array<ArrayRecord> m_Arrays { kMemTempAlloc };
    // Per stored node, LeastElementSize + 1; 0 while not computed.
    dynamic_array<uint64_t> m_LeastSizes { kMemTempAlloc };
    bool m_FieldClosed = false;
    const char* m_NextFieldFormerName = nullptr;
};

// Lets the old field name be read into the field newName of classes/structures of typeName.
// The texts must outlive the table (literals). Start-up, before loading threads run.
void RegisterAllowNameConversion(const char* typeName, const char* oldName, const char* newName);
// The first old name registered for (typeName, newName), in the table's order, that accept
// takes; null when none does. Readers that look fields up by name (JSON) use it.
const char* FindAllowedNameConversion(const char* typeName, const char* newName, bool (*accept)(const char* oldName, const void* context),
                                      const void* context);
// Adds or replaces the conversion from a stored to a requested type name.
void RegisterConversionFunction(const char* storedType, const char* requestedType, SafeBinaryRead::ConversionFunction function);
void ClearConversionFunctions();

// --- Templates ---------------------------------------------------------------------------------

template<class T>
void SafeBinaryRead::TransferBasicField(T& value, const char* name)
{
    ConversionFunction conversion = nullptr;
    const int result = OpenField(name, SerializeTraits<T>::GetTypeString(), &conversion, false);
    if (result == 0)
        return;
    if (result > 0)
    {
        ReadCurrentValue(&value, sizeof(T));
        NormalizeStoredBools(&value, 1);
    }
    else if (conversion != nullptr)
        conversion(&value, *this);
    CloseField();
}

template<class T>
void SafeBinaryRead::Transfer(T& value, const char* name, uint32_t metaFlags)
{
    (void)metaFlags;
    if constexpr (std::is_arithmetic_v<T>)
    {
        TransferBasicField(value, name);
    }
    else
    {
        if (OpenField(name, SerializeTraits<T>::GetTypeString(), nullptr, true) == 0)
            return;
        SerializeTraits<T>::Transfer(value, *this);
        CloseField();
    }
}

template<class T>
void SafeBinaryRead::Transfer(PPtr<T>& value, const char* name, uint32_t metaFlags)
{
    (void)metaFlags;
    int32_t instanceID = 0;
    if (TransferPPtrField(name, T::GetTypeStatic(), instanceID))
        value.SetInstanceID(instanceID);
}

template<class T>
void SafeBinaryRead::TransferObjectPointer(T*& pointer, const char* name, uint32_t metaFlags)
{
    (void)metaFlags;
    int32_t instanceID = 0;
    if (!TransferPPtrField(name, T::GetTypeStatic(), instanceID))
        return;
    pointer = static_cast<T*>((m_Flags & kThreadedSerialization) != 0 ? PPtrResolve::PreallocateAs(instanceID, T::GetTypeStatic())
                                                                      : PPtrResolve::DereferenceAs(instanceID, T::GetTypeStatic()));
}

template<class TContainer>
void SafeBinaryRead::TransferSTLStyleArray(TContainer& container)
{
    typedef typename TContainer::value_type Element;
    int32_t count = 0;
    if (OpenArray("Array", "Array", &count) == 0)
        return;
    container.clear();
    container.resize_initialized(size_t(count));
    // Storage the memory manager refused (reported there) leaves the container empty.
    if (container.size() != size_t(count))
        m_Cache.SetPosition(PastEnd());
    else if constexpr (std::is_arithmetic_v<Element>)
    {
        if (count > 0)
        {
            ConversionFunction conversion = nullptr;
            const int result = OpenField("data", SerializeTraits<Element>::GetTypeString(), &conversion, false);
            const bool whole = result == 2 && ReadPlainElements(container.data(), uint32_t(count), sizeof(Element));
            if (whole)
                NormalizeStoredBools(container.data(), size_t(count));
            if (result != 0)
                CloseField();
            RestartElements();
            if (!whole)
                for (Element& element : container)
                    Transfer(element, "data");
        }
    }
    else
    {
        for (Element& element : container)
            Transfer(element, "data");
    }
    CloseArray();
}

template<class T>
void SafeBinaryRead::TransferForceFieldList(dynamic_array<PPtr<T>>& list)
{
    int32_t count = 0;
    if (!OpenReferenceArray(count))
        return;
    list.resize_initialized4(size_t(count), true);
    // Storage the memory manager refused (reported there) leaves the list as it was.
    if (list.size() != size_t(count))
        m_Cache.SetPosition(PastEnd());
    else
        // Stored elements of one fixed size are found at start + i x size, others by skipping
        // from the last one read.
        for (PPtr<T>& element : list)
        {
            int32_t instanceID = 0;
            if (TransferPPtrField("data", T::GetTypeStatic(), instanceID))
                element.SetInstanceID(instanceID);
        }
    CloseArray();
}
