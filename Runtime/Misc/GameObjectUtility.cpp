/*
 * Decides whether a component or game object may be destroyed, and carries the destruction out.
 * DestroyObjectFully runs the rule check and then the unchecked teardown, which first runs
 * callbacks that may destroy or move other objects and only afterwards collects raw pointers and
 * frees them. Instance IDs are noted up front, and after a callback the object is looked up again
 * before it is touched. For game objects the activation state carries the result of the
 * preparation walk to the batch: only those marked kBeingDestroyed are deleted.
 * DestroyWorldObjects repeats check and teardown for a whole world.
 */
#include "Runtime/Misc/GameObjectUtility.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

#define TRELM_LOG_SOURCE "./Runtime/Misc/GameObjectUtility"

namespace
{
    // Tested with a bitwise and, so one running pass is enough to refuse. kBeingDestroyed is left
    // out because the checks test it earlier and answer with a different message.
    const int kActivationPass = GameObject::kActivatingChildren | GameObject::kActivatingComponents | GameObject::kDeactivatingChildren | GameObject::kDeactivatingComponents;
    const uint32_t kImmediateDestroyRefused = 1; // callback-state bit
    const uint32_t kHideFlagDontDestroyNow = 64;

    const char* const kDestroyedMultipleTimes = "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
    const char* const kGameObjectInActivation = "Cannot destroy GameObject while it is being activated or deactivated.";

    void LogRefusal(const char* message, int32_t instanceID)
    {
        // Messages can contain object names, so the text goes in as an argument: a percent sign in
        // a name would otherwise be read as a format specifier.
        TRELM_ERROR_OBJECT(instanceID, "%s", message);
    }

    // Goes through the transforms, since the hierarchy is kept there. Null for a root and for a
    // game object without a transform.
    GameObject* ParentGameObject(const GameObject& gameObject)
    {
        const Transform* transform = gameObject.GetTransformPtr();
        const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        return parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }

    // The first rule that applies is the one logged. A component without a game object passes at
    // once, before even the callback-state rule is looked at.
    bool CheckCanDestroyComponent(Component& component, bool skipDependencyCheck)
    {
        GameObject* gameObject = component.GetGameObjectPtr();
        if (gameObject == nullptr)
            return true;
        if (GetDisallowSendMessageFlags() & kImmediateDestroyRefused)
        {
            LogRefusal("Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.", component.GetInstanceID());
            return false;
        }
        if (gameObject->GetActivationState() & GameObject::kBeingDestroyed)
        {
            LogRefusal(kDestroyedMultipleTimes, 0);
            return false;
        }
        if (gameObject->GetActivationState() & kActivationPass)
        {
            // Logged against the game object rather than the component, since it is the game
            // object that is busy.
            LogRefusal("Cannot destroy Component while GameObject is being activated or deactivated.", gameObject->GetInstanceID());
            return false;
        }
        const bool isTransform = component.IsDerivedFrom(Transform::GetTypeStatic());
        if (!skipDependencyCheck)
        {
            core::string error;
            // With Transform as the ignored type, components that merely require a Transform are
            // not listed as dependents; one that requires a more derived transform class still is.
            // A plain Transform is refused inside CanRemoveComponent with its own text.
            if (!GameObjectUtility::CanRemoveComponent(component, isTransform ? Transform::GetTypeStatic() : nullptr, error))
            {
                LogRefusal(error.c_str(), component.GetInstanceID());
                return false;
            }
        }
        // Reached by classes derived from Transform, and by Transform itself when the dependency
        // check is skipped, so skipDependencyCheck does not make a transform destroyable.
        if (isTransform)
        {
            const char* typeName = component.GetType()->className;
            TRELM_ERROR_OBJECT(component.GetInstanceID(),
                "Can't destroy %s component of '%s'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the %s component is not allowed.",
                typeName, gameObject->GetName(), typeName);
            return false;
        }
        return true;
    }

    bool CheckCanDestroyGameObject(GameObject& gameObject)
    {
        if (GetDisallowSendMessageFlags() & kImmediateDestroyRefused)
        {
            LogRefusal("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.", gameObject.GetInstanceID());
            return false;
        }
        if (gameObject.GetActivationState() & GameObject::kBeingDestroyed)
        {
            LogRefusal(kDestroyedMultipleTimes, 0);
            return false;
        }
        if (gameObject.GetActivationState() & kActivationPass)
        {
            LogRefusal(kGameObjectInActivation, gameObject.GetInstanceID());
            return false;
        }
        const GameObject* parent = ParentGameObject(gameObject);
        // Only the parent's children bits count: a parent that is switching its own components
        // does not block the destruction of a child.
        if (parent != nullptr && (parent->GetActivationState() & (GameObject::kActivatingChildren | GameObject::kDeactivatingChildren)))
        {
            LogRefusal("Cannot destroy GameObject while it's parent is being activated or deactivated.", gameObject.GetInstanceID());
            return false;
        }
        return true;
    }

    // Runs the callbacks before the component is taken off its game object, so they still find it
    // attached. After each step that can run foreign code the component is looked up by the ID
    // noted at the start; if it is gone, a callback has already destroyed it and touching it would
    // be a use after free.
    void DestroyComponentUnchecked(Component& component)
    {
        const int32_t instanceID = component.GetInstanceID();
        GameObject* gameObject = component.GetGameObjectPtr();
        if (gameObject != nullptr && gameObject->IsActive())
        {
            component.Deactivate(GameObject::kWillDestroyDeactivate);
            if (!Object::StillExists(instanceID, &component))
                return;
        }
        component.WillDestroyComponent();
        if (!Object::StillExists(instanceID, &component))
            return;
        // A callback may have detached the component meanwhile: what it hangs on now counts.
        gameObject = component.GetGameObjectPtr();
        if (gameObject != nullptr)
        {
            const int index = gameObject->GetComponentIndex(&component);
            // A component that its game object does not list is reported, and the destruction goes
            // on.
            if (index < 0)
                TRELM_ERROR_OBJECT(instanceID, "Component Removing internal failure");
            else
                gameObject->RemoveComponentAtIndex(index);
            if (!Object::StillExists(instanceID, &component))
                return;
        }
        Object::DestroyObject(&component);
    }

    struct PendingGameObject
    {
        // IDs instead of pointers, because callbacks run between push and pop and either object
        // may be gone by the time the entry is popped.
        int32_t gameObjectID;
        int32_t parentTransformID; // 0 for the top of the teardown
    };

    // Pre-order over the hierarchy (explicit stack: trees may be deeper than the thread stack).
    // Every game object is told before its children are read, so the walk sees the tree its
    // callbacks left; a child moved elsewhere meanwhile is not part of the teardown any more.
    size_t PrepareHierarchyForDestroy(GameObject& top)
    {
        // Sums the components plus one for each game object told: one with 3 components adds 4.
        // The sum serves as the batch's capacity and, when zero, as the sign that not even the top
        // was counted.
        size_t count = 0;
        dynamic_array<PendingGameObject> pending(kMemTempAlloc);
        pending.push_back(PendingGameObject{ top.GetInstanceID(), 0 });
        while (!pending.empty())
        {
            const PendingGameObject next = pending.back();
            pending.pop_back();
            Object* object = Object::IDToPointer(next.gameObjectID);
            if (object == nullptr || !object->IsDerivedFrom(GameObject::GetTypeStatic()))
                continue;
            GameObject& gameObject = *static_cast<GameObject*>(object);
            if (next.parentTransformID != 0)
            {
                const Transform* transform = gameObject.GetTransformPtr();
                // A null parent means the child became a root since it was pushed, which excludes
                // it just like a different parent does.
                if (transform == nullptr || transform->GetParent() == nullptr || transform->GetParent()->GetInstanceID() != next.parentTransformID)
                    continue;
            }
            // Any bit refuses, kBeingDestroyed included, so a game object that was already told is
            // not told a second time.
            if (gameObject.GetActivationState() != 0)
            {
                LogRefusal(kGameObjectInActivation, next.gameObjectID);
                continue;
            }

            gameObject.WillDestroyGameObject();
            if (!Object::StillExists(next.gameObjectID, &gameObject))
                continue;
            count += size_t(gameObject.GetComponentCount()) + 1;

            const Transform* transform = gameObject.GetTransformPtr();
            if (transform == nullptr)
                continue;
            // Pushed last to first so that they pop in order: children A, B, C go on as C, B, A,
            // and A is told with its subtree before B.
            for (size_t i = transform->GetChildrenCount(); i-- > 0;)
            {
                if (const GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                    pending.push_back(PendingGameObject{ child->GetInstanceID(), transform->GetInstanceID() });
            }
        }
        return count;
    }

    // The objects of one teardown in deletion order: children first, then each game object's
    // components in order, then the game object. No callback runs while it is filled.
    struct DeletionBatch
    {
        // The capacity comes from the preparation count and only avoids reallocation; Add still
        // grows the arrays if the hierarchy holds more by now.
        explicit DeletionBatch(size_t capacity) : objects(kMemTempAlloc), instanceIDs(kMemTempAlloc), survivors(kMemTempAlloc)
        {
            objects.reserve(capacity);
            instanceIDs.reserve(capacity);
        }

        void Add(Object& object)
        {
            objects.push_back(&object);
            instanceIDs.push_back(object.GetInstanceID());
        }

        // Parallel to instanceIDs: entry i of both is the same object. The ID is kept apart
        // because it must be readable even when the object no longer is.
        dynamic_array<Object*> objects;
        dynamic_array<int32_t> instanceIDs;
        // Transforms of game objects left alive under a deleted parent.
        dynamic_array<int32_t> survivors;
    };

    void FillDeletionBatch(GameObject& top, DeletionBatch& batch)
    {
        // Pre-order with the children pushed first to last gives the reverse of the children-first
        // order.
        dynamic_array<GameObject*> reversed(kMemTempAlloc);
        // Raw pointers work here only because no callback runs between this walk and the end of
        // the commit.
        dynamic_array<GameObject*> stack(kMemTempAlloc);
        stack.push_back(&top);
        while (!stack.empty())
        {
            GameObject* gameObject = stack.back();
            stack.pop_back();
            // An exact comparison: a game object with other activation bits beside kBeingDestroyed
            // is left alive too. So is one attached under a parent after the preparation had read
            // that parent's children.
            if (gameObject->GetActivationState() != GameObject::kBeingDestroyed)
            {
                // Left out of the teardown with its subtree (the preparation logged why).
                if (Transform* transform = gameObject->GetTransformPtr())
                    batch.survivors.push_back(transform->GetInstanceID());
                continue;
            }
            reversed.push_back(gameObject);
            if (const Transform* transform = gameObject->GetTransformPtr())
            {
                for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
                {
                    if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                        stack.push_back(child);
                }
            }
        }
        // Reading backwards yields the deletion order. For R with children A and B, and A1 under
        // A, the loop above collects R, B, A, A1, so the batch receives A1, A, B, R.
        for (size_t i = reversed.size(); i-- > 0;)
        {
            GameObject& gameObject = *reversed[i];
            for (int c = 0; c < gameObject.GetComponentCount(); ++c)
                batch.Add(*gameObject.GetComponentPtrAtIndex(c));
            batch.Add(gameObject);
        }
    }

    // Every object leaves the registry first (their unregister steps still find the whole
    // batch allocated), then each is destructed and freed.
    void CommitDeletionBatch(DeletionBatch& batch)
    {
        // Held for the whole batch rather than per object, and released before the destructors
        // run.
        Object::LockObjectRegistry();
        for (size_t i = 0; i < batch.objects.size(); ++i)
        {
            // An entry gone from the registry by now is nulled, so that the freeing loop does not
            // get a stale pointer.
            if (Object::StillExists(batch.instanceIDs[i], batch.objects[i]))
                Object::UnregisterObject(batch.objects[i]);
            else
                batch.objects[i] = nullptr;
        }
        Object::UnlockObjectRegistry();
        for (Object* object : batch.objects)
            Object::DestructAndFree(object);
    }

    // The order matters: deactivate, tell the hierarchy, detach from the parent, then delete. The
    // steps up to the detach can run callbacks, so the batch of raw pointers is filled only after
    // them.
    void DestroyGameObjectUnchecked(GameObject& gameObject)
    {
        const int32_t instanceID = gameObject.GetInstanceID();
        gameObject.Deactivate(GameObject::kWillDestroyDeactivate);
        if (!Object::StillExists(instanceID, &gameObject))
            return;

        const size_t count = PrepareHierarchyForDestroy(gameObject);
        // The top must be alive and marked kBeingDestroyed and nothing else. If the preparation
        // refused it, for example because an activation bit was still set, the state differs and
        // the teardown is dropped before anything is detached.
        if (!Object::StillExists(instanceID, &gameObject) || gameObject.GetActivationState() != GameObject::kBeingDestroyed)
            return;

        Transform* transform = gameObject.GetTransformPtr();
        // Read before the transform is detached and deleted, because the survivors need it
        // afterwards to become roots.
        TrelmScene* const scene = transform != nullptr ? transform->GetRootSceneHandle() : nullptr;
        if (transform != nullptr)
        {
            transform->RemoveFromParentForDestroy();
            if (!Object::StillExists(instanceID, &gameObject))
                return;
        }
        // A top that was told contributes at least 1, so zero means the walk passed it over and
        // prepared nothing to delete.
        if (count == 0)
            return;

        DeletionBatch batch(count);
        FillDeletionBatch(gameObject, batch);
        CommitDeletionBatch(batch);

        // Survivors are adopted only once their old parents are gone. They are resolved by ID, so
        // one destroyed in the meantime is skipped.
        for (int32_t survivorID : batch.survivors)
        {
            if (Object* survivor = Object::IDToPointer(survivorID))
                static_cast<Transform*>(survivor)->BecomeRootAfterParentDestroyed(scene);
        }
    }
}

namespace GameObjectUtility
{
bool DestroyObjectFully(Object* object, bool skipDependencyCheck)
{
    if (!CheckCanDestroy(object, skipDependencyCheck))
        return false;
    DestroyObjectUnchecked(object);
    return true;
}

bool CheckCanDestroy(Object* object, bool skipDependencyCheck)
{
    if (object == nullptr)
        return true;
    if (object->IsDerivedFrom(Component::GetTypeStatic()))
        return CheckCanDestroyComponent(*static_cast<Component*>(object), skipDependencyCheck);
    if (object->IsDerivedFrom(GameObject::GetTypeStatic()))
        return CheckCanDestroyGameObject(*static_cast<GameObject*>(object));
    return true;
}

// Assumes CheckCanDestroy has passed: calling this directly skips the rules on callback state,
// activation and required components.
void DestroyObjectUnchecked(Object* object)
{
    if (object == nullptr)
        return;
    if (object->IsDerivedFrom(GameObject::GetTypeStatic()))
        DestroyGameObjectUnchecked(*static_cast<GameObject*>(object));
    else if (object->IsDerivedFrom(Component::GetTypeStatic()))
        DestroyComponentUnchecked(*static_cast<Component*>(object));
    else
        Object::DestroyObject(object);
}

bool CanRemoveComponent(Component& component, const TypeRecord* ignoredType, core::string& error)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    // For a component that is detached or not listed by its game object the answer is false and
    // error is left untouched.
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) < 0)
        return false;
    const TypeRecord* type = component.GetType();
    if (type == Transform::GetTypeStatic())
    {
        error = Format("Can't destroy Transform component of '%s'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the transform component is not allowed.",
            gameObject->GetName());
        return false;
    }

    core::string dependents;
    // Counts exact type matches, the component itself among them, so 1 means it is the only one.
    // If J requires T, a single T gives 1 and is refused, while two give 2 and either may go.
    int sameKind = 0;
    dynamic_array<const TypeRecord*> required(kMemTempAlloc);
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const Component* other = gameObject->GetComponentPtrAtIndex(i);
        const TypeRecord* otherType = other->GetType();
        if (otherType == type)
            ++sameKind;
        required.clear();
        ComponentRequirement::FindRequiredComponents(otherType, required);
        for (const TypeRecord* requirement : required)
        {
            // A requirement naming a base class counts as well, since the component meets it
            // through inheritance.
            if (!type->IsDerivedFrom(requirement) || (ignoredType != nullptr && ignoredType->IsDerivedFrom(requirement)))
                continue;
            if (!dependents.empty())
                dependents += ", ";
            dependents += otherType->className;
            // One matching requirement is enough; stopping here names the dependent once even if
            // several of its requirements match.
            break;
        }
    }
    if (!dependents.empty() && sameKind < 2)
    {
        error = Format("Can't remove %s because %s depends on it", type->className, dependents.c_str());
        return false;
    }
    error = "";
    return true;
}

// Not part of CheckCanDestroy, so a caller that must respect the flag has to ask here before
// destroying.
bool CheckDestroyAllowedAtThisTime(Object* object)
{
    if (object == nullptr || (object->GetHideFlags() & kHideFlagDontDestroyNow) == 0)
        return true;
    TRELM_ERROR_OBJECT(object->GetInstanceID(), "Destroying object \"%s\" is not allowed at this time.", object->GetName());
    return false;
}

void DestroyWorldObjects()
{
    // The platform clock, as the frames read it: a headless run on its fixed clock prints the same
    // time every run.
    const double start = PlatformSecondsSinceStartup();

    // These pointers are used only until the first destruction. After that the passes go by ID,
    // because each teardown can delete further entries of the list.
    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    Object::FindObjectsOfType(GameObject::GetTypeStatic(), gameObjects);
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    instanceIDs.reserve(gameObjects.size());
    for (const Object* object : gameObjects)
    {
        if (!object->IsPersistent() && !Object::IsExemptFromSceneCleanup(object))
            instanceIDs.push_back(object->GetInstanceID());
    }

    // Roots first, so that whole trees go as one batch; then whatever survived that pass.
    for (int32_t instanceID : instanceIDs)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object == nullptr || !object->IsDerivedFrom(GameObject::GetTypeStatic()))
            continue;
        const Transform* transform = static_cast<GameObject*>(object)->GetTransformPtr();
        // The parent is read now, not when the list was made, so a child that lost its parent
        // during this pass counts as a root by its turn. A game object without a transform counts
        // as one too.
        if ((transform == nullptr || transform->GetParent() == nullptr) && CheckCanDestroy(object, false))
            DestroyObjectUnchecked(object);
    }
    // Takes what is left wherever it sits in a hierarchy. Entries already deleted with their root
    // no longer resolve and are skipped.
    for (int32_t instanceID : instanceIDs)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object != nullptr && CheckCanDestroy(object, false))
            DestroyObjectUnchecked(object);
    }

    // Seconds times 1000 gives milliseconds: 0.25 prints as 250.000000.
    printf_console("UnloadTime: %f ms\n", (PlatformSecondsSinceStartup() - start) * 1000.0);
}
}
