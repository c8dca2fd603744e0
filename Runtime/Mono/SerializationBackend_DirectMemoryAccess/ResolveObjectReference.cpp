/*
 * Turns stored instance IDs into script wrappers and back, for single references and for whole
 * arrays, and describes a stored reference in a type tree. Reading an array first makes the slot's
 * array fit the count, then resolves and stores the elements one by one through the same class
 * check that a single field gets. The reverse direction collects the IDs of the objects behind the
 * elements.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ResolveObjectReference.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#include <cstdio>

namespace
{
    constexpr uint32_t kResolveThroughRegistry = 0x800000;
    // Meta flags for type-tree nodes. The value shares a bit with kResolveThroughRegistry, but it
    // goes to the builder and is never tested against transfer flags.
    constexpr uint32_t kReferenceIDMetaFlags = 0x800001;
}

ScriptingObjectPtr ResolveObjectReference(int32_t instanceID, uint32_t transferFlags, ScriptingClassPtr fieldClass)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = nullptr;
    if ((transferFlags & kResolveThroughRegistry) != 0)
    {
        // The lock covers just the lookup and is released before the load below, so loading does
        // not run with the registry held by this function.
        Object::LockObjectRegistry();
        object = Object::IDToPointer(instanceID);
        Object::UnlockObjectRegistry();
        if (object == nullptr)
            object = Object::IDToPointerMaybeLoad(instanceID, 1);
    }
    else
        object = Object::IDToPointerMaybeLoad(instanceID, 0);
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(object);
    // The null checks come first because the class test needs both a wrapper and a field class.
    if (wrapper == nullptr || fieldClass == nullptr || !Scripting::HasParentClass(Scripting::GetObjectClass(wrapper), fieldClass))
        return nullptr;
    return wrapper;
}

PPtrTypeName::PPtrTypeName(const char* className)
{
    // The text holds 255 characters plus the terminator, and the frame takes 6 of them, so class
    // names of up to 249 characters fit; snprintf cuts longer ones.
    snprintf(text, sizeof(text), "PPtr<%s>", className != nullptr ? className : "");
}

void DescribeReferenceNode(TypeTreeBuilder& builder, const char* name, const char* typeName, uint32_t metaFlags)
{
    builder.OpenField(name, typeName, nullptr, metaFlags);
    // The zeroes are not data from any object: the variables give Transfer the 32-bit and 64-bit
    // types of the two nodes.
    int32_t fileID = 0;
    int64_t pathID = 0;
    builder.Transfer(fileID, "m_FileID", kReferenceIDMetaFlags);
    builder.Transfer(pathID, "m_PathID", kReferenceIDMetaFlags);
    builder.CloseField();
}

bool PrepareReferenceArray(ManagedArraySlot& slot, ScriptingClassPtr elementClass, int32_t count)
{
    if (count < 0 || elementClass == nullptr)
        return false;
    // An array of the right length is reused as it is, old elements included; the caller has to
    // overwrite them. A null array with count 0 becomes an empty array.
    if (slot.array == nullptr || slot.count != count)
    {
        ScriptingArrayPtr array = Scripting::NewArray(elementClass, int(sizeof(ScriptingObjectPtr)), count);
        if (array == nullptr)
            return false;
        ScriptingReferenceWrapper::Assign(&slot.array, reinterpret_cast<ScriptingObjectPtr>(array));
        slot.count = count;
    }
    return true;
}

void StoreResolvedReferences(ManagedArraySlot& slot, ScriptingClassPtr elementClass, const int32_t* instanceIDs, int32_t count,
                             uint32_t transferFlags)
{
    if (!PrepareReferenceArray(slot, elementClass, count))
        return;
    // instanceIDs must hold at least count entries. An ID that does not resolve stores null, so no
    // old element survives in a reused array.
    for (int32_t i = 0; i < count; ++i)
        Scripting::SetArrayElement(slot.array, i, ResolveObjectReference(instanceIDs[i], transferFlags, elementClass));
}

void GetReferencedInstanceIDs(const ManagedArraySlot& slot, dynamic_array<int32_t>& instanceIDs)
{
    // A null array gives an empty result whatever count says. The resize leaves its entries unset,
    // so the loop has to write each of them.
    const int32_t count = slot.array != nullptr && slot.count > 0 ? slot.count : 0;
    instanceIDs.resize_uninitialized(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        instanceIDs[i] = Scripting::GetInstanceIDFromScriptWrapper(
            *static_cast<ScriptingObjectPtr*>(Scripting::GetArrayElementAddress(slot.array, i, int(sizeof(ScriptingObjectPtr)))));
}
