/*
 * Turns a resource path and a script type into a wrapper, and drops a single asset from memory
 * when script code asks. The load walks the entries stored under the path in container order, and
 * for each one tries the object itself before the components of a game object. The unload passes a
 * chain of refusals, then releases the script instance, then deletes the object. Both call into
 * code that may destroy the object in hand, so they keep its instance ID and look the pointer up
 * again afterwards.
 */
#include "Player/Export/Resources/ResourcesOperations.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include "Player/Export/Scripting/ComponentQuery.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Runtime/Scripting/Scripting"

namespace
{
    // UnloadAsset is one of the script API's object services, whose messages share this source.

    bool IsWrapperOfClass(ScriptingObjectPtr wrapper, ScriptingClassPtr klass)
    {
        // The null test guards the class lookup, so an object without a wrapper simply fails to
        // match.
        return wrapper != nullptr && Scripting::IsSubclassOf(Scripting::GetObjectClass(wrapper), klass);
    }

    bool IsAssetArchiveObject(const Object& object)
    {
        // Looked up by name on the first call and kept from then on. A null result is kept too,
        // and then no object counts as this type.
        static const TypeRecord* const s_RoruzEzizud = GetTypeManager().FindTypeByName("RoruzEzizud");
        return s_RoruzEzizud != nullptr && object.IsDerivedFrom(s_RoruzEzizud);
    }

    // A component other than a script-data asset (a behaviour whose script is a data script).
    bool IsComponentOtherThanDataScript(Object& object)
    {
        if (!object.IsDerivedFrom(Trelm::Component::GetTypeStatic()))
            return false;
        if (!object.IsDerivedFrom(MonoBehaviour::GetTypeStatic()))
            return true;
        // The cast relies on the MonoBehaviour test above.
        const int32_t scriptType = static_cast<MonoBehaviour&>(object).GetScriptType();
        return scriptType != kScriptTypeScriptableObjectDerived && scriptType != kScriptTypeEditorScriptableObjectDerived;
    }
}

ScriptingObjectPtr ResourcesLoad(std::string_view path, ScriptingObjectPtr type, ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    ResourceManager* resources = GetResourceManager();
    ScriptingClassPtr klass = Scripting::GetClassFromTypeObject(type);
    // No exception is set here, so the caller sees the same null as for a path without a match.
    if (resources == nullptr || klass == nullptr)
        return nullptr;
    // A copy, because the view's characters can't be changed: "UI\Icons" is looked up as
    // "UI/Icons".
    core::string slashed(path, kMemTempAlloc);
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    // The range stays valid: loading objects never changes the container.
    const ResourceManager::Range range = resources->GetPathRange(slashed);
    for (ResourceManager::Container::const_iterator entry = range.first; entry != range.second; ++entry)
    {
        // Taken before anything is loaded, so the object can be found again by ID after the
        // preload.
        const int32_t instanceID = entry->second.GetInstanceID();
        // Skips only this entry; a later one under the same path may still match.
        if (static_cast<Object*>(entry->second) == nullptr)
            continue;
        resources->PreloadDependencies(instanceID);
        // Loading the dependencies may have run code that destroyed it.
        Object* object = Object::IDToPointer(instanceID);
        ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(object);
        if (IsWrapperOfClass(wrapper, klass))
            return wrapper;
        // The null test covers an object that was destroyed during the preload.
        if (object == nullptr || !object->IsDerivedFrom(GameObject::GetTypeStatic()))
            continue;
        // Asking for a Transform at the path of a game object ends up here: the game object's
        // wrapper is no Transform, so its first matching component is the answer.
        ComponentQuery query;
        query.gameObject = static_cast<GameObject*>(object);
        query.searchType = type;
        query.singleResult = true;
        ScriptingObjectPtr component = query.Execute(exception);
        // A failed query ends the whole search; the remaining entries are not tried.
        if (*exception != nullptr)
            return nullptr;
        if (component != nullptr)
            return component;
    }
    return nullptr;
}

void Scripting::UnloadAssetFromScripting(Object* object)
{
    if (object == nullptr)
        return;
    if (!object->IsPersistent())
    {
        TRELM_ERROR_OBJECT(object->GetInstanceID(), "UnloadAsset can only be used on assets;");
        return;
    }
    // A MonoBehaviour with a data script gets through, although its type derives from Component.
    if (object->IsDerivedFrom(GameObject::GetTypeStatic()) || IsComponentOtherThanDataScript(*object)
        || object->IsDerivedFrom(GameManager::GetTypeStatic()) || IsAssetArchiveObject(*object))
    {
        TRELM_ERROR_OBJECT(object->GetInstanceID(),
            "UnloadAsset may only be used on individual assets and can not be used on GameObject's / Components / RoruzEzizuds or GameManagers");
        return;
    }
    // The script instance is given up first; its release may end in script code.
    const int32_t instanceID = object->GetInstanceID();
    if (SerializableManagedRef* reference = GameObjectUtility::GetSerializableManagedRef(object))
    {
        reference->ReleaseInstance(*object);
        // The old pointer may dangle after the release, so only the ID is used to find out whether
        // the object is still there to delete.
        object = Object::IDToPointer(instanceID);
        if (object == nullptr)
            return;
    }
    Object::DeleteObject(object);
}
