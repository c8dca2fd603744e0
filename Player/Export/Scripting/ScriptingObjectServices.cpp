/*
 * Carries out requests from script code that act on native objects: sending a message down a
 * hierarchy, destroying objects, and listing objects by script class. Sending a message or
 * disabling a behaviour can run script code that destroys other objects, so pending work is held
 * as instance IDs and resolved again before use. The object search maps the script class to a
 * native type, gathers candidates of that type, then narrows them by mode and by the class of
 * their wrappers.
 */
#include "Player/Export/Scripting/ScriptingObjectServices.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/GameCode/Scripting.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Player/Export/Marshalling/ArrayArguments.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Scripting/Scripting"

namespace
{
    // Script type that lets a MonoBehaviour without a game object pass the mode 1 filter in
    // KeptByFindMode.
    constexpr int32_t kDataScriptType = 1;

    // Disables a behaviour by ID, if it still is one: each OnDisable may destroy the others.
    void DisableBehaviour(int32_t instanceID)
    {
        Object* object = Object::IDToPointer(instanceID);
        // The type is tested again because the static_cast below is valid only for a Behaviour; an
        // ID that no longer resolves is skipped.
        if (object != nullptr && object->GetType()->IsDerivedFrom(Behaviour::GetTypeStatic()))
            static_cast<Behaviour*>(object)->SetEnabled(false);
    }

    // Appends to ids without clearing it, so a game object and its children can share one list.
    // Nothing is disabled during the walk, so no callback can change the component list under the
    // loop.
    void CollectBehaviourIDs(const GameObject& gameObject, dynamic_array<int32_t>& ids)
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Trelm::Component* component = gameObject.GetComponentPtrAtIndex(i);
            if (component->GetType()->IsDerivedFrom(Behaviour::GetTypeStatic()))
                ids.push_back(component->GetInstanceID());
        }
    }

    // The tests run from the widest mode to the narrowest. Mode 2 returns before the flags are
    // read, and a mode such as 0 stops after the hide-flag test, so it still keeps assets and
    // inactive objects.
    bool KeptByFindMode(Object& object, int mode)
    {
        if (mode == 2)
            return true;
        if (object.GetHideFlags() & Object::kHideFlagsExemptFromSceneCleanup)
            return false;
        if (mode != 1)
            return true;
        if (object.IsPersistent())
            return false;
        if (object.GetType()->IsDerivedFrom(GameObject::GetTypeStatic()))
            return static_cast<GameObject&>(object).IsActive();
        if (object.GetType()->IsDerivedFrom(Trelm::Component::GetTypeStatic()))
        {
            // A component is judged by its owner's active state. With no owner it is dropped,
            // unless it is a MonoBehaviour of the data script type, which lives without a game
            // object.
            GameObject* owner = static_cast<Trelm::Component&>(object).GetGameObjectPtr();
            if (owner == nullptr && object.GetType()->IsDerivedFrom(MonoBehaviour::GetTypeStatic()))
                return static_cast<MonoBehaviour&>(object).GetScriptType() == kDataScriptType;
            return owner != nullptr && owner->IsActive();
        }
        // Types that are neither game objects nor components have no active state to test, so
        // passing the earlier checks is enough.
        return true;
    }
}

namespace Scripting
{
    // Goes depth first, parent before children, and returns true when at least one receiver in the
    // hierarchy reported the message as found.
    bool BroadcastMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
    {
        // Read before the send, because a receiver may destroy this game object and leave the
        // reference dangling.
        const int32_t gameObjectID = gameObject.GetInstanceID();
        bool found = SendMessageToGameObject(gameObject, methodName, value);
        if (!Object::IsRegistered(gameObjectID, &gameObject))
            return found;
        Transform* transform = gameObject.GetTransformPtr();
        if (transform == nullptr)
            return found;
        // The children are listed before the first one is messaged, so a child that a receiver
        // adds during the loop is not visited and the loop never indexes a changed child list.
        dynamic_array<int32_t> children(kMemTempAlloc);
        children.reserve(transform->GetChildrenCount());
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                children.push_back(child->GetInstanceID());
        for (int32_t childID : children)
        {
            Object* child = Object::IDToPointer(childID);
            // The recursive call stands left of the ||, so it runs even when found is already
            // true; swapped, the first success would cut off the remaining siblings.
            if (child != nullptr && child->GetType()->IsDerivedFrom(GameObject::GetTypeStatic()))
                found = BroadcastMessage(static_cast<GameObject&>(*child), methodName, value) || found;
        }
        return found;
    }

    void DestroyObjectFromScripting(int32_t instanceID, float delay)
    {
        if (!Object::IsWorldPlaying())
        {
            TRELM_ERROR_OBJECT(instanceID, "Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you really want to "
                              "destroy something in edit mode. Since this will destroy objects permanently.");
            return;
        }
        Object* object = Object::IDToPointer(instanceID);
        if (object == nullptr)
            return;
        // Negative delays take this branch too: -1 disables at once just as 0 does, while 0.5
        // leaves the behaviours enabled for now.
        if (delay <= 0.0f)
        {
            // IDs are collected first and disabled afterwards, since each OnDisable may change the
            // hierarchy being walked.
            dynamic_array<int32_t> behaviours(kMemTempAlloc);
            if (object->GetType()->IsDerivedFrom(Behaviour::GetTypeStatic()))
                behaviours.push_back(instanceID);
            else if (object->GetType()->IsDerivedFrom(GameObject::GetTypeStatic()))
            {
                GameObject& gameObject = static_cast<GameObject&>(*object);
                CollectBehaviourIDs(gameObject, behaviours);
                if (Transform* transform = gameObject.GetTransformPtr())
                    for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
                        if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                            CollectBehaviourIDs(*child, behaviours);
            }
            for (int32_t behaviourID : behaviours)
                DisableBehaviour(behaviourID);
            // An OnDisable may have destroyed the object itself, so the earlier pointer can't be
            // reused.
            object = Object::IDToPointer(instanceID);
            if (object == nullptr)
                return;
        }
        if (!GameObjectUtility::CheckDestroyAllowedAtThisTime(object))
            return;
        DestroyObjectDelayed(object, delay);
    }

    void DestroyObjectFromScriptingImmediate(Object* object, bool allowDestroyingAssets, ScriptingExceptionPtr* exception)
    {
        (void)allowDestroyingAssets;
        *exception = nullptr;
        // A refused destroy leaves the object as it was and *exception null, so the caller gets no
        // sign of it through that argument.
        if (GameObjectUtility::CheckDestroyAllowedAtThisTime(object))
            GameObjectUtility::DestroyObjectFully(object);
    }

    const TypeRecord* GetNativeTypeForScriptingClass(ScriptingClassPtr klass)
    {
        ScriptingClassPtr objectClass = GetCoreScriptingClasses().GetClass(CoreScriptingClassSlot::kObject);
        ScriptingClassPtr monoBehaviourClass = GetCoreScriptingClasses().GetClass(CoreScriptingClassSlot::kMonoBehaviour);
        ScriptingClassPtr scriptableObjectClass = GetCoreScriptingClasses().GetClass(CoreScriptingClassSlot::kScriptableObject);
        if (klass == nullptr || objectClass == nullptr)
            return nullptr;
        // Tells whether klass is a behaviour or data script, which must map to MonoBehaviour and
        // to no other native type. A behaviour script named Transform would match the native
        // Transform by name; scriptSide is true and that type is not MonoBehaviour, so the walk
        // goes on to the base class.
        const bool scriptSide = (monoBehaviourClass != nullptr && HasParentClass(klass, monoBehaviourClass)) ||
                                (scriptableObjectClass != nullptr && HasParentClass(klass, scriptableObjectClass));
        // Climbs from the class itself towards the root and ends once a class no longer derives
        // from the script Object class.
        for (ScriptingClassPtr current = klass; current != nullptr && HasParentClass(current, objectClass); current = GetParentClass(current))
        {
            const char* name = GetClassName(current);
            // The namespace is compared as well, so a class named ScriptableObject elsewhere keeps
            // its own name for the lookup.
            if (std::strcmp(name, "ScriptableObject") == 0 && std::strcmp(GetClassNamespace(current), "TrelmEngine") == 0)
                name = "MonoBehaviour";
            const TypeRecord* type = GetTypeManager().FindTypeByName(name);
            if (type != nullptr && (type == MonoBehaviour::GetTypeStatic()) == scriptSide)
                return type;
        }
        return nullptr;
    }

    ScriptingArrayPtr FindAllObjectsOfType(ScriptingClassPtr klass, int mode)
    {
        TRELM_ERROR_FAIL_COND_V(klass == nullptr, nullptr, "FindAllObjectsOfType: Invalid Type");
        const TypeRecord* type = GetNativeTypeForScriptingClass(klass);
        TRELM_ERROR_FAIL_COND_V(type == nullptr, nullptr, "FindAllObjectsOfType: The type has to be derived from TrelmEngine.Object. Type is %s.", GetClassName(klass));
        // Holds the candidates by native type, which is coarser than klass: script classes of
        // different kinds share the MonoBehaviour type.
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(type, objects, true);
        dynamic_array<Object*> kept(kMemTempAlloc);
        kept.reserve(objects.size());
        for (Object* object : objects)
        {
            if (!KeptByFindMode(*object, mode))
                continue;
            ScriptingObjectPtr wrapper = ScriptingWrapperFor(object);
            // Narrows the candidates to klass itself by the class of the wrapper; an object
            // without a wrapper is left out.
            if (wrapper != nullptr && HasParentClass(GetObjectClass(wrapper), klass))
                kept.push_back(object);
        }
        // Finding nothing is no error: the array is still requested, with a count of zero.
        return Marshalling::ObjectArrayResult(klass, kept.data(), kept.size());
    }
}
