// The script-field functions of the type-checked reader: fields are found by name in the stored
// tree; an absent field keeps its value, one of another type converts through the reader's
// registered function. Stored counts are bounded by the reader; a count it refused (the reader
// failed) leaves the managed array as it was.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldValues.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedArrayAccessor.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/NestedScriptObjects.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ResolveObjectReference.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ScriptFieldValues
{
namespace
{
    // The reader, told the command's former name for the field it opens next: call it where the
    // command's own field is opened.
    SafeBinaryRead& FieldReader(const SerializationCommand& command, TransferTarget& target)
    {
        // The former name is state on the shared reader, not an argument of OpenField. Opening
        // another field between this call and the command's own would give the name to the wrong
        // field.
        SafeBinaryRead& reader = *static_cast<SafeBinaryRead*>(target.transfer);
        reader.SetNextFieldFormerName(command.formerName);
        return reader;
    }

    // Declared ahead because SafeReadComponents::Compound calls it, while its definition below in
    // turn uses SafeReadComponents.
    template<class T>
    void SafeReadValue(SafeBinaryRead& reader, T& value, const char* name);

    // Visitor given to Walk while the value's node is open, so component names are looked up among
    // that node's children. The binary reader's visitor ignores these names; here they decide what
    // is read.
    struct SafeReadComponents
    {
        SafeBinaryRead& reader;
        template<class T>
        void Leaf(T& value, const char* name, uint32_t) { reader.Transfer(value, name); }
        // Does not call Walk itself as the binary visitor does: a nested compound has a stored
        // node of its own, which SafeReadValue opens, checks, possibly converts and closes.
        template<class C>
        void Compound(C& value, const char* name) { SafeReadValue(reader, value, name); }
    };

    template<class T>
    void SafeReadValue(SafeBinaryRead& reader, T& value, const char* name)
    {
        if constexpr (kIsNumber<T>)
        {
            reader.Transfer(value, name);
        }
        else
        {
            // Stays null unless OpenField supplies a conversion for the stored type, which is why
            // it is tested before the call below.
            SafeBinaryRead::ConversionFunction conversion = nullptr;
            // Compounds are matched by their children, whatever type name the stored node has.
            const int result = reader.OpenField(name, T::TypeName(), &conversion, true);
            // A result of 0 means nothing was opened, so CloseField must not run. Every other
            // result leads to the one CloseField at the end.
            if (result == 0)
                return;
            // Above 0 the stored node fits, and its components are read by name. Below 0 it is of
            // another type: a conversion fills the value if there is one, and otherwise the value
            // stays as it was.
            if (result > 0)
            {
                SafeReadComponents components { reader };
                value.Walk(components);
            }
            else if (conversion != nullptr)
                conversion(&value, reader);
            reader.CloseField();
        }
    }

    // Reads the stored "vector" name into elements; false when the field is absent or its count
    // was refused.
    template<class T, class ReadElement>
    bool SafeReadElements(SafeBinaryRead& reader, const char* name, std::vector<T>& elements, ReadElement readElement)
    {
        // No conversion is asked for, so any result other than 0 counts as found, and the test for
        // an inner array decides what is read.
        if (reader.OpenField(name, "vector", nullptr, true) == 0)
            return false;
        int32_t count = 0;
        // The elements sit one level down, in a node named "Array". If it cannot be opened,
        // elements stays as the caller passed it, and the result is still true unless the reader
        // has failed.
        if (reader.OpenArray("Array", "Array", &count) != 0)
        {
            // Each element starts as T {}, so one that readElement finds no data for keeps that
            // value, 0 for an int32_t, and the elements after it keep their positions.
            elements.assign(size_t(count), T {});
            for (T& element : elements)
                readElement(element);
            reader.CloseArray();
        }
        // The array is closed before the field that contains it, and both before the failure test,
        // so a failed read does not leave the reader inside this field.
        reader.CloseField();
        return !reader.GetCachedReader().HasFailed();
    }

    template<class T>
    struct SafeReadRow
    {
        // Each element is looked up under the name "data", with the same checks and conversions as
        // a single field.
        static bool ReadElements(SafeBinaryRead& reader, const char* name, std::vector<T>& elements)
        {
            return SafeReadElements(reader, name, elements, [&reader](T& element) { SafeReadValue(reader, element, "data"); });
        }

        static void Single(const SerializationCommand& command, TransferTarget& target)
        {
            T& field = *static_cast<T*>(GetFieldAddress(target, command.offset));
            SafeReadValue(FieldReader(command, target), field, command.name);
            // Runs even if the field was not found; it then works on the value the field already
            // had.
            NormalizeReadBooleans(command, &field, 1);
        }
        static void Array(const SerializationCommand& command, TransferTarget& target)
        {
            std::vector<T> elements;
            // False covers both an absent field and a failed reader, and the managed array is kept
            // in either case. A stored array of no elements returns true, so an empty array is
            // stored.
            if (!ReadElements(FieldReader(command, target), command.name, elements))
                return;
            NormalizeReadBooleans(command, elements.data(), elements.size());
            StoreManagedArray(*target.arraySlot, command.valueClass, elements.data(), int32_t(elements.size()), sizeof(T));
        }
        static void FixedBuffer(const SerializationCommand& command, TransferTarget& target)
        {
            std::vector<T> elements;
            if (!ReadElements(FieldReader(command, target), command.name, elements))
                return;
            NormalizeReadBooleans(command, elements.data(), elements.size());
            // A 16-byte buffer of 2-byte values holds 8. Of 12 stored elements the first 8 are
            // copied; 3 stored elements fill the first three places and leave the other five
            // unchanged.
            const size_t capacity = size_t(Scripting::GetArrayElementSizeOfClass(command.fieldTypeClass)) / sizeof(T);
            memcpy(GetFieldAddress(target, command.offset), elements.data(), std::min(capacity, elements.size()) * sizeof(T));
        }
    };

    // The stored text of a "string" node opened under name; false when absent or unreadable.
    bool SafeReadText(SafeBinaryRead& reader, const char* name, core::string& text)
    {
        // The false at the end turns off the matching by children that compounds ask for, so a
        // node of another type is reported below 0 and is not read as text.
        const int result = reader.OpenField(name, "string", nullptr, false);
        if (result == 0)
            return false;
        // Another stored type has no conversion into a managed string: the field keeps its value.
        if (result > 0)
            reader.TransferStringData(text);
        // Runs for a node of another type too, since any result other than 0 has opened it.
        reader.CloseField();
        return result > 0 && !reader.GetCachedReader().HasFailed();
    }

    // Strings are read as native text first, and managed strings are made only from what was read.
    // As in the binary reader, there is no FixedBuffer for StringRef.
    template<>
    struct SafeReadRow<StringRef>
    {
        static void Single(const SerializationCommand& command, TransferTarget& target)
        {
            core::string text(kMemTempAlloc);
            // The new managed string is made only when text was read, so an absent field, another
            // stored type or a failed reader keeps the old reference.
            if (SafeReadText(FieldReader(command, target), command.name, text))
                ScriptingReferenceWrapper::Assign(GetFieldAddress(target, command.offset),
                                                  reinterpret_cast<ScriptingObjectPtr>(Scripting::NewString(text.c_str())));
        }
        static void Array(const SerializationCommand& command, TransferTarget& target)
        {
            SafeBinaryRead& reader = FieldReader(command, target);
            std::vector<core::string> texts;
            const bool read = SafeReadElements(reader, command.name, texts, [&reader](core::string& text) {
                // Replaces the default string made by SafeReadElements with one that uses the
                // temporary allocator, before any text goes into it.
                text = core::string(kMemTempAlloc);
                // The result can be ignored: an absent element, or one of another type, stays an
                // empty string in its place, and a reader failure shows in the result of
                // SafeReadElements.
                SafeReadText(reader, "data", text);
            });
            if (!read)
                return;
            const int32_t count = int32_t(texts.size());
            StoreManagedStringArray(*target.arraySlot, command.valueClass, texts.data(), count);
        }
    };

    // Passes true like the binary reader, because the array functions here may change what
    // target.arraySlot holds.
    void SafeReadArrayAdapter(const SerializationCommand& command, TransferTarget& target)
    {
        RunManagedArrayAdapter(command, target, true);
    }

    // Gives the reader without setting a former name, for callers that do not open the command's
    // field, such as the callback.
    SafeBinaryRead& SafeReader(TransferTarget& target) { return *static_cast<SafeBinaryRead*>(target.transfer); }

    // "Generic Mono" names an element of no known class.
    const char* SafeReadElementClassName(const SerializationCommand& command)
    {
        return command.valueClass != nullptr ? Scripting::GetClassName(command.valueClass) : "Generic Mono";
    }

    void SafeReadObjectReference(const SerializationCommand& command, TransferTarget& target)
    {
        SafeBinaryRead& reader = FieldReader(command, target);
        // Kept in a local so that typeName.text stays valid through the call that uses it.
        const PPtrTypeName typeName(Scripting::GetClassName(command.valueClass));
        int32_t instanceID = 0;
        // Both tests are needed: the field may be absent, or it may be found and the reader fail
        // while reading it. The ID is resolved only after both pass, so the old reference survives
        // either case.
        if (!reader.TransferPPtrField(command.name, typeName.text, instanceID) || reader.GetCachedReader().HasFailed())
            return;
        ScriptingReferenceWrapper::Assign(GetFieldAddress(target, command.offset),
                                          ResolveObjectReference(instanceID, reader.GetFlags(), command.valueClass));
    }

    void SafeReadObjectReferenceArray(const SerializationCommand& command, TransferTarget& target)
    {
        SafeBinaryRead& reader = FieldReader(command, target);
        const PPtrTypeName typeName(SafeReadElementClassName(command));
        std::vector<int32_t> instanceIDs;
        // Capturing by reference works because the lambda runs only inside SafeReadElements, while
        // reader and typeName are alive. An element that is not found keeps the ID 0 it started
        // with, so the array keeps its stored length.
        const bool read = SafeReadElements(reader, command.name, instanceIDs, [&reader, &typeName](int32_t& instanceID) {
            reader.TransferPPtrField("data", typeName.text, instanceID);
        });
        if (read)
            StoreResolvedReferences(*target.arraySlot, command.valueClass, instanceIDs.data(), int32_t(instanceIDs.size()), reader.GetFlags());
    }

    // A nested value is matched by its children, whatever class its stored node names.
    void SafeReadNestedObject(const SerializationCommand& command, TransferTarget& target)
    {
        // This and the next step come before the field is looked up, so they happen for an absent
        // field as well: a null field has asked for its object even when the stored data has none.
        const TransferTarget nested = MakeNestedFieldTarget(command, target, NullNestedObject::kCreateAndStore);
        const SerializationCommandCursor commands = TakeNestedCommands(command, target);
        // Fetched only now, right before OpenField, so that the former name applies to this field
        // and not to one inside it.
        SafeBinaryRead& reader = FieldReader(command, target);
        if (reader.OpenField(command.name, command.typeName, nullptr, true) == 0)
            return;
        // Must run between OpenField and CloseField: the nested commands look up their names among
        // the children of the open node.
        RunNestedCommands(commands, target, nested);
        reader.CloseField();
    }

    void SafeReadNestedObjectArray(const SerializationCommand& command, TransferTarget& target)
    {
        // Taken first, so the return for an absent field leaves with the nested commands taken, as
        // in the binary reader.
        const SerializationCommandCursor commands = TakeNestedCommands(command, target);
        SafeBinaryRead& reader = FieldReader(command, target);
        // The managed array is not resized until the field and its inner array are open, so an
        // absent field keeps both its length and its elements.
        if (reader.OpenField(command.name, command.elementTypeName, nullptr, true) == 0)
            return;
        int32_t count = 0;
        if (reader.OpenArray("Array", "Array", &count) != 0)
        {
            // A refused count failed the reader: the array stays as it was.
            if (!reader.GetCachedReader().HasFailed() && ResizeNestedArray(command, *target.arraySlot, count))
            {
                const char* elementName = SafeReadElementClassName(command);
                // The array has its new length by now. A failure ends the loop, and the elements
                // not yet reached stay as the resize left them.
                for (int32_t i = 0; i < count && !reader.GetCachedReader().HasFailed(); ++i)
                {
                    // Made before the element's node is opened, so a null element asks for its
                    // object even if no stored node is found for it.
                    const TransferTarget element = MakeNestedElementTarget(command, target, i, NullNestedObject::kCreateAndStore);
                    // An element that is not found is passed over without CloseField, as nothing
                    // was opened, and the loop goes on with the next index.
                    if (reader.OpenField("data", elementName, nullptr, true) == 0)
                        continue;
                    RunNestedCommands(commands, target, element);
                    reader.CloseField();
                }
            }
            // Also reached when the count was refused or the resize did not succeed, which keeps
            // it paired with the OpenArray above.
            reader.CloseArray();
        }
        reader.CloseField();
    }

    // Acts on the same condition as the binary reader: a command marked callAfter, and flags that
    // do not forbid callbacks.
    void SafeReadCallback(const SerializationCommand& command, TransferTarget& target)
    {
        if (command.callAfter && (SafeReader(target).GetFlags() & kDontInvokeSerializationCallbacks) == 0)
            InvokeSerializationCallback(command, target);
    }
}
} // namespace ScriptFieldValues

void FillSafeBinaryReadTransferFunctionTraits(TransferScriptingTraits& traits)
{
    using namespace ScriptFieldValues;
    RowFunctionSet functions[kRowFunctionCount];
    // Instantiates the name-checked row functions for the value types. The functions assigned
    // below handle references, nested objects and callbacks, which look beyond a plain value.
    MakeRowFunctions<SafeReadRow>(functions);
    AppendScriptFieldRows(traits, functions);
    traits.arrayAdapter = &SafeReadArrayAdapter;
    traits.objectReference.single = &SafeReadObjectReference;
    traits.objectReference.array = &SafeReadObjectReferenceArray;
    traits.nestedObject.single = &SafeReadNestedObject;
    traits.nestedObject.array = &SafeReadNestedObjectArray;
    traits.callback = &SafeReadCallback;
}
