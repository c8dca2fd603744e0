// Script objects to and from JSON: the object's fields, then the references section, the member
// "references" holding each SerializeReference object once, named by its 8-digit label, with its
// class identity ("type": "class", "ns", "asm") and its own fields. Labels and identities in a
// text are outside data: a label member that is no {"id": n} records nothing, and an entry is
// made only of a serializable class that a place referring to its label may hold.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptObject.h"

#include "Modules/JSONSerialize/Public/JSONDocument.h"
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONScriptFieldTransfers.h"
#include "Modules/JSONSerialize/JSONSerializeModule.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferenceTransfers.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesRegistry.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"

namespace
{
    constexpr uint32_t kReferencesSectionMetaFlags = 1;

    thread_local uint64_t t_SectionMembersVisited = 0;

    // The label a section member's name spells ("%08X"); false for any other name.
    bool LabelOfEntryName(const JSONValue& name, int32_t& label)
    {
        if (name.GetStringLength() != 8)
            return false;
        uint32_t value = 0;
        const char* text = name.GetString();
        for (int i = 0; i < 8; ++i)
        {
            const char c = text[i];
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0)
                return false;
            value = value << 4 | uint32_t(digit);
        }
        label = int32_t(value);
        return true;
    }

    // The section's entries by label, made once per read: a search of the section per label
    // made reading quadratic in the references. A label named twice keeps its first entry.
    class ReferenceSectionIndex
    {
    public:
        explicit ReferenceSectionIndex(const JSONValue& section) : m_Entries(kMemTempAlloc)
        {
            for (auto member = section.MemberBegin(); member != section.MemberEnd(); ++member)
            {
                ++t_SectionMembersVisited;
                int32_t label = 0;
                if (LabelOfEntryName(member->name, label))
                    m_Entries.insert(label, &member->value);
            }
        }

        const JSONValue* Find(int32_t label) const
        {
            const JSONValue* entry = m_Entries.lookup(label);
            t_SectionMembersVisited += entry != nullptr;
            return entry;
        }

    private:
        core::hash_map<int, const JSONValue*> m_Entries;
    };

    JSONRead& Reader(TransferTarget& target) { return *static_cast<JSONRead*>(target.transfer); }
    JSONWrite& Writer(TransferTarget& target) { return *static_cast<JSONWrite*>(target.transfer); }

    ScriptingObjectPtr* ElementAddress(const ManagedArraySlot& slot, int32_t index)
    {
        return static_cast<ScriptingObjectPtr*>(Scripting::GetArrayElementAddress(slot.array, index, int(sizeof(ScriptingObjectPtr))));
    }

    int32_t Register(ScriptingObjectPtr object)
    {
        ManagedReferencesRegistry* registry = ManagedReferencesRegistry::GetCurrent();
        return registry != nullptr ? registry->RegisterObject(object) : -1;
    }

    // {"id": label} appended under name to parent.
    void AppendLabel(JSONWrite& writer, JSONValue& parent, const char* name, int32_t label)
    {
        JSONValue object(rapidjson::kObjectType);
        JSONValue* current = writer.GetCurrentNode();
        writer.SetCurrentNode(&object);
        writer.Transfer(label, "id");
        writer.SetCurrentNode(current);
        writer.AppendValue(parent, name, object);
    }

    // The label of node {"id": n}; false for anything else.
    bool ReadLabel(JSONRead& reader, const JSONValue* node, int32_t& label)
    {
        if (node == nullptr || !node->IsObject() || JSONRead::GetChild(node, "id") == nullptr)
            return false;
        const JSONValue* current = reader.GetCurrentNode();
        const char* currentType = reader.GetCurrentTypeName();
        reader.SetCurrentNode(node);
        reader.SetCurrentTypeName("managedReferenceLabel");
        label = 0;
        reader.Transfer(label, "id");
        reader.SetCurrentNode(current);
        reader.SetCurrentTypeName(currentType);
        return true;
    }

    void JSONWriteReferenceField(const SerializationCommand& command, TransferTarget& target)
    {
        JSONWrite& writer = Writer(target);
        ScriptingObjectPtr object = target.base != nullptr ? *static_cast<ScriptingObjectPtr*>(GetFieldAddress(target, command.offset)) : nullptr;
        const int32_t label = Register(object);
        if (writer.GetCurrentNode() != nullptr)
            AppendLabel(writer, *writer.GetCurrentNode(), command.name, label);
    }

    void JSONWriteReferenceArray(const SerializationCommand& command, TransferTarget& target)
    {
        JSONWrite& writer = Writer(target);
        JSONValue* current = writer.GetCurrentNode();
        if (current == nullptr)
            return;
        const ManagedArraySlot& slot = *target.arraySlot;
        const int32_t count = slot.array != nullptr && slot.count > 0 ? slot.count : 0;
        JSONValue items(rapidjson::kArrayType);
        for (int32_t i = 0; i < count; ++i)
        {
            JSONValue item(rapidjson::kObjectType);
            AppendLabel(writer, item, "reference", Register(*ElementAddress(slot, i)));
            writer.AppendValue(items, "data", item);
        }
        writer.AppendValue(*current, command.name, items);
    }

    const JSONValue* FindMember(JSONRead& reader, const SerializationCommand& command)
    {
        if ((command.metaFlags & kIgnoreInJSONWithOption2) != 0 && (reader.GetFlags() & 2) != 0)
            return nullptr;
        return reader.FindField(reader.GetCurrentTypeName(), reader.GetCurrentNode(), command.name);
    }

    void JSONReadReferenceField(const SerializationCommand& command, TransferTarget& target)
    {
        JSONRead& reader = Reader(target);
        int32_t label = 0;
        ManagedReferencesRegistry* registry = ManagedReferencesRegistry::GetCurrent();
        if (registry != nullptr && ReadLabel(reader, FindMember(reader, command), label))
            registry->AddFieldFixup(label, target, command.offset, command.valueClass);
    }

    // null: an empty array; an array of n: n nulls, each item's "reference" a fix-up at its index.
    void JSONReadReferenceArray(const SerializationCommand& command, TransferTarget& target)
    {
        JSONRead& reader = Reader(target);
        const JSONValue* member = FindMember(reader, command);
        if (member == nullptr || !(member->IsNull() || member->IsArray()))
            return;
        const int32_t count = member->IsArray() ? int32_t(member->Size()) : 0;
        ManagedArraySlot& slot = *target.arraySlot;
        if (!ResizeManagedReferenceArray(command, slot, count))
            return;
        ManagedReferencesRegistry* registry = ManagedReferencesRegistry::GetCurrent();
        for (int32_t i = 0; i < count; ++i)
        {
            ScriptingReferenceWrapper::Assign(ElementAddress(slot, i), nullptr);
            const JSONValue& item = (*member)[rapidjson::SizeType(i)];
            int32_t label = 0;
            if (registry != nullptr && item.IsObject() && ReadLabel(reader, JSONRead::GetChild(&item, "reference"), label))
                registry->AddArrayElementFixup(label, slot.array, i, command.valueClass);
        }
    }

    void WriteReferencesSection(JSONWrite& writer, ManagedReferencesRegistry& registry)
    {
        JSONValue* root = writer.GetCurrentNode();
        if (root == nullptr)
            return;
        writer.PushMetaFlag(kReferencesSectionMetaFlags);
        JSONValue section(rapidjson::kObjectType);
        core::string className(kMemTempAlloc), nameSpace(kMemTempAlloc), assembly(kMemTempAlloc);
        // Objects registered while an entry is written get the next labels and entries of their own.
        for (int32_t label = 0; label < registry.GetSize(); ++label)
        {
            ScriptingObjectPtr object = registry.GetObject(label);
            ScriptingClassPtr klass = object != nullptr ? Scripting::GetObjectClass(object) : nullptr;
            GetManagedReferenceClassIdentity(klass, className, nameSpace, assembly);
            JSONValue entry(rapidjson::kObjectType);
            JSONValue type(rapidjson::kObjectType);
            writer.SetCurrentNode(&type);
            writer.Transfer(className, "class");
            writer.Transfer(nameSpace, "ns");
            writer.Transfer(assembly, "asm");
            writer.AppendValue(entry, "type", type);
            writer.SetCurrentNode(&entry);
            if (object != nullptr)
                RunClassSerializationCommands(kScriptTransferJSONWrite, &writer, object, klass);
            char name[9];
            FormatManagedReferenceEntryName(label, name);
            writer.AppendValue(section, name, entry);
        }
        writer.SetCurrentNode(root);
        writer.AppendValue(*root, "references", section);
        writer.PopMetaFlag();
    }

    // The section's member of the label's entry read into a new object of its class.
    void ReadReferencedObject(JSONRead& reader, ManagedReferencesRegistry& registry, const ReferenceSectionIndex& section, int32_t label)
    {
        const JSONValue* entry = section.Find(label);
        const JSONValue* type = JSONRead::GetChild(entry, "type");
        if (type == nullptr || !type->IsObject())
            return;
        core::string className(kMemTempAlloc), nameSpace(kMemTempAlloc), assembly(kMemTempAlloc);
        reader.SetCurrentNode(type);
        reader.SetCurrentTypeName("ReferencedManagedType");
        reader.Transfer(className, "class");
        reader.Transfer(nameSpace, "ns");
        reader.Transfer(assembly, "asm");
        ScriptingClassPtr klass = AcceptedManagedReferenceEntryClass(registry, label, FindManagedReferenceClass(className, nameSpace, assembly));
        if (klass == nullptr)
            return;
        ScriptingObjectPtr object = Scripting::InstantiateObject(klass);
        registry.SetObject(label, object);
        if (object == nullptr)
            return;
        reader.SetCurrentNode(entry);
        reader.SetCurrentTypeName("ReferencedObject");
        RunClassSerializationCommands(kScriptTransferJSONRead, &reader, object, klass);
    }

    // Without the member nothing is made and no fix-up applied: the fields keep their values.
    void ReadReferencesSection(JSONRead& reader, ManagedReferencesRegistry& registry)
    {
        const JSONValue* root = reader.GetCurrentNode();
        const char* rootType = reader.GetCurrentTypeName();
        const JSONValue* section = root != nullptr && root->IsObject() ? reader.FindField(rootType, root, "references") : nullptr;
        if (section == nullptr || !registry.HasFixups())
            return;
        if (section->IsObject())
        {
            const ReferenceSectionIndex index(*section);
            reader.PushMetaFlag(kReferencesSectionMetaFlags);
            for (int32_t label = 0; label < registry.GetSize(); ++label)
                ReadReferencedObject(reader, registry, index, label);
            reader.PopMetaFlag();
            reader.SetCurrentNode(root);
            reader.SetCurrentTypeName(rootType);
        }
        registry.ApplyFixups();
    }
}

uint64_t GetReferenceSectionMembersVisited()
{
    return t_SectionMembersVisited;
}

void FillJSONManagedReferenceTransfers(uint16_t kind, TransferScriptingTraits& traits)
{
    TypeTransferEntry& entry = traits.managedReference;
    if (kind == kScriptTransferJSONRead)
    {
        entry.single = &JSONReadReferenceField;
        entry.array = &JSONReadReferenceArray;
    }
    else if (kind == kScriptTransferJSONWrite)
    {
        entry.single = &JSONWriteReferenceField;
        entry.array = &JSONWriteReferenceArray;
    }
}

void ReadScriptObjectFromJSON(JSONRead& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                              const ClassSerializationCommands** cachedCommands)
{
    if (klass == nullptr)
        return;
    EnsureJSONSerializeKinds();
    ManagedReferencesRegistry registry;
    ManagedReferencesRegistry::Scope current(registry);
    RunClassSerializationCommands(kScriptTransferJSONRead, &transfer, instance, klass, cachedCommands);
    if (!registry.IsEmpty())
        ReadReferencesSection(transfer, registry);
}

void WriteScriptObjectToJSON(JSONWrite& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                             const ClassSerializationCommands** cachedCommands)
{
    if (klass == nullptr)
        return;
    EnsureJSONSerializeKinds();
    ManagedReferencesRegistry registry;
    ManagedReferencesRegistry::Scope current(registry);
    RunClassSerializationCommands(kScriptTransferJSONWrite, &transfer, instance, klass, cachedCommands);
    if (!registry.IsEmpty())
        WriteReferencesSection(transfer, registry);
}
