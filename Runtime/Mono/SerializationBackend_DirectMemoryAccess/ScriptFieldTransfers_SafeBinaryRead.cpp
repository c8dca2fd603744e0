// The script-field functions of the type-checked reader: fields are found by name in the stored
// tree; an absent field keeps its value, one of another type converts through the reader's
// registered function. Stored counts are bounded by the reader; a count it refused (the reader
// failed) leaves the managed array as it was.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldValues.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedArrayAccessor.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ScriptFieldValues
{
namespace
{

    template<class T>
    void SafeReadValue(SafeBinaryRead& reader, T& value, const char* name);

    struct SafeReadComponents
    {
        SafeBinaryRead& reader;
        template<class T>
        void Leaf(T& value, const char* name, uint32_t) { reader.Transfer(value, name); }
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
            SafeBinaryRead::ConversionFunction conversion = nullptr;
            // Compounds are matched by their children, whatever type name the stored node has.
            const int result = reader.OpenField(name, T::TypeName(), &conversion, true);
            if (result == 0)
                return;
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
        if (reader.OpenField(name, "vector", nullptr, true) == 0)
            return false;
        int32_t count = 0;
        if (reader.OpenArray("Array", "Array", &count) != 0)
        {
            elements.assign(size_t(count), T {});
            for (T& element : elements)
                readElement(element);
            reader.CloseArray();
        }
        reader.CloseField();
        return !reader.GetCachedReader().HasFailed();
    }

    template<class T>
    struct SafeReadRow
    {
        static SafeBinaryRead& Reader(TransferTarget& target) { return *static_cast<SafeBinaryRead*>(target.transfer); }
        static bool ReadElements(SafeBinaryRead& reader, const char* name, std::vector<T>& elements)
        {
            return SafeReadElements(reader, name, elements, [&reader](T& element) { SafeReadValue(reader, element, "data"); });
        }

        static void Single(const SerializationCommand& command, TransferTarget& target)
        {
            T& field = *static_cast<T*>(GetFieldAddress(target, command.offset));
            SafeReadValue(Reader(target), field, command.name);
            NormalizeReadBooleans(command, &field, 1);
        }
        static void Array(const SerializationCommand& command, TransferTarget& target)
        {
            std::vector<T> elements;
            if (!ReadElements(Reader(target), command.name, elements))
                return;
            NormalizeReadBooleans(command, elements.data(), elements.size());
            StoreManagedArray(*target.arraySlot, command.valueClass, elements.data(), int32_t(elements.size()), sizeof(T));
        }
        static void FixedBuffer(const SerializationCommand& command, TransferTarget& target)
        {
            std::vector<T> elements;
            if (!ReadElements(Reader(target), command.name, elements))
                return;
            NormalizeReadBooleans(command, elements.data(), elements.size());
            const size_t capacity = size_t(Scripting::GetArrayElementSizeOfClass(command.fieldTypeClass)) / sizeof(T);
            memcpy(GetFieldAddress(target, command.offset), elements.data(), std::min(capacity, elements.size()) * sizeof(T));
        }
    };

    // The stored text of a "string" node opened under name; false when absent or unreadable.
    bool SafeReadText(SafeBinaryRead& reader, const char* name, core::string& text)
    {
        const int result = reader.OpenField(name, "string", nullptr, false);
        if (result == 0)
            return false;
        // Another stored type has no conversion into a managed string: the field keeps its value.
        if (result > 0)
            reader.TransferStringData(text);
        reader.CloseField();
        return result > 0 && !reader.GetCachedReader().HasFailed();
    }

    template<>
    struct SafeReadRow<StringRef>
    {
        static void Single(const SerializationCommand& command, TransferTarget& target)
        {
            core::string text(kMemTempAlloc);
            if (SafeReadText(*static_cast<SafeBinaryRead*>(target.transfer), command.name, text))
                ScriptingReferenceWrapper::Assign(GetFieldAddress(target, command.offset),
                                                  reinterpret_cast<ScriptingObjectPtr>(Scripting::NewString(text.c_str())));
        }
        static void Array(const SerializationCommand& command, TransferTarget& target)
        {
            SafeBinaryRead& reader = *static_cast<SafeBinaryRead*>(target.transfer);
            std::vector<core::string> texts;
            const bool read = SafeReadElements(reader, command.name, texts, [&reader](core::string& text) {
                text = core::string(kMemTempAlloc);
                SafeReadText(reader, "data", text);
            });
            if (!read)
                return;
            const int32_t count = int32_t(texts.size());
            StoreManagedStringArray(*target.arraySlot, command.valueClass, texts.data(), count);
        }
    };

    void SafeReadArrayAdapter(const SerializationCommand& command, TransferTarget& target)
    {
        RunManagedArrayAdapter(command, target, true);
    }
}
} // namespace ScriptFieldValues

void FillSafeBinaryReadTransferFunctionTraits(TransferScriptingTraits& traits)
{
    using namespace ScriptFieldValues;
    RowFunctionSet functions[kRowFunctionCount];
    MakeRowFunctions<SafeReadRow>(functions);
    AppendScriptFieldRows(traits, functions);
    traits.arrayAdapter = &SafeReadArrayAdapter;
}
