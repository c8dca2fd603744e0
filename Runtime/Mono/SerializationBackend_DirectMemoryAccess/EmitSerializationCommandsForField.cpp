/*
 * Decides how one script field is transferred and appends the commands for it to a flat list.
 * Arrays and lists are split off first, then fixed-size buffers; the rest is matched against the
 * table of known types, and what has no entry may become a managed reference or a nested object.
 * Nested objects recurse through EmitSerializationCommandsForClass into a temporary list, which is
 * then appended behind its owner. A field that fits no case adds no command, and for the
 * references-only kinds fields that hold no object references are dropped as well.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandBuilder.h"

#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationClasses.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstring>
#include <mutex>
#include <set>
#include <string>

#define TRELM_LOG_SOURCE "Runtime/Mono/SerializationBackend_DirectMemoryAccess/EmitSerializationCommandsForField"

namespace
{
    constexpr uint32_t kTypeSerializable = 0x2000;
    constexpr int32_t kCodeI8 = 0x0a;
    constexpr int32_t kCodeU8 = 0x0b;
    constexpr int32_t kCodeValueType = 0x11;
    constexpr int32_t kCodeClass = 0x12;
    constexpr int32_t kCodeGenericInstance = 0x15;
    constexpr int32_t kCodeArray = 0x1d;

    // A null class means that no element type was found, and the array field then gets no command.
    struct ElementAccess
    {
        ScriptingClassPtr elementClass = nullptr;
        int32_t elementTypeCode = 0;
    };

    // The element class of an array field, or of a list field through its items array (the
    // list's field at byte offset 16).
    ElementAccess GetElementAccess(const SerializationFieldDescriptor& field, bool isList)
    {
        ElementAccess access;
        ScriptingTypePtr elementSource = field.type;
        if (isList)
        {
            // A list's own type does not give the element directly, so its items array stands in
            // for it: for a list of int the field at offset 16 has type int[], whose element class
            // is int.
            dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
            Scripting::GetFields(field.fieldClass, fields);
            elementSource = nullptr;
            for (ScriptingFieldPtr listField : fields)
                if (Scripting::GetFieldOffset(listField) == 16)
                    elementSource = Scripting::GetFieldType(listField);
            if (elementSource == nullptr)
                return access;
        }
        access.elementClass = Scripting::GetTypeClassOrElementClass(elementSource);
        // This is the code of the element, not of the field, whose own code says only that it is
        // an array or a list.
        if (access.elementClass != nullptr)
            access.elementTypeCode = Scripting::GetTypeKind(Scripting::GetClassType(access.elementClass));
        return access;
    }

    // Former names live as long as the process: commands of every class and kind point at them.
    const char* InternFormerName(const core::string& name)
    {
        // A set does not move its nodes on insertion, so the returned pointer stays valid while
        // other names are added, and equal names share one pointer. The lock covers builds running
        // on several threads.
        static std::mutex s_Lock;
        static std::set<std::string> s_Names;
        std::lock_guard<std::mutex> lock(s_Lock);
        return s_Names.insert(std::string(name.c_str(), name.size())).first->c_str();
    }

    // The old names of the field's FormerlySerializedAs attributes in declaration order, one a
    // line ("a\nb"), or null: a field renamed twice still reads data stored under either name.
    const char* FormerNameOf(ScriptingFieldPtr field)
    {
        ScriptingClassPtr attribute = GetSerializationClasses().formerlySerializedAs;
        if (attribute == nullptr || !Scripting::FieldHasAttribute(field, attribute))
            return nullptr;
        // The name is read straight from the attribute object's memory, so the field's offset is
        // needed, counted from the start of the object.
        ScriptingFieldPtr oldName = Scripting::FindField(attribute, "m_oldName");
        ScriptingArrayPtr attributes = Scripting::ConstructAttributes(Scripting::GetFieldAttributes(field));
        if (oldName == nullptr || attributes == nullptr)
            return nullptr;
        core::string names;
        const int count = Scripting::GetArrayLength(attributes);
        for (int i = 0; i < count; ++i)
        {
            ScriptingObjectPtr instance = *static_cast<ScriptingObjectPtr*>(Scripting::GetArrayElementAddress(attributes, i, sizeof(ScriptingObjectPtr)));
            // The array can hold the field's other attributes too, so each instance is checked
            // before its memory is read as this attribute's.
            if (instance == nullptr || !Scripting::IsSubclassOf(Scripting::GetObjectClass(instance), attribute))
                continue;
            ScriptingStringPtr text = *reinterpret_cast<ScriptingStringPtr*>(reinterpret_cast<char*>(instance) + Scripting::GetFieldOffset(oldName));
            if (text == nullptr)
                continue;
            // The separator goes in front of a name once there is one already, so a skipped null
            // text leaves no blank line and a single name has no line break.
            if (!names.empty())
                names += '\n';
            names += Scripting::StringToCoreString(text);
        }
        return names.empty() ? nullptr : InternFormerName(names);
    }

    // Fills in what all commands of a field share. The meta flags are copied here, so callers must
    // merge an entry's flags into the field before calling. The value class and code are those of
    // the field itself; the array paths overwrite them with the element's.
    SerializationCommand MakeFieldCommand(const SerializationFieldDescriptor& field, SerializationCommandFunction function)
    {
        SerializationCommand command {};
        command.function = function;
        command.field = field.field;
        command.name = field.name;
        command.formerName = FormerNameOf(field.field);
        command.typeName = Scripting::GetClassName(field.fieldClass);
        command.fieldTypeClass = Scripting::GetClassFromType(field.type);
        command.typeCode = field.typeCode;
        command.offset = Scripting::GetFieldOffset(field.field);
        command.metaFlags = field.metaFlags;
        command.valueClass = field.fieldClass;
        command.valueTypeCode = field.typeCode;
        command.isValueType = Scripting::IsValueType(field.fieldClass);
        return command;
    }

    // A null attribute class counts as not present, so an attribute whose class was not found
    // simply switches its feature off.
    bool HasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attribute)
    {
        return attribute != nullptr && Scripting::FieldHasAttribute(field, attribute);
    }

    // Builds klass's commands one level down into sub, which starts with list's warning flag.
    void EmitNested(const SerializationBuildContext& context, ScriptingClassPtr klass, const SerializationFieldDescriptor& parent,
                    SerializationCommandList& list, SerializationCommandList& sub, ClassSerializationCommands* record)
    {
        // The flag goes down with the new list here and comes back up in AppendSubList, so a
        // warning already reported is known at both levels.
        sub.depthWarningReported = list.depthWarningReported;
        SerializationBuildContext nested = context;
        nested.klass = klass;
        nested.depth = context.depth + 1;
        EmitSerializationCommandsForClass(nested, sub, record, false, &parent);
    }

    // Puts the owner directly in front of its nested commands. The count covers the whole subtree,
    // not just direct children: if sub holds x, a struct and that struct's two fields, the owner
    // gets 4, and skipping 4 commands lands on the next sibling. The owner is taken by value
    // because its count is set here.
    void AppendSubList(SerializationCommandList& list, SerializationCommand owner, SerializationCommandList& sub)
    {
        owner.nestedCommandCount = int32_t(sub.commands.size());
        list.commands.push_back(owner);
        for (const SerializationCommand& command : sub.commands)
            list.commands.push_back(command);
        list.depthWarningReported = list.depthWarningReported || sub.depthWarningReported;
    }

    // Handles arrays and lists alike: the command's function is the array adapter, and
    // elementFunction does the work for the elements. The cases are tried in the order known type,
    // managed reference, nested object.
    void EmitArrayField(const SerializationBuildContext& context, SerializationFieldDescriptor& field, bool isList,
                        SerializationCommandList& list, ClassSerializationCommands* record)
    {
        const TransferScriptingTraits& traits = *context.traits;
        const bool referencesOnly = IsReferencesOnlyKind(context.kind);
        if (traits.arrayAdapter == nullptr)
            return;
        const ElementAccess access = GetElementAccess(field, isList);
        if (access.elementClass == nullptr)
            return;
        const TypeTransferEntry* entry = FindTransferFunctions(traits, access.elementClass, field.field, field.declaringClass);
        if (entry != nullptr && entry->array != nullptr)
        {
            // An array of plain values has nothing to offer a pass that looks for object
            // references.
            if (referencesOnly && !entry->hasObjectReferences)
                return;
            // Must come before MakeFieldCommand, which copies the flags.
            field.metaFlags |= entry->metaFlags;
            SerializationCommand command = MakeFieldCommand(field, traits.arrayAdapter);
            command.elementFunction = entry->array;
            command.valueClass = access.elementClass;
            command.valueTypeCode = access.elementTypeCode;
            list.commands.push_back(command);
            return;
        }
        // A known type without an array function is dropped here instead of being taken apart as a
        // nested object. So is an element without an entry whose code is neither a value type nor
        // a class, such as an array of arrays with code 0x1d or a list of lists with code 0x15.
        if (entry != nullptr || (access.elementTypeCode != kCodeValueType && access.elementTypeCode != kCodeClass))
            return;
        const SerializationClasses& classes = GetSerializationClasses();
        if (HasAttribute(field.field, classes.serializeReference))
        {
            // The element is checked as a reference, so an interface or an abstract class is
            // allowed as the declared type.
            if (referencesOnly || traits.managedReference.array == nullptr || !IsSerializableClass(access.elementClass, true))
                return;
            SerializationCommand command = MakeFieldCommand(field, traits.arrayAdapter);
            command.isManagedReference = true;
            command.elementTypeName = Scripting::GetClassName(access.elementClass);
            command.elementFunction = traits.managedReference.array;
            command.valueClass = access.elementClass;
            command.valueTypeCode = access.elementTypeCode;
            list.commands.push_back(command);
            list.depthWarningReported = false;
            return;
        }
        if (traits.nestedObject.array == nullptr || !IsSerializableClass(access.elementClass, false))
            return;
        // The nested commands are built before the owner is added, because the owner needs their
        // count and may be left out altogether.
        SerializationCommandList sub;
        EmitNested(context, access.elementClass, field, list, sub, record);
        // For other kinds an element class without commands still gets its owner, with a count of
        // 0.
        if (referencesOnly && sub.commands.empty())
            return;
        SerializationCommand command = MakeFieldCommand(field, traits.arrayAdapter);
        command.elementTypeName = Scripting::GetClassName(access.elementClass);
        command.elementFunction = traits.nestedObject.array;
        command.valueClass = access.elementClass;
        command.valueTypeCode = access.elementTypeCode;
        AppendSubList(list, command, sub);
    }

    // A fixed-size buffer is a struct marked FixedBuffer whose one field "FixedElementField"
    // gives the element type; it only lies inside a nested value.
    bool EmitFixedBufferField(const SerializationBuildContext& context, SerializationFieldDescriptor& field, SerializationCommandList& list)
    {
        // The result tells whether the field was dealt with, not whether a command was added.
        // False lets the caller go on; true without a command stops it from treating the buffer's
        // struct as a nested object.
        const SerializationClasses& classes = GetSerializationClasses();
        if (field.typeCode != kCodeValueType || field.parent == nullptr || !HasAttribute(field.field, classes.fixedBufferAttribute))
            return false;
        ScriptingFieldPtr elementField = Scripting::FindField(field.fieldClass, "FixedElementField");
        ScriptingClassPtr elementClass = elementField != nullptr ? Scripting::GetTypeClassOrElementClass(Scripting::GetFieldType(elementField)) : nullptr;
        const TypeTransferEntry* entry =
            elementClass != nullptr ? FindTransferFunctions(*context.traits, elementClass, field.field, field.declaringClass) : nullptr;
        if (entry == nullptr || entry->fixedBuffer == nullptr)
            return true;
        if (IsReferencesOnlyKind(context.kind) && !entry->hasObjectReferences)
            return true;
        // The extra flag marks the command as a fixed buffer, and both flags must be set before
        // the command copies them.
        field.metaFlags |= entry->metaFlags | kFixedBufferMetaFlag;
        list.commands.push_back(MakeFieldCommand(field, entry->fixedBuffer));
        return true;
    }
}

// Tells whether a class may be stored field by field, or by reference if asReference is set. By
// value it must be marked serializable and be concrete. By reference an abstract class with the
// mark will do, and so will an interface without it, since the object behind it has a class of its
// own.
bool IsSerializableClass(ScriptingClassPtr klass, bool asReference)
{
    if (klass == nullptr)
        return false;
    const bool serializable = (Scripting::GetClassFlags(klass) & kTypeSerializable) != 0;
    bool qualifies;
    if (serializable)
        qualifies = asReference || (!Scripting::IsAbstract(klass) && !Scripting::IsInterface(klass));
    else
        qualifies = asReference && Scripting::IsInterface(klass);
    if (!qualifies)
        return false;
    // Classes of the core library are refused even when marked serializable; the ones that can be
    // stored have entries in the transfer table instead.
    ScriptingImagePtr image = Scripting::GetClassImage(klass);
    if (image == GetSerializationClasses().corlib)
        return false;
    // The image must also be in the manager's assembly list. Without a manager nothing qualifies.
    MonoManager* manager = GetMonoManager();
    return manager != nullptr && manager->GetAssemblyIndexFromImage(image) != -1;
}

// Finds the functions for a type, or null if it has no entry. The field and declaring class serve
// just the error message. The result points into traits, so it must not outlive them.
const TypeTransferEntry* FindTransferFunctions(const TransferScriptingTraits& traits, ScriptingClassPtr klass, ScriptingFieldPtr field,
                                               ScriptingClassPtr declaringClass)
{
    // An enum is stored as its underlying integer, so an enum over int finds the entry for int.
    // The 64-bit types I8 and U8 are refused with an error.
    if (Scripting::IsEnum(klass))
    {
        ScriptingClassPtr underlying = Scripting::GetEnumBaseType(klass);
        const int32_t code = underlying != nullptr ? Scripting::GetTypeKind(Scripting::GetClassType(underlying)) : 0;
        if (code == kCodeI8 || code == kCodeU8)
        {
            TRELM_ERROR_AT_LINE(152, 0, "Unsupported enum type '%s' used for field '%s' in class '%s'",
                                    Scripting::GetClassName(klass), Scripting::GetFieldName(field),
                                    declaringClass != nullptr ? Scripting::GetClassName(declaringClass) : "");
            return nullptr;
        }
        klass = underlying;
    }
    // Exact matches come first, so a class with an entry of its own is not caught by the object
    // reference fallback below.
    for (const TypeTransferEntry& entry : traits.entries)
        if (entry.klass == klass)
            return &entry;
    // Classes derived from the engine's object class share one entry and are stored as references,
    // which keeps them from being nested into their owner.
    const ScriptingClassPtr object = GetSerializationClasses().object;
    if (object != nullptr && klass != nullptr && !Scripting::IsValueType(klass) && Scripting::HasParentClass(klass, object))
        return &traits.objectReference;
    return nullptr;
}

void EmitSerializationCommandsForField(const SerializationBuildContext& context, SerializationFieldDescriptor& field,
                                       SerializationCommandList& list, ClassSerializationCommands* record)
{
    const TransferScriptingTraits& traits = *context.traits;
    const bool referencesOnly = IsReferencesOnlyKind(context.kind);
    // Lists are recognised before anything else, since a list's class would otherwise be looked up
    // like any other type.
    const bool isList = IsCorlibGenericClass(field.fieldClass, "List`1");
    if (field.typeCode == kCodeArray || isList)
    {
        EmitArrayField(context, field, isList, list, record);
        return;
    }
    // Has to run before the lookup and the nested case: the buffer is an ordinary struct to them,
    // and its single field would stand for just one element.
    if (EmitFixedBufferField(context, field, list))
        return;

    const TypeTransferEntry* entry = FindTransferFunctions(traits, field.fieldClass, field.field, field.declaringClass);
    if (entry != nullptr && entry->single != nullptr)
    {
        if (referencesOnly && !entry->hasObjectReferences)
            return;
        field.metaFlags |= entry->metaFlags;
        list.commands.push_back(MakeFieldCommand(field, entry->single));
        return;
    }
    // A known type without a single function ends here. So does an enum that was refused above: it
    // is a value type and would otherwise go on to the nested object case.
    if (entry != nullptr || Scripting::IsEnum(field.fieldClass))
        return;

    const SerializationClasses& classes = GetSerializationClasses();
    // The class of a generic instance differs from the generic definition, so the two are compared
    // by name. Other generic instances with code 0x15 fail the next test and get no command.
    const bool exposedReference = field.typeCode == kCodeGenericInstance && classes.exposedReference != nullptr &&
                                  strcmp(Scripting::GetClassName(field.fieldClass), Scripting::GetClassName(classes.exposedReference)) == 0;
    if (field.typeCode != kCodeValueType && field.typeCode != kCodeClass && !exposedReference)
        return;
    // A managed reference is one command with no nested ones, so a class that refers to itself
    // does not recurse here.
    if (HasAttribute(field.field, classes.serializeReference))
    {
        if (traits.managedReference.single == nullptr)
            return;
        SerializationCommand command = MakeFieldCommand(field, traits.managedReference.single);
        command.isManagedReference = true;
        list.commands.push_back(command);
        return;
    }
    if (traits.nestedObject.single == nullptr || !IsSerializableClass(field.fieldClass, false))
        return;
    // Same steps as for nested elements: build the fields apart, drop the owner if a
    // references-only pass found none, then append the owner and its fields.
    SerializationCommandList sub;
    EmitNested(context, field.fieldClass, field, list, sub, record);
    if (referencesOnly && sub.commands.empty())
        return;
    AppendSubList(list, MakeFieldCommand(field, traits.nestedObject.single), sub);
}
