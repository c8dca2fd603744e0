/*
 * Turns a script class into flat lists of transfer commands, one list per transfer kind, which are
 * later run in order against an instance. BuildClassSerializationCommands walks the class for five
 * built-in kinds and then calls the registered builders with the same record. A walk goes to the
 * base classes first, passes the fields through ShouldTransferField and hands the accepted ones to
 * EmitSerializationCommandsForField. Callback commands go before and after the fields of the
 * outermost class. One warning flag is carried from walk to walk, so the built-in kinds together
 * report the depth limit at most once per class.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandBuilder.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationClasses.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraitsCache.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <algorithm>

namespace
{
    dynamic_array<SerializationCommandBuilderFunction>& GetCommandBuilders()
    {
        // Created on the first call, so the list exists whether a registration or a build comes
        // first.
        static dynamic_array<SerializationCommandBuilderFunction> s_Builders(kMemSerialization);
        return s_Builders;
    }

    // The class's implementation of the callback interface method, resolved on an instance.
    void EmitCallbackCommand(const SerializationBuildContext& context, SerializationCommandList& list, bool before)
    {
        const SerializationClasses& classes = GetSerializationClasses();
        ScriptingMethodPtr method = before ? classes.onBeforeSerialize : classes.onAfterDeserialize;
        // An interface or abstract class has no instance to ask for its implementation.
        if (context.traits->callback == nullptr || classes.callbackReceiver == nullptr || method == nullptr ||
            !Scripting::IsSubclassOf(context.klass, classes.callbackReceiver) || Scripting::IsInterface(context.klass) ||
            Scripting::IsAbstract(context.klass))
            return;
        // The instance serves only to find the override that a virtual call would reach. The
        // command keeps the resolved method, not the object. A failed instantiation simply yields
        // no callback command.
        ScriptingObjectPtr instance = Scripting::InstantiateObject(context.klass);
        ScriptingMethodPtr implementation = instance != nullptr ? Scripting::GetVirtualMethod(instance, method) : nullptr;
        if (implementation == nullptr)
            return;
        SerializationCommand command {};
        command.function = context.traits->callback;
        command.callbackMethod = implementation;
        command.callBefore = before;
        command.callAfter = !before;
        list.commands.push_back(command);
    }

    // Tests a base for exact identity. The walk ends at the first match, so neither that class nor
    // anything above it contributes fields. The base must not be null, or it would match an entry
    // of the class table that is null.
    bool StopsBaseWalk(ScriptingClassPtr base)
    {
        const SerializationClasses& classes = GetSerializationClasses();
        return base == classes.monoBehaviour || base == classes.scriptableObject || base == classes.object ||
               IsCorlibGenericClass(base, "Dictionary`2");
    }
}

TransferScriptingTraits::TransferScriptingTraits()
    : entries(kMemSerialization), callback(nullptr), arrayAdapter(nullptr), nestedObject {}, managedReference {}, objectReference {}
{
}

SerializationCommandList::SerializationCommandList() : commands(kMemDynamicArray)
{
}

// Null means that no list was built for the kind, while an empty list means that the class has
// nothing to transfer for it. Callers treat the two differently.
const SerializationCommandList* ClassSerializationCommands::Find(uint16_t kind) const
{
    for (int32_t i = 0; i < count; ++i)
        if (slots[i].kind == kind)
            return &slots[i].list;
    return nullptr;
}

// Swapping takes the commands out of the caller's list instead of copying them. When the slots are
// full the list is left untouched. A kind added twice would take two slots, and Find would return
// the first.
bool ClassSerializationCommands::Add(uint16_t kind, SerializationCommandList& list)
{
    if (count >= kSlotCount)
        return false;
    slots[count].kind = kind;
    slots[count].list.commands.swap(list.commands);
    slots[count].list.depthWarningReported = list.depthWarningReported;
    ++count;
    return true;
}

void EmitSerializationCommandsForClass(const SerializationBuildContext& context, SerializationCommandList& list,
                                       ClassSerializationCommands* record, bool isBaseClass, const SerializationFieldDescriptor* parentField)
{
    // Base classes are walked by recursion with isBaseClass set. Without this test a class with
    // two serialized bases would get its callbacks three times.
    if (!isBaseClass)
        EmitCallbackCommand(context, list, true);

    // Bases come first, so for C deriving from B the fields of B precede those of C. Command order
    // is transfer order, so changing it changes the data layout.
    ScriptingClassPtr base = Scripting::GetParentClass(context.klass);
    if (base != nullptr && !StopsBaseWalk(base))
    {
        // Only the class changes. Depth and parent field stay the same, because inheritance is not
        // a level of nesting.
        SerializationBuildContext baseContext = context;
        baseContext.klass = base;
        EmitSerializationCommandsForClass(baseContext, list, record, true, parentField);
    }

    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    Scripting::GetFields(context.klass, fields);
    for (ScriptingFieldPtr field : fields)
    {
        SerializationFieldDescriptor descriptor;
        descriptor.field = field;
        descriptor.type = Scripting::GetFieldType(field);
        descriptor.fieldClass = Scripting::GetTypeClassOrElementClass(descriptor.type);
        descriptor.typeCode = Scripting::GetTypeKind(descriptor.type);
        descriptor.attributeFlags = Scripting::GetFieldFlags(field);
        descriptor.name = Scripting::GetFieldName(field);
        descriptor.kind = context.kind;
        descriptor.depth = context.depth;
        descriptor.declaringClass = context.klass;
        // Points at the descriptor of the enclosing field, which must stay alive during this walk.
        // The depth warning climbs this chain to print the hierarchy.
        descriptor.parent = parentField;
        if (descriptor.fieldClass != nullptr && ShouldTransferField(list, context.klass, context.depth, descriptor))
            EmitSerializationCommandsForField(context, descriptor, list, record);
    }

    if (!isBaseClass)
        EmitCallbackCommand(context, list, false);
}

void BuildCommandsForKind(uint16_t kind, ScriptingClassPtr klass, ClassSerializationCommands& record, bool& warningReported)
{
    const TransferScriptingTraits* traits = GetTransferFunctionTraits(kind);
    SerializationCommandList list;
    // The flag enters through the list and is merged back after the walk, so a later kind stays
    // silent about a limit already reported.
    list.depthWarningReported = warningReported;
    if (traits != nullptr)
    {
        const SerializationBuildContext context { klass, 0, kind, traits };
        EmitSerializationCommandsForClass(context, list, &record, false, nullptr);
    }
    warningReported = warningReported || list.depthWarningReported;
    // Added even when the kind has no traits. The resulting empty list makes Find succeed, so a
    // run does not build a temporary list.
    record.Add(kind, list);
}

ClassSerializationCommands* BuildClassSerializationCommands(ScriptingClassPtr klass)
{
    ClassSerializationCommands* record = TRELM_NEW(ClassSerializationCommands, kMemMono)();
    record->klass = klass;
    bool warningReported = false;
    for (uint16_t kind : { uint16_t(kScriptTransferBinaryRead), uint16_t(kScriptTransferBinaryWrite), uint16_t(kScriptTransferTypeTree),
                           uint16_t(kScriptTransferRemap), uint16_t(kScriptTransferSafeBinaryRead) })
        BuildCommandsForKind(kind, klass, *record, warningReported);
    // Runs after the built-in kinds, which have taken the first slots by now.
    for (SerializationCommandBuilderFunction builder : GetCommandBuilders())
        builder(klass, *record, warningReported);
    return record;
}

void FreeClassSerializationCommands(ClassSerializationCommands* record)
{
    if (record != nullptr)
        TRELM_DELETE(record, kMemMono);
}

void RegisterSerializationCommandBuilder(SerializationCommandBuilderFunction builder)
{
    // Registering the same function twice has no effect, so a builder runs once per class.
    dynamic_array<SerializationCommandBuilderFunction>& builders = GetCommandBuilders();
    if (std::find(builders.begin(), builders.end(), builder) == builders.end())
        builders.push_back(builder);
}

void UnregisterSerializationCommandBuilder(SerializationCommandBuilderFunction builder)
{
    dynamic_array<SerializationCommandBuilderFunction>& builders = GetCommandBuilders();
    auto found = std::find(builders.begin(), builders.end(), builder);
    if (found != builders.end())
        builders.erase(found);
}
