// The script-field functions of the plain binary reader: values straight from the stream into
// the field; counts larger than the bytes left fail the reader and leave the field as it was.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldValues.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedArrayAccessor.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/NestedScriptObjects.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ResolveObjectReference.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ScriptFieldValues
{
namespace
{

    // Reads script fields from the plain binary stream, checking no names or types on the way, so
    // the order of reads must follow the writer's layout exactly.
    // FillBinaryReadTransferFunctionTraits installs the functions; they take a command, which
    // describes the field, and a target, which gives the object or array slot and the reader. They
    // share the CachedReader behind target.transfer, so each read starts where the last one
    // stopped. Array counts pass through ReadBinaryCount before memory is sized. Value, string and
    // reference arrays are gathered in temporaries and stored only if the reader has not failed,
    // while nested elements are read in place.
    struct BinaryReadComponents
    {
        CachedReader& cache;
        // Components are read back to back with no padding between them; ReadBinaryValue aligns
        // once after the whole walk, if the type asks for it.
        template<class T>
        void Leaf(T& value, const char*, uint32_t) { cache.Read(&value, sizeof(T)); }
        template<class C>
        void Compound(C& value, const char*) { value.Walk(*this); }
    };

    // The stored count, or -1 (reader failed) when count x minimumBytes exceeds the bytes left.
    int32_t ReadBinaryCount(CachedReader& cache, uint64_t minimumBytes)
    {
        int32_t count = 0;
        cache.Read(&count, 4);
        // Taken after the count itself is read, so the remaining bytes are only those that can
        // hold elements.
        const uint64_t position = cache.GetPosition();
        const uint64_t rangeEnd = cache.GetRangeEnd();
        // The comparison guards an unsigned subtraction: a position past the end gives 0 instead
        // of wrapping to a huge number.
        const uint64_t remaining = position < rangeEnd ? rangeEnd - position : 0;
        // Dividing the bytes left, rather than multiplying the count, cannot overflow. With 40
        // bytes left and a minimum of 12, 40 / 12 gives 3, so a count of 3 passes and 4 is
        // refused. A count of 0 passes even with nothing left. minimumBytes must not be 0.
        if (cache.HasFailed() || count < 0 || uint64_t(count) > remaining / minimumBytes)
        {
            // A reader that has already failed is left as it is. Otherwise the position is put one
            // past the end, except when the end is UINT64_MAX, where adding 1 would wrap to 0.
            if (!cache.HasFailed())
                cache.SetPosition(rangeEnd == UINT64_MAX ? rangeEnd : rangeEnd + 1); // reports the damage
            return -1;
        }
        return count;
    }

    // Reads one value on its own. A number is copied as raw bytes; a compound is read in the order
    // its Walk visits the components, so changing that order changes the stored format.
    template<class T>
    void ReadBinaryValue(CachedReader& cache, T& value)
    {
        if constexpr (kIsNumber<T>)
        {
            cache.Read(&value, sizeof(T));
            // A lone number shorter than 4 bytes is followed by padding: a 2-byte value at
            // position 8 ends at 10, and the next read starts at 12.
            if (sizeof(T) < 4)
                cache.Align4();
        }
        else
        {
            BinaryReadComponents components { cache };
            value.Walk(components);
            if (T::kAlignInside)
                cache.Align4();
        }
    }

    // count elements into a temporary array, or false when the stored count is refused.
    template<class T>
    bool ReadBinaryElements(CachedReader& cache, dynamic_array<T>& elements)
    {
        // Using sizeof(T) as the minimum keeps the temporary array below no larger than the bytes
        // left in the stream.
        const int32_t count = ReadBinaryCount(cache, sizeof(T));
        if (count < 0)
            return false;
        elements.resize_initialized(size_t(count));
        // Numbers in an array are packed and read as one block: three 2-byte values take 6 bytes,
        // and the single Align4 afterwards skips 2. ReadBinaryValue would wrongly expect padding
        // after each of them.
        if constexpr (kIsNumber<T>)
            cache.Read(elements.data(), uint64_t(count) * sizeof(T));
        else
            for (T& element : elements)
                ReadBinaryValue(cache, element);
        cache.Align4();
        // A failure part way through rejects the whole array, so the callers below do not store a
        // half-read one.
        return !cache.HasFailed();
    }

    template<class T>
    struct BinaryReadRow
    {
        static CachedReader& Cache(TransferTarget& target) { return static_cast<BinaryStreamRead*>(target.transfer)->GetCachedReader(); }

        static void Single(const SerializationCommand& command, TransferTarget& target)
        {
            // The value is read in place, with no temporary and no store step, so T must have the
            // same memory layout as the field.
            T& field = *static_cast<T*>(GetFieldAddress(target, command.offset));
            ReadBinaryValue(Cache(target), field);
            NormalizeReadBooleans(command, &field, 1);
        }
        static void Array(const SerializationCommand& command, TransferTarget& target)
        {
            dynamic_array<T> elements(kMemTempAlloc);
            if (!ReadBinaryElements(Cache(target), elements))
                return;
            NormalizeReadBooleans(command, elements.data(), elements.size());
            StoreManagedArray(*target.arraySlot, command.valueClass, elements.data(), int32_t(elements.size()), sizeof(T));
        }
        static void FixedBuffer(const SerializationCommand& command, TransferTarget& target)
        {
            dynamic_array<T> elements(kMemTempAlloc);
            if (!ReadBinaryElements(Cache(target), elements))
                return;
            NormalizeReadBooleans(command, elements.data(), elements.size());
            // Capacity in elements is the byte size of the buffer's class over that of one
            // element: 32 bytes of 4-byte values give 8.
            const size_t capacity = size_t(Scripting::GetArrayElementSizeOfClass(command.fieldTypeClass)) / sizeof(T);
            // The stored length may differ from the buffer's. With a capacity of 8, 10 stored
            // elements copy 8, and 5 copy 5 and leave the last three as they were. The stream has
            // moved past every stored element in both cases, so the next field still starts at the
            // right place.
            const size_t count = std::min(capacity, elements.size());
            memcpy(GetFieldAddress(target, command.offset), elements.data(), count * sizeof(T));
        }
    };

    // A string field holds a managed reference, not the text, so the text is read into a native
    // string and a new managed string is assigned. There is no FixedBuffer here, so nothing may
    // ask for one with StringRef.
    template<>
    struct BinaryReadRow<StringRef>
    {
        static void Single(const SerializationCommand& command, TransferTarget& target)
        {
            BinaryStreamRead& reader = *static_cast<BinaryStreamRead*>(target.transfer);
            core::string text(kMemTempAlloc);
            reader.TransferStringData(text);
            // Checked before the managed string is made, so a failed read keeps the old reference.
            if (reader.GetCachedReader().HasFailed())
                return;
            ScriptingReferenceWrapper::Assign(GetFieldAddress(target, command.offset),
                                              reinterpret_cast<ScriptingObjectPtr>(Scripting::NewString(text.c_str())));
        }
        static void Array(const SerializationCommand& command, TransferTarget& target)
        {
            BinaryStreamRead& reader = *static_cast<BinaryStreamRead*>(target.transfer);
            CachedReader& cache = reader.GetCachedReader();
            // Each string is counted as at least 4 bytes, so 20 bytes left admit at most 5
            // strings. Without the bound a damaged count would decide the size of the vector.
            const int32_t count = ReadBinaryCount(cache, 4);
            if (count < 0)
                return;
            std::vector<core::string> texts(static_cast<size_t>(count));
            for (core::string& text : texts)
                reader.TransferStringData(text);
            // The loop above does not stop at a failure; the check after this alignment drops the
            // texts as a whole.
            cache.Align4();
            if (cache.HasFailed())
                return;
            StoreManagedStringArray(*target.arraySlot, command.valueClass, texts.data(), count);
        }
    };

    // Passes true where the writer passes false: the array functions here may change what
    // target.arraySlot holds, while the writer's only read it.
    void BinaryReadArrayAdapter(const SerializationCommand& command, TransferTarget& target)
    {
        RunManagedArrayAdapter(command, target, true);
    }

    BinaryStreamRead& BinaryReader(TransferTarget& target) { return *static_cast<BinaryStreamRead*>(target.transfer); }

    // A stored reference: file ID and path ID, mapped to an instance ID by the reader.
    int32_t BinaryReadReference(BinaryStreamRead& reader)
    {
        PPtr<Object> reference;
        reader.Transfer(reference, "data");
        return reference.GetInstanceID();
    }

    void BinaryReadObjectReference(const SerializationCommand& command, TransferTarget& target)
    {
        BinaryStreamRead& reader = BinaryReader(target);
        const int32_t instanceID = BinaryReadReference(reader);
        // Sits between reading and resolving, so an ID from a failed read is neither looked up nor
        // assigned.
        if (reader.GetCachedReader().HasFailed())
            return;
        ScriptingReferenceWrapper::Assign(GetFieldAddress(target, command.offset),
                                          ResolveObjectReference(instanceID, reader.GetFlags(), command.valueClass));
    }

    void BinaryReadObjectReferenceArray(const SerializationCommand& command, TransferTarget& target)
    {
        BinaryStreamRead& reader = BinaryReader(target);
        // A reference is counted as at least 12 bytes: with 30 bytes left, 30 / 12 allows 2.
        const int32_t count = ReadBinaryCount(reader.GetCachedReader(), 12);
        if (count < 0)
            return;
        dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
        // Can stay uninitialized because the loop writes each entry before it is used.
        instanceIDs.resize_uninitialized(size_t(count));
        for (int32_t& instanceID : instanceIDs)
            instanceID = BinaryReadReference(reader);
        // No Align4 comes before this check, because the writer emits none after a reference array
        // either.
        if (reader.GetCachedReader().HasFailed())
            return;
        StoreResolvedReferences(*target.arraySlot, command.valueClass, instanceIDs.data(), count, reader.GetFlags());
    }

    void BinaryReadNestedObject(const SerializationCommand& command, TransferTarget& target)
    {
        // The stream has no mark for a null nested object, so its fields are always there to be
        // read. kCreateAndStore asks for an object to receive them when the field is null.
        const TransferTarget nested = MakeNestedFieldTarget(command, target, NullNestedObject::kCreateAndStore);
        const SerializationCommandCursor commands = TakeNestedCommands(command, target);
        RunNestedCommands(commands, target, nested);
    }

    // Every stored element takes at least a byte (an element of no fields is bounded by the
    // bytes left all the same, so a count cannot size an array beyond the data).
    void BinaryReadNestedObjectArray(const SerializationCommand& command, TransferTarget& target)
    {
        // Taken before the count is read, so the early return for a refused count also leaves with
        // the nested commands taken.
        const SerializationCommandCursor commands = TakeNestedCommands(command, target);
        CachedReader& cache = BinaryReader(target).GetCachedReader();
        const int32_t count = ReadBinaryCount(cache, 1);
        if (count < 0 || !ResizeNestedArray(command, *target.arraySlot, count))
            return;
        // The cursor is const, so each element starts from the same first command. The loop stops
        // at the first failure; elements read before it keep their new values, unlike in the other
        // arrays, which are stored as a whole.
        for (int32_t i = 0; i < count && !cache.HasFailed(); ++i)
            RunNestedCommands(commands, target, MakeNestedElementTarget(command, target, i, NullNestedObject::kCreateAndStore));
    }

    // Reading acts only on commands marked callAfter, and the reader's flags can switch even those
    // off.
    void BinaryReadCallback(const SerializationCommand& command, TransferTarget& target)
    {
        if (command.callAfter && (BinaryReader(target).GetFlags() & kDontInvokeSerializationCallbacks) == 0)
            InvokeSerializationCallback(command, target);
    }
}
} // namespace ScriptFieldValues

void FillBinaryReadTransferFunctionTraits(TransferScriptingTraits& traits)
{
    using namespace ScriptFieldValues;
    RowFunctionSet functions[kRowFunctionCount];
    // The row functions must be made before they are appended. The functions assigned further down
    // are set one by one because they do not depend on a value type.
    MakeRowFunctions<BinaryReadRow>(functions);
    AppendScriptFieldRows(traits, functions);
    traits.arrayAdapter = &BinaryReadArrayAdapter;
    traits.objectReference.single = &BinaryReadObjectReference;
    traits.objectReference.array = &BinaryReadObjectReferenceArray;
    traits.nestedObject.single = &BinaryReadNestedObject;
    traits.nestedObject.array = &BinaryReadNestedObjectArray;
    traits.callback = &BinaryReadCallback;
}
