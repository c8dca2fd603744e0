// The script-field functions of the type-tree builder: the nodes of each field type. Without an
// object (base null) the nodes describe a temporary value.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldValues.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedArrayAccessor.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/NestedScriptObjects.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ResolveObjectReference.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

namespace ScriptFieldValues
{
namespace
{

    struct TypeTreeComponents
    {
        TypeTreeBuilder& builder;
        template<class T>
        void Leaf(T& value, const char* name, uint32_t metaFlags) { builder.Transfer(value, name, metaFlags); }
        template<class C>
        void Compound(C& value, const char* name)
        {
            builder.OpenField(name, C::TypeName(), &value, C::kMetaFlags);
            value.Walk(*this);
            builder.CloseField();
        }
    };

    // One value's nodes under name: a number's leaf (aligned after 1- and 2-byte ones), or a
    // compound with its children.
    template<class T>
    void DescribeValue(TypeTreeBuilder& builder, T& value, const char* name, uint32_t metaFlags)
    {
        if constexpr (kIsNumber<T>)
        {
            builder.Transfer(value, name, metaFlags);
            if (sizeof(T) < 4)
                builder.Align();
        }
        else
        {
            builder.OpenField(name, T::TypeName(), &value, metaFlags | T::kMetaFlags);
            if (T::kVersion != 1)
                builder.SetVersion(T::kVersion);
            TypeTreeComponents components { builder };
            value.Walk(components);
            if (T::kAlignInside)
                builder.Align();
            builder.CloseField();
        }
    }

    // "vector" > "Array" > one "data" element.
    template<class T>
    void DescribeArray(TypeTreeBuilder& builder, const char* name, uint32_t metaFlags)
    {
        builder.OpenField(name, "vector", nullptr, metaFlags);
        builder.OpenArray("Array", "Array", nullptr, 0);
        T element {};
        if constexpr (kIsNumber<T>)
            builder.Transfer(element, "data", 0);
        else
            DescribeValue(builder, element, "data", 0);
        builder.CloseArray();
        builder.Align();
        builder.CloseField();
        if constexpr (kIsNumber<T>)
            if (sizeof(T) <= 2)
                builder.Align();
    }

    template<class T>
    struct TypeTreeRow
    {
        static void Single(const SerializationCommand& command, TransferTarget& target)
        {
            TypeTreeBuilder& builder = *static_cast<TypeTreeBuilder*>(target.transfer);
            T temporary {};
            T& value = target.base != nullptr ? *static_cast<T*>(GetFieldAddress(target, command.offset)) : temporary;
            DescribeValue(builder, value, command.name, command.metaFlags);
        }
        static void Array(const SerializationCommand& command, TransferTarget& target)
        {
            DescribeArray<T>(*static_cast<TypeTreeBuilder*>(target.transfer), command.name, command.metaFlags);
        }
        static void FixedBuffer(const SerializationCommand& command, TransferTarget& target)
        {
            DescribeArray<T>(*static_cast<TypeTreeBuilder*>(target.transfer), command.name, command.metaFlags);
        }
    };

    template<>
    struct TypeTreeRow<StringRef>
    {
        static void Single(const SerializationCommand& command, TransferTarget& target)
        {
            core::string layout(kMemTempAlloc);
            static_cast<TypeTreeBuilder*>(target.transfer)->Transfer(layout, command.name, command.metaFlags);
        }
        static void Array(const SerializationCommand& command, TransferTarget& target)
        {
            TypeTreeBuilder& builder = *static_cast<TypeTreeBuilder*>(target.transfer);
            builder.OpenField(command.name, "vector", nullptr, command.metaFlags);
            builder.OpenArray("Array", "Array", nullptr, 0);
            core::string element(kMemTempAlloc);
            builder.Transfer(element, "data", 0);
            builder.CloseArray();
            builder.Align();
            builder.CloseField();
        }
    };

    void TypeTreeArrayAdapter(const SerializationCommand& command, TransferTarget& target)
    {
        RunManagedArrayAdapter(command, target, false);
    }

    TypeTreeBuilder& TypeTreeBuilderOf(TransferTarget& target) { return *static_cast<TypeTreeBuilder*>(target.transfer); }

    const char* TypeTreeElementClassName(const SerializationCommand& command)
    {
        return command.valueClass != nullptr ? Scripting::GetClassName(command.valueClass) : "Generic Mono";
    }

    void DescribeReference(TypeTreeBuilder& builder, const char* name, const char* className, uint32_t metaFlags)
    {
        DescribeReferenceNode(builder, name, PPtrTypeName(className).text, metaFlags);
    }

    void DescribeObjectReference(const SerializationCommand& command, TransferTarget& target)
    {
        DescribeReference(TypeTreeBuilderOf(target), command.name, Scripting::GetClassName(command.valueClass), command.metaFlags);
    }

    void DescribeObjectReferenceArray(const SerializationCommand& command, TransferTarget& target)
    {
        TypeTreeBuilder& builder = TypeTreeBuilderOf(target);
        builder.OpenField(command.name, "vector", nullptr, command.metaFlags);
        builder.OpenArray("Array", "Array", nullptr, 0);
        DescribeReference(builder, "data", TypeTreeElementClassName(command), 0);
        builder.CloseArray();
        builder.CloseField();
    }

    void DescribeNestedObject(const SerializationCommand& command, TransferTarget& target)
    {
        const TransferTarget nested = MakeNestedFieldTarget(command, target, NullNestedObject::kCreateAndStore);
        const SerializationCommandCursor commands = TakeNestedCommands(command, target);
        TypeTreeBuilder& builder = TypeTreeBuilderOf(target);
        builder.OpenField(command.name, command.typeName, nullptr, command.metaFlags);
        RunNestedCommands(commands, target, nested);
        builder.CloseField();
    }

    // One element describes them all; it is described without an object.
    void DescribeNestedObjectArray(const SerializationCommand& command, TransferTarget& target)
    {
        const SerializationCommandCursor commands = TakeNestedCommands(command, target);
        TypeTreeBuilder& builder = TypeTreeBuilderOf(target);
        builder.OpenField(command.name, command.elementTypeName, nullptr, command.metaFlags);
        builder.OpenArray("Array", "Array", nullptr, 0);
        builder.OpenField("data", TypeTreeElementClassName(command), nullptr, 0);
        const TransferTarget element { true, nullptr, command.valueClass, -1, nullptr, nullptr, nullptr };
        RunNestedCommands(commands, target, element);
        builder.CloseField();
        builder.CloseArray();
        builder.CloseField();
    }
}
} // namespace ScriptFieldValues

void FillTypeTreeTransferFunctionTraits(TransferScriptingTraits& traits)
{
    using namespace ScriptFieldValues;
    RowFunctionSet functions[kRowFunctionCount];
    MakeRowFunctions<TypeTreeRow>(functions);
    AppendScriptFieldRows(traits, functions);
    traits.arrayAdapter = &TypeTreeArrayAdapter;
    traits.objectReference.single = &DescribeObjectReference;
    traits.objectReference.array = &DescribeObjectReferenceArray;
    traits.nestedObject.single = &DescribeNestedObject;
    traits.nestedObject.array = &DescribeNestedObjectArray;
}
