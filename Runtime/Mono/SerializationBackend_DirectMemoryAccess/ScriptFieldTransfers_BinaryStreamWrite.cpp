// The script-field functions of the plain binary writer: the mirror of the reader; arrays are
// written straight from the managed array's storage.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldValues.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedArrayAccessor.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/NestedScriptObjects.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ResolveObjectReference.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"

namespace ScriptFieldValues
{
namespace
{

    // Writes script fields to the plain binary stream in the layout the binary reader expects: raw
    // bytes for a value, a 4-byte element count and then the elements for an array.
    // FillBinaryWriteTransferFunctionTraits installs the functions, which find their data through
    // the command and target and append to the CachedWriter behind target.transfer. For value,
    // string and nested arrays a null array is written as count 0, so the stream does not tell
    // null from empty. The stream holds no names to recover by, so a change to order, size or
    // alignment here needs the same change in the reader.
    struct BinaryWriteComponents
    {
        CachedWriter& cache;
        // The value is only read here; it is a non-const reference because readers and writers are
        // passed to the same Walk.
        template<class T>
        void Leaf(T& value, const char*, uint32_t) { cache.Write(&value, sizeof(T)); }
        template<class C>
        void Compound(C& value, const char*) { value.Walk(*this); }
    };

    // Counterpart of ReadBinaryValue, with the same two conditions for alignment. A difference
    // between the two would shift every field that follows.
    template<class T>
    void WriteBinaryValue(CachedWriter& cache, T& value)
    {
        if constexpr (kIsNumber<T>)
        {
            cache.Write(&value, sizeof(T));
            // A single byte written at position 8 ends at 9 and is padded up to 12, where the next
            // value starts.
            if (sizeof(T) < 4)
                cache.Align4();
        }
        else
        {
            BinaryWriteComponents components { cache };
            value.Walk(components);
            if (T::kAlignInside)
                cache.Align4();
        }
    }

    // elements may be null when count is 0: the block write then has length 0 and the loop does
    // not run.
    template<class T>
    void WriteBinaryElements(CachedWriter& cache, T* elements, int32_t count)
    {
        // The count is in elements, not bytes. Three 2-byte numbers give 4 bytes of count, 6 of
        // data and 2 of padding, 12 in all.
        cache.Write(&count, 4);
        if constexpr (kIsNumber<T>)
            cache.Write(elements, uint64_t(count) * sizeof(T));
        else
            for (int32_t i = 0; i < count; ++i)
                WriteBinaryValue(cache, elements[i]);
        // Small numbers are padded once for the array, not one by one. It runs for count 0 as
        // well, as it does in the reader.
        cache.Align4();
    }

    template<class T>
    struct BinaryWriteRow
    {
        static CachedWriter& Cache(TransferTarget& target) { return static_cast<BinaryStreamWrite*>(target.transfer)->GetCachedWriter(); }

        static void Single(const SerializationCommand& command, TransferTarget& target)
        {
            WriteBinaryValue(Cache(target), *static_cast<T*>(GetFieldAddress(target, command.offset)));
        }
        static void Array(const SerializationCommand& command, TransferTarget& target)
        {
            (void)command;
            const ManagedArraySlot& slot = *target.arraySlot;
            // A null array and a zero or negative count all become 0. A negative count must not
            // reach the stream, because ReadBinaryCount refuses it.
            const int32_t count = slot.array != nullptr && slot.count > 0 ? slot.count : 0;
            // The address of element 0 is asked for only when that element exists. The rest follow
            // it in memory sizeof(T) apart, which lets the array be written through one plain
            // pointer.
            T* elements = count > 0 ? static_cast<T*>(Scripting::GetArrayElementAddress(slot.array, 0, int(sizeof(T)))) : nullptr;
            WriteBinaryElements(Cache(target), elements, count);
        }
        static void FixedBuffer(const SerializationCommand& command, TransferTarget& target)
        {
            // A fixed buffer carries no length of its own, so its whole capacity is written: 32
            // bytes of 4-byte values give a count of 8 and then 8 elements, used or not. The count
            // lets the reader handle a buffer whose size has changed since.
            const int32_t capacity = int32_t(size_t(Scripting::GetArrayElementSizeOfClass(command.fieldTypeClass)) / sizeof(T));
            WriteBinaryElements(Cache(target), static_cast<T*>(GetFieldAddress(target, command.offset)), capacity);
        }
    };

    // The array holds references to strings rather than their text, so the block write cannot be
    // used: each string is converted and written by itself.
    template<>
    struct BinaryWriteRow<StringRef>
    {
        static void Single(const SerializationCommand& command, TransferTarget& target)
        {
            BinaryStreamWrite& writer = *static_cast<BinaryStreamWrite*>(target.transfer);
            // The field holds a managed string reference; its text is converted to a native string
            // that lives until the write is done.
            core::string text = Scripting::StringToCoreString(*static_cast<ScriptingStringPtr*>(GetFieldAddress(target, command.offset)));
            writer.TransferStringData(text);
        }
        static void Array(const SerializationCommand& command, TransferTarget& target)
        {
            (void)command;
            BinaryStreamWrite& writer = *static_cast<BinaryStreamWrite*>(target.transfer);
            const ManagedArraySlot& slot = *target.arraySlot;
            const int32_t count = slot.array != nullptr && slot.count > 0 ? slot.count : 0;
            // The count goes directly to the cached writer and the texts through
            // TransferStringData, so the count must be written before the loop starts.
            writer.GetCachedWriter().Write(&count, 4);
            for (int32_t i = 0; i < count; ++i)
            {
                // 8 is the size of one array slot, a string reference: element 3 lies 24 bytes
                // after element 0.
                core::string text = Scripting::StringToCoreString(*static_cast<ScriptingStringPtr*>(Scripting::GetArrayElementAddress(slot.array, i, 8)));
                writer.TransferStringData(text);
            }
            // Pairs with the Align4 the reader makes after its own loop over the strings.
            writer.GetCachedWriter().Align4();
        }
    };

    // Passes false because the writer's array functions read target.arraySlot and do not change
    // it.
    void BinaryWriteArrayAdapter(const SerializationCommand& command, TransferTarget& target)
    {
        RunManagedArrayAdapter(command, target, false);
    }

    BinaryStreamWrite& BinaryWriter(TransferTarget& target) { return *static_cast<BinaryStreamWrite*>(target.transfer); }

    // A temporary PPtr carries the ID, so its stored form is left to the writer's Transfer.
    // BinaryReadReference goes the other way, from a transferred PPtr to an instance ID.
    void BinaryWriteReference(BinaryStreamWrite& writer, int32_t instanceID)
    {
        PPtr<Object> reference;
        reference.SetInstanceID(instanceID);
        writer.Transfer(reference, "data");
    }

    // The wrapper's object as it is now: one a callback destroyed is written as none.
    void BinaryWriteObjectReference(const SerializationCommand& command, TransferTarget& target)
    {
        ScriptingObjectPtr wrapper = *static_cast<ScriptingObjectPtr*>(GetFieldAddress(target, command.offset));
        BinaryWriteReference(BinaryWriter(target), Scripting::GetInstanceIDFromScriptWrapper(wrapper));
    }

    void BinaryWriteObjectReferenceArray(const SerializationCommand& command, TransferTarget& target)
    {
        (void)command;
        dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
        // The IDs are collected before anything is written, and the count comes from that list
        // rather than from slot.count, so the count and the references that follow it agree.
        GetReferencedInstanceIDs(*target.arraySlot, instanceIDs);
        BinaryStreamWrite& writer = BinaryWriter(target);
        const int32_t count = int32_t(instanceIDs.size());
        writer.GetCachedWriter().Write(&count, 4);
        // No Align4 follows the references; the reader does not expect one.
        for (int32_t instanceID : instanceIDs)
            BinaryWriteReference(writer, instanceID);
    }

    void BinaryWriteNestedObject(const SerializationCommand& command, TransferTarget& target)
    {
        // A null nested object must still be written field by field, because the reader runs its
        // nested commands regardless. kTemporary asks for a temporary object in that case, where
        // the reader asks for one that is stored in the field.
        const TransferTarget nested = MakeNestedFieldTarget(command, target, NullNestedObject::kTemporary);
        const SerializationCommandCursor commands = TakeNestedCommands(command, target);
        RunNestedCommands(commands, target, nested);
    }

    void BinaryWriteNestedObjectArray(const SerializationCommand& command, TransferTarget& target)
    {
        const SerializationCommandCursor commands = TakeNestedCommands(command, target);
        const ManagedArraySlot& slot = *target.arraySlot;
        const int32_t count = slot.array != nullptr && slot.count > 0 ? slot.count : 0;
        BinaryWriter(target).GetCachedWriter().Write(&count, 4);
        // Null elements take their full place in the stream through kTemporary, so the number of
        // elements written matches the count. No Align4 closes the array, as in the reader.
        for (int32_t i = 0; i < count; ++i)
            RunNestedCommands(commands, target, MakeNestedElementTarget(command, target, i, NullNestedObject::kTemporary));
    }

    // Writing acts only on commands marked callBefore, where reading acts on callAfter; a command
    // with neither mark does nothing in both.
    void BinaryWriteCallback(const SerializationCommand& command, TransferTarget& target)
    {
        if (command.callBefore && (BinaryWriter(target).GetFlags() & kDontInvokeSerializationCallbacks) == 0)
            InvokeSerializationCallback(command, target);
    }
}
} // namespace ScriptFieldValues

void FillBinaryWriteTransferFunctionTraits(TransferScriptingTraits& traits)
{
    using namespace ScriptFieldValues;
    RowFunctionSet functions[kRowFunctionCount];
    // The value rows come from the template, strings through its StringRef specialization.
    // References, nested objects and callbacks are assigned separately below.
    MakeRowFunctions<BinaryWriteRow>(functions);
    AppendScriptFieldRows(traits, functions);
    traits.arrayAdapter = &BinaryWriteArrayAdapter;
    traits.objectReference.single = &BinaryWriteObjectReference;
    traits.objectReference.array = &BinaryWriteObjectReferenceArray;
    traits.nestedObject.single = &BinaryWriteNestedObject;
    traits.nestedObject.array = &BinaryWriteNestedObjectArray;
    traits.callback = &BinaryWriteCallback;
}
