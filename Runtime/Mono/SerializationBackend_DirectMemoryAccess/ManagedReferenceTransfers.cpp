// A SerializeReference field stores an ID; the objects are stored once each, after the owning
// object's fields, with their class identity and their own fields. Stored IDs and identities
// are outside data: an ID only ever appends one slot, an entry is made only of a serializable
// class that a place referring to its ID may hold, and fix-ups check the class again.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferenceTransfers.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesRegistry.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandBuilder.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptObject.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#define TRELM_LOG_SOURCE "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferenceTransfers.cpp"

namespace
{
    // These three flags are separate bits, added through AddCurrentTypeFlags to the node that is
    // open at that moment: a label, the references section or an array field.
    constexpr uint8_t kLabelTypeFlag = 2;
    constexpr uint8_t kRegistryTypeFlag = 4;
    constexpr uint8_t kReferenceArrayTypeFlag = 8;
    constexpr uint32_t kReferencedTypeMetaFlags = 0x200000;

    // May be null, so the helpers that go through it check first: fix-ups are then dropped and
    // Register gives -1.
    ManagedReferencesRegistry* Registry() { return ManagedReferencesRegistry::GetCurrent(); }

    // Gives null when there is no target object, as when a type tree is described from the class
    // alone.
    ScriptingObjectPtr FieldObject(const SerializationCommand& command, const TransferTarget& target)
    {
        return target.base != nullptr ? *static_cast<ScriptingObjectPtr*>(GetFieldAddress(target, command.offset)) : nullptr;
    }

    // The index is not checked here; callers loop below SlotCount, which is 0 for a null array.
    ScriptingObjectPtr ElementObject(const ManagedArraySlot& slot, int32_t index)
    {
        return *static_cast<ScriptingObjectPtr*>(Scripting::GetArrayElementAddress(slot.array, index, int(sizeof(ScriptingObjectPtr))));
    }

    // A slot of null and -1 gives 0, so the writer stores a null array exactly like an empty one.
    int32_t SlotCount(const ManagedArraySlot& slot) { return slot.array != nullptr && slot.count > 0 ? slot.count : 0; }

    // The entry of this ID is read only after the fields, so the place is recorded with its
    // declared class and filled by ApplyFixups. Without a registry the field keeps its value.
    void AddFieldFixup(const SerializationCommand& command, const TransferTarget& target, int32_t id)
    {
        if (ManagedReferencesRegistry* registry = Registry())
            registry->AddFieldFixup(id, target, command.offset, command.valueClass);
    }

    // Records slot.array as it is now, so the slot must already have its final array.
    void AddElementFixup(const SerializationCommand& command, const ManagedArraySlot& slot, int32_t index, int32_t id)
    {
        if (ManagedReferencesRegistry* registry = Registry())
            registry->AddArrayElementFixup(id, slot.array, index, command.valueClass);
    }

    // The returned ID is what the writer stores in place of the object. It is -1 when no registry
    // is current.
    int32_t Register(ScriptingObjectPtr object)
    {
        ManagedReferencesRegistry* registry = Registry();
        return registry != nullptr ? registry->RegisterObject(object) : -1;
    }

    // Only reports. The plain reader then ends its reading, while the type-checked reader goes on
    // with the next entry.
    void ReportRefusedEntry(int32_t id, const core::string& className, const core::string& nameSpace, const core::string& assembly)
    {
        TRELM_WARNING("Serialized reference %d names the class '%s' (namespace '%s', assembly '%s'), which is missing or cannot be "
                                "stored where it is referenced; it is read as null",
                                int(id), className.c_str(), nameSpace.c_str(), assembly.c_str());
    }

    // --- Plain binary reader -------------------------------------------------------------------

    BinaryStreamRead& StreamReader(TransferTarget& target) { return *static_cast<BinaryStreamRead*>(target.transfer); }

    // After a failed read the ID is still the 0 it started with, which would wrongly name the
    // first entry, so no fix-up is recorded.
    void StreamReadField(const SerializationCommand& command, TransferTarget& target)
    {
        CachedReader& cache = StreamReader(target).GetCachedReader();
        int32_t id = 0;
        cache.Read(&id, 4);
        if (!cache.HasFailed())
            AddFieldFixup(command, target, id);
    }

    // Ends reading by moving the position one past the end of the range.
    void FailRead(CachedReader& cache)
    {
        const uint64_t rangeEnd = cache.GetRangeEnd();
        // Adding 1 to UINT64_MAX would wrap to 0, the start of the stream, so that value is used
        // unchanged.
        cache.SetPosition(rangeEnd == UINT64_MAX ? rangeEnd : rangeEnd + 1);
    }

    void StreamReadArray(const SerializationCommand& command, TransferTarget& target)
    {
        CachedReader& cache = StreamReader(target).GetCachedReader();
        int32_t count = 0;
        cache.Read(&count, 4);
        const uint64_t position = cache.GetPosition();
        const uint64_t rangeEnd = cache.GetRangeEnd();
        // Position may already lie at or past the end; the unsigned subtraction would then wrap to
        // a huge number, so 0 is taken instead.
        const uint64_t remaining = position < rangeEnd ? rangeEnd - position : 0;
        // Bounds the count before anything is allocated. With 10 bytes left, 10 / 4 allows 2 IDs,
        // so a count of 3 is refused. Dividing the remainder also avoids an overflow that
        // multiplying the count could bring.
        if (cache.HasFailed() || count < 0 || uint64_t(count) > remaining / 4)
        {
            // A failed cache needs nothing more; this is for a bad count in a stream that is
            // otherwise still readable.
            if (!cache.HasFailed())
                FailRead(cache);
            return;
        }
        dynamic_array<int32_t> ids(kMemTempAlloc);
        ids.resize_uninitialized(size_t(count));
        if (count > 0)
            cache.Read(ids.data(), uint64_t(count) * 4);
        ManagedArraySlot& slot = *target.arraySlot;
        // The IDs were read first, so the stream has moved past them even when no array can be
        // made and the fields after this one still line up.
        if (cache.HasFailed() || !ResizeManagedReferenceArray(command, slot, count))
            return;
        // Must follow the resize, which may replace slot.array; a fix-up recorded earlier would
        // name the old array.
        for (int32_t i = 0; i < count; ++i)
            AddElementFixup(command, slot, i, ids[i]);
    }

    // Entries carry no ID of their own: the position in the stream is the ID, so they must be read
    // in the order StreamWriteReferences wrote them.
    void StreamReadReferences(BinaryStreamRead& reader, ManagedReferencesRegistry& registry)
    {
        CachedReader& cache = reader.GetCachedReader();
        core::string className(kMemTempAlloc), nameSpace(kMemTempAlloc), assembly(kMemTempAlloc);
        // GetSize is asked again each round because reading an entry's fields can bring in new
        // IDs, whose entries then follow.
        for (int32_t id = 0; id < registry.GetSize() && !cache.HasFailed(); ++id)
        {
            reader.TransferStringData(className);
            reader.TransferStringData(nameSpace);
            reader.TransferStringData(assembly);
            // Three empty strings stand for a null entry, which has no fields to read. After a
            // failure, continue leads to the loop condition, which ends the loop.
            if (cache.HasFailed() || (className.empty() && nameSpace.empty() && assembly.empty()))
                continue;
            ScriptingClassPtr klass = AcceptedManagedReferenceEntryClass(registry, id, FindManagedReferenceClass(className, nameSpace, assembly));
            if (klass == nullptr)
            {
                // The entry's fields cannot be skipped without their class.
                ReportRefusedEntry(id, className, nameSpace, assembly);
                // Whatever follows would be read from the wrong position, so the rest of the
                // section is given up.
                FailRead(cache);
                break;
            }
            ScriptingObjectPtr object = Scripting::InstantiateObject(klass);
            // Stored before its fields are read. A field that refers back to this ID only records
            // a fix-up, so cycles need no special handling.
            registry.SetObject(id, object);
            if (object != nullptr)
                RunClassSerializationCommands(kScriptTransferBinaryRead, &reader, object, klass);
        }
        // Waits for the whole loop because an early entry may refer to a later one, such as entry
        // 0 holding ID 1, whose object does not exist while entry 0 is read.
        registry.ApplyFixups();
    }

    // --- Plain binary writer -------------------------------------------------------------------

    CachedWriter& StreamCache(TransferTarget& target) { return static_cast<BinaryStreamWrite*>(target.transfer)->GetCachedWriter(); }

    // Registering does two things: it gives the ID to store and makes sure the object gets an
    // entry in the references section.
    void StreamWriteField(const SerializationCommand& command, TransferTarget& target)
    {
        const int32_t id = Register(FieldObject(command, target));
        StreamCache(target).Write(&id, 4);
    }

    void StreamWriteArray(const SerializationCommand& command, TransferTarget& target)
    {
        (void)command;
        const ManagedArraySlot& slot = *target.arraySlot;
        // This count comes before the IDs and must equal the number written, because
        // StreamReadArray relies on it to find the next field.
        const int32_t count = SlotCount(slot);
        CachedWriter& cache = StreamCache(target);
        cache.Write(&count, 4);
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t id = Register(ElementObject(slot, i));
            cache.Write(&id, 4);
        }
    }

    // Objects registered while an entry's fields are written get entries of their own after it.
    void StreamWriteReferences(BinaryStreamWrite& writer, ManagedReferencesRegistry& registry)
    {
        core::string className(kMemTempAlloc), nameSpace(kMemTempAlloc), assembly(kMemTempAlloc);
        // The size is not cached, since running an entry's commands can register further objects.
        // If entry 0 refers to a new object, the size grows from 1 to 2 and the loop goes on to
        // it.
        for (int32_t id = 0; id < registry.GetSize(); ++id)
        {
            ScriptingObjectPtr object = registry.GetObject(id);
            ScriptingClassPtr klass = object != nullptr ? Scripting::GetObjectClass(object) : nullptr;
            GetManagedReferenceClassIdentity(klass, className, nameSpace, assembly);
            writer.TransferStringData(className);
            writer.TransferStringData(nameSpace);
            writer.TransferStringData(assembly);
            // A null object has its identity strings written but no fields, which matches the
            // reader's skip.
            if (object != nullptr)
                RunClassSerializationCommands(kScriptTransferBinaryWrite, &writer, object, klass);
        }
    }

    // --- Type-tree builder ---------------------------------------------------------------------

    TypeTreeBuilder& Builder(TransferTarget& target) { return *static_cast<TypeTreeBuilder*>(target.transfer); }

    // Describes the node that CheckedReadLabel later opens by the same names, so the names
    // \"managedReferenceLabel\" and \"id\" must agree in both.
    void DescribeLabel(TypeTreeBuilder& builder, const char* name)
    {
        builder.OpenField(name, "managedReferenceLabel", nullptr, 0);
        builder.AddCurrentTypeFlags(kLabelTypeFlag);
        int32_t id = 0;
        builder.Transfer(id, "id");
        builder.CloseField();
    }

    void DescribeField(const SerializationCommand& command, TransferTarget& target)
    {
        // Registers as StreamWriteField does, so that DescribeReferences meets the same objects
        // under the same IDs.
        Register(FieldObject(command, target));
        DescribeLabel(Builder(target), command.name);
    }

    // With an object the elements are collected as the writer collects them, so the entries
    // described are the ones written; the class alone collects null, so its tree has a
    // references node.
    void DescribeArray(const SerializationCommand& command, TransferTarget& target)
    {
        TypeTreeBuilder& builder = Builder(target);
        builder.OpenField(command.name, command.elementTypeName, nullptr, command.metaFlags);
        builder.OpenArray("Array", "Array", nullptr, 0);
        builder.OpenField("data", "managedRefArrayItem", nullptr, 0);
        DescribeLabel(builder, "reference");
        builder.CloseField();
        builder.CloseArray();
        // Comes after CloseArray and before the last CloseField so that the flag falls on the
        // array field's own node, not on the array or its item.
        builder.AddCurrentTypeFlags(kReferenceArrayTypeFlag);
        ManagedReferencesRegistry* registry = Registry();
        // The else below belongs to this if. An unbraced if added inside the loop would capture it
        // and change when null is registered.
        if (target.base != nullptr)
            for (int32_t i = 0; i < SlotCount(*target.arraySlot); ++i)
                Register(ElementObject(*target.arraySlot, i));
        else if (registry != nullptr && registry->IsEmpty())
            registry->RegisterObject(nullptr);
        builder.CloseField();
    }

    // Describes the three identity strings in the order in which the plain writer stores them,
    // then the object's fields. A null object gives an entry with a type node alone.
    void DescribeEntry(TypeTreeBuilder& builder, const char* name, ScriptingObjectPtr object)
    {
        builder.OpenField(name, "ReferencedObject", nullptr, 0);
        builder.OpenField("type", "ReferencedManagedType", nullptr, kReferencedTypeMetaFlags);
        // One empty string serves all three nodes.
        core::string text(kMemTempAlloc);
        builder.Transfer(text, "class");
        builder.Transfer(text, "ns");
        builder.Transfer(text, "asm");
        builder.CloseField();
        if (object != nullptr)
            RunClassSerializationCommands(kScriptTransferTypeTree, &builder, object, Scripting::GetObjectClass(object));
        builder.CloseField();
    }

    // With an object there is one named entry for each ID; without one, a single placeholder entry
    // stands for them.
    void DescribeReferences(TypeTreeBuilder& builder, ManagedReferencesRegistry& registry, bool withObject)
    {
        builder.OpenField("references", "ManagedReferencesRegistry", nullptr, 1);
        if (withObject)
        {
            // Describing an entry can register more objects, so the size is read anew each round,
            // as in StreamWriteReferences.
            for (int32_t id = 0; id < registry.GetSize(); ++id)
            {
                // Room for eight characters and the terminating zero, the same length as the
                // placeholder name below.
                char name[9];
                FormatManagedReferenceEntryName(id, name);
                DescribeEntry(builder, name, registry.GetObject(id));
            }
        }
        else
            DescribeEntry(builder, "xxxxxxxx", nullptr);
        // Set while the references node is current again, after the entries have been closed.
        builder.AddCurrentTypeFlags(kRegistryTypeFlag);
        builder.CloseField();
    }

    // --- Type-checked reader -------------------------------------------------------------------

    SafeBinaryRead& CheckedReader(TransferTarget& target) { return *static_cast<SafeBinaryRead*>(target.transfer); }

    // A label node's ID; false when it or its "id" is absent.
    bool CheckedReadLabel(SafeBinaryRead& reader, const char* name, int32_t& id)
    {
        // Nothing has been opened in this case, so there is nothing to close.
        if (reader.OpenField(name, "managedReferenceLabel", nullptr, true) == 0)
            return false;
        SafeBinaryRead::ConversionFunction conversion = nullptr;
        // A positive result means the 4 bytes can be read as they are; a negative one means the
        // stored type differs and a conversion is needed, if one was found; 0 means that the node
        // is absent.
        const int result = reader.OpenField("id", "int", &conversion, false);
        if (result > 0)
            reader.ReadCurrentValue(&id, 4);
        else if (result < 0 && conversion != nullptr)
            conversion(&id, reader);
        // Every nonzero result opened the node, so it is closed even when no conversion was found;
        // otherwise the close below would hit the wrong node.
        if (result != 0)
            reader.CloseField();
        reader.CloseField();
        // A result of -1 with a conversion gives true, and -1 without one gives false. A false
        // result keeps the caller from recording a fix-up for an ID that was never read.
        return (result > 0 || (result < 0 && conversion != nullptr)) && !reader.GetCachedReader().HasFailed();
    }

    // When the label is absent no fix-up is recorded, so the field keeps the value it had.
    void CheckedReadField(const SerializationCommand& command, TransferTarget& target)
    {
        int32_t id = 0;
        if (CheckedReadLabel(CheckedReader(target), command.name, id))
            AddFieldFixup(command, target, id);
    }

    void CheckedReadArray(const SerializationCommand& command, TransferTarget& target)
    {
        SafeBinaryRead& reader = CheckedReader(target);
        if (reader.OpenField(command.name, command.elementTypeName, nullptr, true) == 0)
            return;
        int32_t count = 0;
        ManagedArraySlot& slot = *target.arraySlot;
        if (reader.OpenArray("Array", "Array", &count) != 0)
        {
            // When the array cannot be resized the elements are passed over, but both nodes are
            // still closed below.
            if (!reader.GetCachedReader().HasFailed() && ResizeManagedReferenceArray(command, slot, count))
                for (int32_t i = 0; i < count && !reader.GetCachedReader().HasFailed(); ++i)
                {
                    // A missing item skips just its own index; later items keep their positions in
                    // the array.
                    if (reader.OpenField("data", "managedRefArrayItem", nullptr, true) == 0)
                        continue;
                    int32_t id = 0;
                    // The index goes into the fix-up along with slot.array, which the resize above
                    // has already settled.
                    if (CheckedReadLabel(reader, "reference", id))
                        AddElementFixup(command, slot, i, id);
                    reader.CloseField();
                }
            reader.CloseArray();
        }
        reader.CloseField();
    }

    void CheckedReadText(SafeBinaryRead& reader, const char* name, core::string& text)
    {
        // Cleared first, so that a missing node gives an empty text and not the one of the entry
        // before.
        text.resize(0);
        if (reader.OpenField(name, "string", nullptr, false) <= 0)
            return;
        reader.TransferStringData(text);
        reader.CloseField();
    }

    // Entries the stored tree lacks, and entries of a class that cannot be made here, stay null;
    // the reader skips their fields.
    void CheckedReadReferences(SafeBinaryRead& reader, ManagedReferencesRegistry& registry)
    {
        if (reader.OpenField("references", "ManagedReferencesRegistry", nullptr, true) == 0)
            return;
        core::string className(kMemTempAlloc), nameSpace(kMemTempAlloc), assembly(kMemTempAlloc);
        // Stops early when no place waits for an object, since no entry would then be used. The
        // size is read anew because an entry's fields can add IDs.
        for (int32_t id = 0; registry.HasFixups() && id < registry.GetSize() && !reader.GetCachedReader().HasFailed(); ++id)
        {
            char name[9];
            FormatManagedReferenceEntryName(id, name);
            if (reader.OpenField(name, "ReferencedObject", nullptr, true) == 0)
                continue;
            // The strings are shared by all rounds. Without this, an entry lacking its \"type\"
            // node would take the class of the entry before it.
            className.resize(0);
            nameSpace.resize(0);
            assembly.resize(0);
            if (reader.OpenField("type", "ReferencedManagedType", nullptr, true) != 0)
            {
                CheckedReadText(reader, "class", className);
                CheckedReadText(reader, "ns", nameSpace);
                CheckedReadText(reader, "asm", assembly);
                reader.CloseField();
            }
            // An entry without a class name stands for null, and its registry slot is left alone.
            if (!className.empty())
            {
                ScriptingClassPtr klass = AcceptedManagedReferenceEntryClass(registry, id, FindManagedReferenceClass(className, nameSpace, assembly));
                ScriptingObjectPtr object = klass != nullptr ? Scripting::InstantiateObject(klass) : nullptr;
                if (klass == nullptr)
                    ReportRefusedEntry(id, className, nameSpace, assembly);
                // A refused class stores null here and the loop continues, because entries are
                // opened by name and not by stream position.
                registry.SetObject(id, object);
                if (object != nullptr)
                    RunClassSerializationCommands(kScriptTransferSafeBinaryRead, &reader, object, klass);
            }
            reader.CloseField();
        }
        reader.CloseField();
        registry.ApplyFixups();
    }

    // --- Remapper ------------------------------------------------------------------------------

    PPtrRemapper& Remapper(TransferTarget& target) { return *static_cast<PPtrRemapper*>(target.transfer); }

    void RemapField(const SerializationCommand& command, TransferTarget& target)
    {
        const int32_t id = Register(FieldObject(command, target));
        PPtrRemapper& remapper = Remapper(target);
        if (command.metaFlags != 0)
        {
            remapper.PushMetaFlag(command.metaFlags);
            remapper.PopMetaFlag();
        }
        // Ties the field to its ID, so that a write-back puts into it the object the registry
        // holds under that ID.
        AddFieldFixup(command, target, id);
    }

    // As specified, the elements are not visited (their objects are reached by the registry
    // pass only when a single field refers to them too).
    void RemapArray(const SerializationCommand& command, TransferTarget& target)
    {
        PPtrRemapper& remapper = Remapper(target);
        if (command.metaFlags != 0)
        {
            remapper.PushMetaFlag(command.metaFlags);
            remapper.PopMetaFlag();
        }
    }

    // Reaches objects that fields have registered. An object found while another one is visited is
    // appended, and the loop comes to it later.
    void RemapReferences(PPtrRemapper& remapper, ManagedReferencesRegistry& registry)
    {
        remapper.PushMetaFlag(1);
        for (int32_t id = 0; id < registry.GetSize(); ++id)
            if (ScriptingObjectPtr object = registry.GetObject(id))
                RunClassSerializationCommands(kScriptTransferRemap, &remapper, object, Scripting::GetObjectClass(object));
        // The flag covers the fields of the entries, so it is popped only after the last one.
        remapper.PopMetaFlag();
        // Fix-ups are collected in every pass but applied only when the remapper writes back; a
        // pass that only looks leaves the fields alone.
        if (remapper.IsWritingBack() && registry.HasFixups())
            registry.ApplyFixups();
    }
}

// A new array of count references of the element class when the count differs.
bool ResizeManagedReferenceArray(const SerializationCommand& command, ManagedArraySlot& slot, int32_t count)
{
    // Elements are made as wide as one object reference, which does not fit a value type. On any
    // refusal the slot stays unchanged.
    if (count < 0 || command.valueClass == nullptr || Scripting::IsValueType(command.valueClass))
        return false;
    // A null array never matches, so a count of 0 still makes a real empty array. On a match the
    // old references remain until fix-ups replace them.
    if (slot.array != nullptr && slot.count == count)
        return true;
    ScriptingArrayPtr array = Scripting::NewArray(command.valueClass, int(sizeof(ScriptingObjectPtr)), count);
    if (array == nullptr)
        return false;
    ScriptingReferenceWrapper::Assign(&slot.array, reinterpret_cast<ScriptingObjectPtr>(array));
    slot.count = count;
    return true;
}

// The class an entry may be made of: one that can be serialized by reference and that a place
// referring to the entry's ID declares; null otherwise.
ScriptingClassPtr AcceptedManagedReferenceEntryClass(const ManagedReferencesRegistry& registry, int32_t id, ScriptingClassPtr klass)
{
    // The null test must stay first, since the tests after it look into the class. The registry
    // test is what ties the class to this ID: a serializable class that no referring place accepts
    // is still refused.
    if (klass == nullptr || Scripting::IsValueType(klass) || Scripting::IsAbstract(klass) || Scripting::IsInterface(klass) ||
        !IsSerializableClass(klass, true) || !registry.IsAcceptedFor(id, klass))
        return nullptr;
    return klass;
}

// Sets the single and the array function together, as a pair from the same section above. For a
// kind not listed the record is left as it was.
void FillManagedReferenceTransfers(uint16_t kind, TransferScriptingTraits& traits)
{
    TypeTransferEntry& entry = traits.managedReference;
    switch (kind)
    {
        case kScriptTransferBinaryRead: entry.single = &StreamReadField; entry.array = &StreamReadArray; break;
        case kScriptTransferBinaryWrite: entry.single = &StreamWriteField; entry.array = &StreamWriteArray; break;
        case kScriptTransferTypeTree: entry.single = &DescribeField; entry.array = &DescribeArray; break;
        case kScriptTransferSafeBinaryRead: entry.single = &CheckedReadField; entry.array = &CheckedReadArray; break;
        case kScriptTransferRemap: entry.single = &RemapField; entry.array = &RemapArray; break;
        default: break;
    }
}

// Must run after the object's own fields, because they fill the registry that this section walks
// through.
void TransferManagedReferences(uint16_t kind, void* transfer, ManagedReferencesRegistry& registry, bool withObject)
{
    // transfer arrives without a type and static_cast checks nothing, so kind must match the
    // object passed. A kind not listed transfers nothing, and only the type-tree case uses
    // withObject.
    switch (kind)
    {
        case kScriptTransferBinaryRead: StreamReadReferences(*static_cast<BinaryStreamRead*>(transfer), registry); break;
        case kScriptTransferBinaryWrite: StreamWriteReferences(*static_cast<BinaryStreamWrite*>(transfer), registry); break;
        case kScriptTransferTypeTree: DescribeReferences(*static_cast<TypeTreeBuilder*>(transfer), registry, withObject); break;
        case kScriptTransferSafeBinaryRead: CheckedReadReferences(*static_cast<SafeBinaryRead*>(transfer), registry); break;
        case kScriptTransferRemap: RemapReferences(*static_cast<PPtrRemapper*>(transfer), registry); break;
        default: break;
    }
}
