// The script-field functions of the reference remapper: engine-object references are handed to
// the remapper and, when it writes back, resolved again into the fields; nested values are
// entered; the member rows hold no engine-object references, so they visit nothing (the
// references-only lists never call them).
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldValues.h"

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedArrayAccessor.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/NestedScriptObjects.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ResolveObjectReference.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"

namespace ScriptFieldValues
{
namespace
{

    // Passes the engine-object references held in script fields through a PPtrRemapper and stores
    // the results if it writes back. No stream is involved: instance IDs come from the live
    // fields, TransferPPtr may change them in place, and the changed IDs are resolved into objects
    // again. Nested objects and arrays are entered by running their commands on a nested target,
    // with the command's meta flags pushed meanwhile. The value rows are empty but need these
    // three signatures, because MakeRowFunctions is given the same shape of template by the
    // readers and the writer.
    template<class T>
    struct RemapRow
    {
        static void Single(const SerializationCommand&, TransferTarget&) {}
        static void Array(const SerializationCommand&, TransferTarget&) {}
        static void FixedBuffer(const SerializationCommand&, TransferTarget&) {}
    };

    PPtrRemapper& Remapper(TransferTarget& target) { return *static_cast<PPtrRemapper*>(target.transfer); }

    // Pushes the command's meta flags (when any) for its lifetime.
    struct MetaFlagScope
    {
        // Flags of 0 push nothing. The outcome is kept in pushed, so the destructor pops exactly
        // when the constructor pushed, and nested scopes unwind in reverse order.
        MetaFlagScope(PPtrRemapper& remapper, uint32_t flags) : remapper(remapper), pushed(flags != 0)
        {
            if (pushed)
                remapper.PushMetaFlag(flags);
        }
        ~MetaFlagScope()
        {
            if (pushed)
                remapper.PopMetaFlag();
        }
        // Held by reference, so the remapper must outlive the scope.
        PPtrRemapper& remapper;
        bool pushed;
    };

    // Whether the array may change is known only at run time here, so IsWritingBack takes the
    // place of the fixed true or false that the readers and the writer pass.
    void RemapArrayAdapter(const SerializationCommand& command, TransferTarget& target)
    {
        RunManagedArrayAdapter(command, target, Remapper(target).IsWritingBack(), true);
    }

    // Without write-back the ID is unchanged, so nothing is resolved (which could load objects).
    void RemapObjectReference(const SerializationCommand& command, TransferTarget& target)
    {
        PPtrRemapper& remapper = Remapper(target);
        void* field = GetFieldAddress(target, command.offset);
        int32_t instanceID = Scripting::GetInstanceIDFromScriptWrapper(*static_cast<ScriptingObjectPtr*>(field));
        // May change instanceID in place. A single reference hands its flags over directly, so it
        // needs no MetaFlagScope.
        remapper.TransferPPtr(instanceID, command.metaFlags);
        if (remapper.IsWritingBack())
            ScriptingReferenceWrapper::Assign(field, ResolveObjectReference(instanceID, remapper.GetFlags(), command.valueClass));
    }

    void RemapObjectReferenceArray(const SerializationCommand& command, TransferTarget& target)
    {
        PPtrRemapper& remapper = Remapper(target);
        dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
        GetReferencedInstanceIDs(*target.arraySlot, instanceIDs);
        {
            // The flags are pushed once for the whole array, and TransferPPtr is then given 0. The
            // extra braces end the scope before the references are resolved and stored.
            MetaFlagScope flags(remapper, command.metaFlags);
            for (int32_t& instanceID : instanceIDs)
                remapper.TransferPPtr(instanceID, 0);
        }
        // Without write-back the IDs are dropped, and the array in the slot is left alone.
        if (remapper.IsWritingBack())
            StoreResolvedReferences(*target.arraySlot, command.valueClass, instanceIDs.data(), int32_t(instanceIDs.size()), remapper.GetFlags());
    }

    void RemapNestedObject(const SerializationCommand& command, TransferTarget& target)
    {
        const TransferTarget nested = MakeNestedFieldTarget(command, target, NullNestedObject::kCreateAndStore);
        const SerializationCommandCursor commands = TakeNestedCommands(command, target);
        // Lives until the function returns, so the flags are in force for every reference reached
        // by the nested commands.
        MetaFlagScope flags(Remapper(target), command.metaFlags);
        RunNestedCommands(commands, target, nested);
    }

    void RemapNestedObjectArray(const SerializationCommand& command, TransferTarget& target)
    {
        const SerializationCommandCursor commands = TakeNestedCommands(command, target);
        MetaFlagScope flags(Remapper(target), command.metaFlags);
        // The elements are visited where they are, so the live array gives the count and nothing
        // is resized. A null array gives 0.
        const int32_t count = target.arraySlot->array != nullptr ? target.arraySlot->count : 0;
        for (int32_t i = 0; i < count; ++i)
            RunNestedCommands(commands, target, MakeNestedElementTarget(command, target, i, NullNestedObject::kCreateAndStore));
    }

    void RemapCallback(const SerializationCommand& command, TransferTarget& target)
    {
        PPtrRemapper& remapper = Remapper(target);
        // With callBefore, the callback runs whether or not the remapper writes back, unless the
        // flags forbid it. Other commands are called only on write-back, when the references may
        // have changed.
        const bool call = command.callBefore ? (remapper.GetFlags() & kDontInvokeSerializationCallbacks) == 0 : remapper.IsWritingBack();
        if (call)
            InvokeSerializationCallback(command, target);
    }
}
} // namespace ScriptFieldValues

void FillRemapTransferFunctionTraits(TransferScriptingTraits& traits)
{
    using namespace ScriptFieldValues;
    RowFunctionSet functions[kRowFunctionCount];
    // Puts the empty functions in the value rows, so this table is filled by the same steps as
    // those of the readers and the writer.
    MakeRowFunctions<RemapRow>(functions);
    AppendScriptFieldRows(traits, functions);
    traits.arrayAdapter = &RemapArrayAdapter;
    traits.objectReference.single = &RemapObjectReference;
    traits.objectReference.array = &RemapObjectReferenceArray;
    traits.nestedObject.single = &RemapNestedObject;
    traits.nestedObject.array = &RemapNestedObjectArray;
    traits.callback = &RemapCallback;
}
