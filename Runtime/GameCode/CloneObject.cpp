/*
 * Clones an object, or the whole transform subtree it belongs to, in stages that must keep their
 * order. ProduceClones creates the new objects and fills a table of source and clone IDs, sorted
 * by source; CopyClonedObjectData then streams fields across and redirects references through that
 * table. The public entry points add the name suffix, apply a pose where one is wanted, and awaken
 * the clones last. Callbacks along the way can destroy objects, so the code holds instance IDs
 * across such calls and checks or looks up the pointers again.
 */
#include "Runtime/GameCode/CloneObject.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/SceneManager/SceneRootHooks.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/SerializationCaching/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/SceneManager/TrelmScene.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Transform/TransformValues.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Runtime/GameCode/CloneObject"

namespace
{
    // Checks the ID together with the address, so a pointer held across callbacks can be tested
    // without being dereferenced.
    bool IsAlive(int32_t instanceID, const Object* object) { return object != nullptr && Object::StillExists(instanceID, object); }

    // A new object of the same class, registered under a fresh ID; its fields are not copied.
    // The caller holds the registry lock.
    Object* ProduceClone(const Object& object)
    {
        return Object::CreateByType(Object::GetTypeStatic(), object.GetType(), 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    }

    // The transform of a game object, or of the game object a component is attached to.
    Transform* HierarchyRootOf(Object& object)
    {
        // Cloning a component that has a game object therefore clones that whole game object and
        // its descendants; a null result means the object is cloned alone.
        if (object.IsDerivedFrom(GameObject::GetTypeStatic()))
            return static_cast<GameObject&>(object).GetTransformPtr();
        if (object.IsDerivedFrom(Component::GetTypeStatic()))
        {
            if (GameObject* gameObject = static_cast<Component&>(object).GetGameObjectPtr())
                return gameObject->GetTransformPtr();
        }
        return nullptr;
    }

    void ReportEnteringScene(GameObject* gameObject, TrelmScene* scene)
    {
        const SceneRootHooks& hooks = GetSceneRootHooks();
        // The null in the middle is the previous scene: a clone comes from none.
        if (gameObject != nullptr && scene != nullptr && hooks.sceneChanged != nullptr)
            hooks.sceneChanged(*gameObject, nullptr, scene);
    }

    // Copies the subtree of rootT into new storage (parent's, or a fresh hierarchy) and makes a
    // game object with cloned components for every copied slot.
    void ProduceHierarchyClone(Transform& rootT, Transform* parentT, CloneRemapTable& table)
    {
        // Building or growing storage tells the storage-moved systems, which may destroy either.
        const int32_t rootID = rootT.GetInstanceID();
        const int32_t parentID = parentT != nullptr ? parentT->GetInstanceID() : 0;
        auto bothAlive = [&]() { return IsAlive(rootID, &rootT) && (parentT == nullptr || IsAlive(parentID, parentT)); };
        // Each build can run code that destroys either transform, so both are checked again before
        // the next step touches them.
        if (rootT.GetHierarchy() == nullptr)
            rootT.BuildHierarchy();
        if (bothAlive() && parentT != nullptr && parentT->GetHierarchy() == nullptr)
            parentT->BuildHierarchy();
        if (!bothAlive() || rootT.GetHierarchy() == nullptr || (parentT != nullptr && parentT->GetHierarchy() == nullptr))
            return;
        const TransformAccess source = rootT.GetTransformAccess();
        // The subtree size counts the root itself, so n is the number of slots to copy and of game
        // objects to make.
        const uint32_t n = source.hierarchy->m_SubtreeSize[source.index];

        // Interests that follow component types hold for the copies too; per-object ones do not.
        TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
        const uint64_t keepInterest = dispatch.GetTypeSystems() | dispatch.GetHasChangedMask();
        const uint32_t keepHierarchyInterest = GetTransformHierarchyChangeDispatch().GetTypeSystems();

        TransformHierarchy* h;
        TransformSlotRange copied;
        if (parentT != nullptr)
        {
            // Room for all n slots is made before anything is copied, so a failure here returns
            // with no clone made and an empty table.
            if (!parentT->EnsureCapacity(n) || !bothAlive())
                return;
            // Read after EnsureCapacity, because growing can replace the parent's storage.
            h = parentT->GetHierarchy();
            SyncTransformHierarchy(*h);
            copied = CopySubtree(*source.hierarchy, source.index, *h, true, keepInterest, keepInterest, keepHierarchyInterest);
        }
        else
        {
            // Without a parent the copy gets storage of its own, sized for exactly n transforms.
            h = TransformHierarchy::Create(n, kMemTransform);
            if (h == nullptr)
            {
                TRELM_ERROR_OBJECT(rootT.GetInstanceID(), "Out of memory cloning a hierarchy of %u transforms", n);
                return;
            }
            copied = CopyTree(*source.hierarchy, source.index, *h, true, keepInterest, keepInterest, keepHierarchyInterest);
        }

        dynamic_array<Transform*> sourceTransforms(kMemTempAlloc);
        sourceTransforms.reserve(n);
        dynamic_array<int32_t> newSlotOfSourceSlot(kMemTempAlloc);
        // Maps source slots to copied slots, with -1 for slots outside the subtree. If source slot
        // 4 was copied to slot 10, entry 4 holds 10.
        newSlotOfSourceSlot.resize_initialized(source.hierarchy->m_Capacity, -1);
        // The copied chain still ends in -1 here, because it is not linked into the parent's chain
        // until later; both slot walks depend on that.
        for (int32_t slot = copied.first; slot != -1; slot = h->m_Next[slot])
        {
            // After the copy the owner entry still names the source transform. It has to be read
            // before the end of this pass overwrites it with the clone.
            Transform* sourceTransform = h->m_Owner[slot];
            sourceTransforms.push_back(sourceTransform);
            newSlotOfSourceSlot[sourceTransform->GetTransformAccessUnsynced().index] = slot;

            GameObject* sourceGameObject = sourceTransform->GetGameObjectPtr();
            // The registry lock is already held by ProduceClones, hence the creation mode that
            // does not take it.
            GameObject* clone = static_cast<GameObject*>(Object::CreateByType(GameObject::GetTypeStatic(), GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefaultNoLock));
            // Game objects and components all get a pair, so a reference to any of them inside the
            // subtree can be redirected.
            table.push_back(CloneRemapPair{ sourceGameObject->GetInstanceID(), clone->GetInstanceID() });
            clone->CopyBasicFieldsFrom(*sourceGameObject);
            // Clones are appended in the source's component order, so an index means the same
            // component in both game objects.
            for (int i = 0; i < sourceGameObject->GetComponentCount(); ++i)
            {
                Component* component = sourceGameObject->GetComponentPtrAtIndex(i);
                Component* componentClone = static_cast<Component*>(ProduceClone(*component));
                clone->AppendComponentRaw(componentClone);
                table.push_back(CloneRemapPair{ component->GetInstanceID(), componentClone->GetInstanceID() });
            }
            // The transform clone exists only now that the components have been appended.
            h->m_Owner[slot] = clone->GetTransformPtr();
        }

        // The copied root's parent lies outside the copied range, so it is set by hand: the new
        // parent's slot, or -1 for a root.
        h->m_Parent[copied.first] = parentT != nullptr ? int32_t(parentT->GetTransformAccessUnsynced().index) : -1;
        Transform::RelinkCopiedTransforms(*h, sourceTransforms.data(), newSlotOfSourceSlot.data(), uint32_t(copied.first));
        // The serialized copies mirror the slots, as for any transform with storage.
        for (int32_t slot = copied.first; slot != -1; slot = h->m_Next[slot])
            h->m_Owner[slot]->CopyToSerializedCopies();

        Transform* const newRoot = h->m_Owner[copied.first];
        TrelmScene* scene = nullptr;
        if (parentT != nullptr)
        {
            // Taken before the new child is added, because the copied chain goes in behind the
            // parent's existing descendants.
            const int32_t after = int32_t(parentT->GetLastDescendantSlot());
            parentT->GetChildrenInternal().push_back(newRoot);
            LinkChain(*h, after, copied.first, copied.last);
            // The parent's subtree grows by all n copied slots, not just by the new direct child.
            AddSubtreeSize(*h, int32_t(parentT->GetTransformAccessUnsynced().index), int32_t(n));
            scene = parentT->GetRootSceneHandle();
        }
        else if ((scene = rootT.GetRootSceneHandle()) != nullptr)
            newRoot->LinkSceneRoot(*scene);
        dispatch.QueueHierarchy(*h);
        ReportEnteringScene(newRoot->GetGameObjectPtr(), scene);
    }

    void ProduceClones(Object& source, Transform* parent, CloneRemapTable& table)
    {
        table.reserve(64);
        Transform* root = HierarchyRootOf(source);
        // Held over the whole creation, since every object is made with the variant that leaves
        // locking to the caller.
        Object::LockObjectRegistry();
        if (root != nullptr)
            ProduceHierarchyClone(*root, parent, table);
        else if (Object* clone = ProduceClone(source))
            table.push_back(CloneRemapPair{ source.GetInstanceID(), clone->GetInstanceID() });
        Object::UnlockObjectRegistry();
        // RemapClonedInstanceID searches by halves, so the table must be sorted by source before
        // the first lookup.
        std::sort(table.begin(), table.end(), [](const CloneRemapPair& a, const CloneRemapPair& b) { return a.source < b.source; });
    }

    // References to cloned objects name their clones; all others stay.
    class RemapFunctorTempRemapTable : public GenerateIDFunctor
    {
    public:
        // Keeps a reference, not a copy, so the table must outlive the functor.
        explicit RemapFunctorTempRemapTable(const CloneRemapTable& table) : m_Table(table) {}
        int32_t RemapInstanceID(int32_t instanceID, uint32_t) override { return RemapClonedInstanceID(m_Table, instanceID); }

    private:
        const CloneRemapTable& m_Table;
    };

    // Every clone but the game objects and plain transforms (their data came with the
    // hierarchy) gets its source's fields through one reused stream; then every clone's
    // references are redirected. The redirect waits for all reads: a script reference resolves to
    // its target's clone only once that clone has read its own script, wherever it comes in the
    // table. Copy mode leaves out the links the hierarchy copy already made.
    void CopyClonedObjectData(const CloneRemapTable& table)
    {
        // Lists the clones whose read took place; the second pass redirects these and no others.
        dynamic_array<int32_t> read(kMemTempAlloc);
        read.reserve(table.size());
        const uint32_t kCloneReadFlags = 0x10000000u | kIsCopyingObject | kDontInvokeSerializationCallbacks;
        BlockMemoryCacheWriter blocks(kMemTempAlloc);
        RemapFunctorTempRemapTable functor(table);
        PPtrRemapper remapper(kIsCopyingObject | kDontInvokeSerializationCallbacks, true);
        remapper.SetGenerateIDFunctor(&functor);
        for (const CloneRemapPair& pair : table)
        {
            // Both are looked up by ID for each pair, because callbacks run for an earlier pair
            // may have destroyed them.
            Object* source = Object::IDToPointer(pair.source);
            Object* clone = Object::IDToPointer(pair.clone);
            // The types are compared exactly, so a RectTransform, being a subclass, is not skipped
            // and still gets its own fields through the stream.
            if (source == nullptr || clone == nullptr || source->GetType() == Transform::GetTypeStatic() || source->GetType() == GameObject::GetTypeStatic())
                continue;
            BinaryStreamWrite writer(kIsCopyingObject, -2);
            writer.GetCachedWriter().InitWrite(blocks);
            // The write runs the source's before-serialize callbacks, which may destroy anything.
            source->TransferStreamWrite(writer);
            if (!writer.GetCachedWriter().FinishWriting())
            {
                // The clone stays in the table with the field values it was created with, and is
                // neither read nor redirected.
                TRELM_ERROR_OBJECT(pair.source, "Error while writing serialized data.");
                continue;
            }
            // The source is not needed after the write, so only the clone is looked up again.
            clone = Object::IDToPointer(pair.clone);
            if (clone == nullptr)
                continue;
            MemoryCacherReadBlocks stream(blocks.GetBlocks(), blocks.GetFileLength(), BlockMemoryCacheWriter::kBlockSize);
            BinaryStreamRead reader(kCloneReadFlags, clone->GetMemoryLabel());
            reader.InitRead(stream, 0, blocks.GetFileLength());
            clone->TransferStreamRead(reader);
            read.push_back(pair.clone);
        }
        // The lookup is repeated because a clone that has been read may no longer exist.
        for (int32_t cloneID : read)
            if (Object* clone = Object::IDToPointer(cloneID))
                clone->TransferRemap(remapper);
    }

    void AppendCloneSuffix(Object& clone)
    {
        core::string name(clone.GetName());
        // "Crate" becomes "Crate(Clone)", and cloning that clone gives "Crate(Clone)(Clone)".
        name += "(Clone)";
        clone.SetName(name.c_str());
    }
}

int32_t RemapClonedInstanceID(const CloneRemapTable& table, int32_t instanceID)
{
    // Finds the first source not below the ID. With pairs 10 to 90 and 20 to 91, ID 20 gives 91,
    // while 15 lands on 20, does not match and comes back unchanged.
    const CloneRemapPair* found = std::lower_bound(table.begin(), table.end(), instanceID, [](const CloneRemapPair& pair, int32_t id) { return pair.source < id; });
    return found != table.end() && found->source == instanceID ? found->clone : instanceID;
}

Object* CloneObjectImpl(Object& source, Transform* parent, CloneRemapTable& table)
{
    const int32_t sourceID = source.GetInstanceID();
    ProduceClones(source, parent, table);
    CopyClonedObjectData(table);
    const int32_t cloneID = RemapClonedInstanceID(table, sourceID);
    // An unchanged ID means the table has no clone for the source, as when the hierarchy copy gave
    // up early; the lookup itself gives null if the clone has since been destroyed.
    return cloneID != sourceID ? Object::IDToPointer(cloneID) : nullptr;
}

Object* AwakeAndActivateClonedObjects(Object* instance, const CloneRemapTable& table)
{
    if (instance == nullptr)
        return nullptr;
    const int32_t instanceID = instance->GetInstanceID();
    int32_t gameObjectID = 0;
    // The game object's ID is kept only when the caller asked for a transform, since that
    // transform can be replaced while its game object lives on.
    if (instance->IsDerivedFrom(Transform::GetTypeStatic()))
    {
        if (GameObject* gameObject = static_cast<Transform*>(instance)->GetGameObjectPtr())
            gameObjectID = gameObject->GetInstanceID();
    }

    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.ExpectEntries(table.size());
    // Clones destroyed since the copy are passed over; the rest lose the hide flags before any of
    // them awakens.
    for (const CloneRemapPair& pair : table)
    {
        if (Object* clone = Object::IDToPointer(pair.clone))
        {
            clone->SetHideFlags(0);
            queue.Add(*clone);
        }
    }
    // All clones are queued before the first awakens, so by then each has its fields and its
    // redirected references.
    queue.AwakeAll(kInstantiateOrCreateFromCodeAwakeFromLoad);

    if (!IsAlive(instanceID, instance))
        return nullptr;
    // An awake may have replaced the transform of the cloned game object.
    if (gameObjectID != 0)
    {
        Object* gameObject = Object::IDToPointer(gameObjectID);
        return gameObject != nullptr ? static_cast<GameObject*>(gameObject)->GetTransformPtr() : nullptr;
    }
    return instance;
}

void CopyWorldPose(Object& source, Object& clone)
{
    Transform* from = HierarchyRootOf(source);
    Transform* to = HierarchyRootOf(clone);
    // Does nothing when either side has no transform or no storage to read or write a pose in.
    if (from == nullptr || to == nullptr || from->GetHierarchy() == nullptr || to->GetHierarchy() == nullptr)
        return;
    UI::RectTransform* rectFrom = from->IsDerivedFrom(UI::RectTransform::GetTypeStatic()) ? static_cast<UI::RectTransform*>(from) : nullptr;
    UI::RectTransform* rectTo = to->IsDerivedFrom(UI::RectTransform::GetTypeStatic()) ? static_cast<UI::RectTransform*>(to) : nullptr;
    Vector3f rectWorldPosition(0, 0, 0);
    Vector2f rectSize(0, 0);
    // Rect placement is carried over only when both ends are RectTransforms; any other pairing
    // transfers just position, rotation and scale.
    if (rectFrom != nullptr && rectTo != nullptr)
    {
        // Applying the source's pending moves sends messages, whose receivers may destroy either.
        const int32_t fromID = from->GetInstanceID(), toID = to->GetInstanceID();
        rectFrom->CaptureWorldPlacement(rectWorldPosition, rectSize);
        if (!IsAlive(fromID, from) || !IsAlive(toID, to) || from->GetHierarchy() == nullptr || to->GetHierarchy() == nullptr)
            return;
    }

    Vector3f position;
    Quaternionf rotation;
    Matrix3x3f scale;
    from->GetPositionAndRotation(position, rotation);
    from->GetWorldScaleMatrix(scale);
    // The pose is written in world terms, so the clone matches its source even under a parent that
    // is moved, turned or scaled.
    SetWorldValuesKeepingScale(to->GetTransformAccess(), position, rotation, scale);
    GetTransformChangeDispatch().QueueHierarchy(*to->GetHierarchy());
    // Comes after the general pose, and uses the placement captured before it.
    if (rectFrom != nullptr && rectTo != nullptr)
        rectTo->RestoreWorldPlacement(rectWorldPosition, rectSize, false);
}

Object* CloneObject(Object& source)
{
    CloneRemapTable table(kMemTempAlloc);
    Object* clone = CloneObjectImpl(source, nullptr, table);
    if (clone == nullptr)
        return nullptr;
    // Named before awakening, so awake code already sees the suffixed name.
    AppendCloneSuffix(*clone);
    return AwakeAndActivateClonedObjects(clone, table);
}

Object* CloneObject(Object& source, Transform& parent, bool worldSpace)
{
    // A persistent parent is refused with an error, but the call still yields a clone, made
    // without a parent and without the world pose step.
    if (parent.IsPersistent())
    {
        TRELM_ERROR_OBJECT(parent.GetInstanceID(), "Cannot instantiate objects with a parent which is persistent. New object will be created without a parent.");
        return CloneObject(source);
    }
    // Copying runs callbacks that may destroy the source or the parent.
    const int32_t sourceID = source.GetInstanceID();
    const int32_t parentID = parent.GetInstanceID();
    CloneRemapTable table(kMemTempAlloc);
    Object* clone = CloneObjectImpl(source, &parent, table);
    if (clone == nullptr)
        return nullptr;
    AppendCloneSuffix(*clone);
    const int32_t cloneID = clone->GetInstanceID();
    // Done before awakening, so awake code sees the final pose. If the source was destroyed
    // meanwhile, the clone stays where the copy placed it.
    if (worldSpace && IsAlive(sourceID, &source))
        CopyWorldPose(source, *clone);
    // Looked up again because setting the pose can send messages; a clone lost there becomes null,
    // which the callee accepts.
    Object* result = AwakeAndActivateClonedObjects(Object::IDToPointer(cloneID), table);
    const int32_t resultID = result != nullptr ? result->GetInstanceID() : 0;

    // Awaking may have destroyed the parent.
    if (IsAlive(parentID, &parent) && parent.GetHierarchy() != nullptr)
    {
        // Sent after the clones have awakened. The notification can itself run code, so the parent
        // is checked once more before the message goes to its game object.
        GetTransformHierarchyChangeDispatch().NotifySingle(*parent.GetHierarchy(), parent.GetTransformAccess().index, TransformHierarchyChangeDispatch::kHierarchyChildrenChanged);
        if (IsAlive(parentID, &parent) && parent.GetGameObjectPtr() != nullptr)
            parent.GetGameObjectPtr()->SendMessageAny(EngineMessages::kOnTransformChildrenChangedMessage, nullptr);
    }
    // The message receivers may have destroyed the clone; a null result, with ID 0, also ends as
    // null here.
    return IsAlive(resultID, result) ? result : nullptr;
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    CloneRemapTable table(kMemTempAlloc);
    Object* clone = CloneObjectImpl(source, nullptr, table);
    if (clone == nullptr)
        return nullptr;
    AppendCloneSuffix(*clone);
    const int32_t cloneID = clone->GetInstanceID();
    // A clone without a transform skips this block, so position and rotation have no effect on it.
    if (Transform* transform = HierarchyRootOf(*clone))
    {
        const bool rect = transform->IsDerivedFrom(UI::RectTransform::GetTypeStatic());
        const int32_t transformID = transform->GetInstanceID();
        // A RectTransform is awakened ahead of the others, before its pose is set, and that call
        // may destroy it, hence the check that follows.
        if (rect)
            transform->AwakeFromLoad(kDefaultAwakeFromLoad);
        if (IsAlive(transformID, transform))
        {
            transform->SetPosition(position);
            transform->SetRotation(rotation);
        }
        // Applies pending rect changes before the general awakening, so the clone's other
        // components start from the updated rect.
        if (rect)
            UI::RectTransform::UpdateChangedRectTransforms();
    }
    // The pose steps can run callbacks, so the clone is fetched by ID rather than through the
    // earlier pointer.
    return AwakeAndActivateClonedObjects(Object::IDToPointer(cloneID), table);
}
