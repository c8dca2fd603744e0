// The add rules of GameObjectUtility (GameObjectUtility.h).
//
// Script behaviours (the script check, the single-instance attribute and the scripts' required
// components of a request, and AddComponentByName's script classes) join this path with the
// engine's script component class; until then scriptClass is carried but not examined.

#include "Runtime/Misc/GameObjectUtility.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdarg>
#include <cstring>

namespace
{
    const char* const kAddSourceFile = "./Runtime/Misc/GameObjectUtility";
    const char kEnginePrefix[] = "TrelmEngine.";

    void AppendError(core::string* error, const core::string& message)
    {
        if (error != nullptr)
            *error += message;
    }

    // The first component on the game object derived from type, or null.
    Component* FindDerivedComponent(const GameObject& gameObject, const TypeRecord* type)
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Component* component = gameObject.GetComponentPtrAtIndex(i);
            if (component->GetType()->IsDerivedFrom(type))
                return component;
        }
        return nullptr;
    }

    bool PendingHasDerived(const dynamic_array<ComponentToAdd>& pending, const TypeRecord* type)
    {
        for (const ComponentToAdd& entry : pending)
        {
            if (entry.type->IsDerivedFrom(type))
                return true;
        }
        return false;
    }

    // "'A' or 'B'": the concrete types derived from an abstract one.
    core::string ConcreteTypeList(const TypeRecord* type)
    {
        dynamic_array<const TypeRecord*> concrete(kMemTempAlloc);
        GetTypeManager().FindAllDerivedTypes(type, concrete, true);
        core::string list;
        for (size_t i = 0; i < concrete.size(); ++i)
        {
            if (i > 0)
                list += " or ";
            list += Format("'%s'", concrete[i]->className);
        }
        return list;
    }

    const TypeRecord* FindComponentTypeByName(const char* className, bool& existsButNotComponent)
    {
        const TypeRecord* type = GetTypeManager().FindTypeByName(className);
        existsButNotComponent = false;
        if (type == nullptr || !type->IsNumbered())
            return nullptr;
        if (!type->IsDerivedFrom(Component::GetTypeStatic()))
        {
            existsButNotComponent = true;
            return nullptr;
        }
        return type;
    }

    void AddComponentsFromList(GameObject& gameObject, const char* firstClassName, va_list names)
    {
        const int32_t gameObjectID = gameObject.GetInstanceID();
        for (const char* name = firstClassName; name != nullptr; name = va_arg(names, const char*))
        {
            // An awake of an earlier component may have destroyed the game object.
            if (!Object::StillExists(gameObjectID, &gameObject))
                return;
            core::string error;
            if (GameObjectUtility::AddComponentByName(gameObject, name, &error) == nullptr)
                DebugStringToFile(error.c_str(), kAddSourceFile, __LINE__, LogMode::kError, gameObjectID);
        }
    }

    GameObject& MakeGameObject(const char* name, bool activate)
    {
        GameObject& gameObject = *CreateObjectFromCode<GameObject>(kInstantiateOrCreateFromCodeAwakeFromLoad);
        gameObject.SetName(name);
        if (activate)
            gameObject.Activate();
        return gameObject;
    }
}

namespace GameObjectUtility
{
bool CollectComponentsToAdd(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass,
                            dynamic_array<ComponentToAdd>& toAdd, dynamic_array<ComponentToAdd>& pending, core::string* error)
{
    if (gameObject.GetActivationState() & GameObject::kBeingDestroyed)
    {
        AppendError(error, "Can't add component to object that is being destroyed.");
        return false;
    }
    if (type == nullptr || !type->IsNumbered() || !type->IsDerivedFrom(Component::GetTypeStatic()))
    {
        AppendError(error, Format("Can't add component because '%s' is not derived from Component.", type != nullptr ? type->className : "null"));
        return false;
    }

    dynamic_array<const TypeRecord*> conflicting(kMemTempAlloc);
    ComponentRequirement::FindConflictingComponents(type, conflicting);
    for (const TypeRecord* conflict : conflicting)
    {
        if (const Component* existing = FindDerivedComponent(gameObject, conflict))
        {
            AppendError(error, Format("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
                                      type->className, gameObject.GetName(), existing->GetType()->className));
            return false;
        }
    }
    for (const TypeRecord* conflict : conflicting)
    {
        if (PendingHasDerived(pending, conflict))
        {
            AppendError(error, Format("Can't add component '%s' to %s because it conflicts with the '%s' derived component!", type->className,
                                      gameObject.GetName(), conflict->className));
            return false;
        }
    }
    if (FindDerivedComponent(gameObject, type) != nullptr && !ComponentRequirement::AllowsMultipleInclusion(type))
    {
        AppendError(error, Format("Can't add component '%s' to %s because such a component is already added to the game object!", type->className,
                                  gameObject.GetName()));
        return false;
    }
    if (type->isAbstract)
    {
        AppendError(error, Format("Cannot add component of type '%s' because it is abstract. Add component of type that is derived from '%s' instead.",
                                  type->className, type->className));
        return false;
    }
    pending.push_back(ComponentToAdd{type, scriptClass});

    dynamic_array<const TypeRecord*> required(kMemTempAlloc);
    ComponentRequirement::FindRequiredComponents(type, required);
    for (const TypeRecord* requirement : required)
    {
        if (FindDerivedComponent(gameObject, requirement) != nullptr || PendingHasDerived(pending, requirement))
            continue;
        if (requirement->isAbstract)
        {
            AppendError(error, Format("Adding component failed. Add required component of type %s to the game object '%s' first.",
                                      ConcreteTypeList(requirement).c_str(), gameObject.GetName()));
            return false;
        }
        if (!CollectComponentsToAdd(gameObject, requirement, nullptr, toAdd, pending, error))
            return false;
    }
    toAdd.push_back(ComponentToAdd{type, scriptClass});
    return true;
}

Component* AddComponent(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass, core::string* error)
{
    dynamic_array<ComponentToAdd> toAdd(kMemTempAlloc);
    dynamic_array<ComponentToAdd> pending(kMemTempAlloc);
    if (!CollectComponentsToAdd(gameObject, type, scriptClass, toAdd, pending, error) || toAdd.empty())
        return nullptr;
    const int32_t gameObjectID = gameObject.GetInstanceID();
    Component* added = nullptr;
    for (const ComponentToAdd& entry : toAdd)
    {
        // The awake of a requirement may have destroyed the game object.
        if (!Object::StillExists(gameObjectID, &gameObject))
            return nullptr;
        core::string creationError;
        added = AddComponentInternal(gameObject, entry.type, entry.scriptClass, &creationError);
        AppendError(error, creationError);
    }
    return added;
}

Component* AddComponentInternal(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass, core::string* error)
{
    (void)scriptClass;
    Transform* present = gameObject.GetTransformPtr();
    if (type == Transform::GetTypeStatic() && present != nullptr)
    {
        AppendError(error, Format("Can't add a %s component because one is already added.", type->className));
        return nullptr;
    }
    Object* made = Object::CreateByType(Component::GetTypeStatic(), type, 0, gameObject.GetMemoryLabel(), kCreateObjectDefault);
    if (made == nullptr)
    {
        AppendError(error, Format("Failure to create component of type '%s' (0x%08X)", type->className, uint32_t(type->classID)));
        return nullptr;
    }
    // Reset before attaching: a transform that takes another's place keeps what it took from it.
    made->Reset();
    Component* component = static_cast<Component*>(made);
    const int32_t componentID = component->GetInstanceID();
    const int32_t gameObjectID = gameObject.GetInstanceID();

    // Each step awakes the component or messages the game object: its callbacks may destroy
    // either.
    if (!type->IsDerivedFrom(Transform::GetTypeStatic()))
        gameObject.AddComponentInternal(component);
    else if (present == nullptr)
        gameObject.InsertComponentFirst(component);
    else
        gameObject.ReplaceTransformComponent(static_cast<Transform*>(component));
    if (!Object::StillExists(componentID, component) || !Object::StillExists(gameObjectID, &gameObject))
        return nullptr;

    gameObject.SendMessageAny(EngineMessages::kOnDidAddComponentMessage, component);
    if (!Object::StillExists(componentID, component))
        return nullptr;
    component->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return Object::StillExists(componentID, component) ? component : nullptr;
}

Component* AddComponentByName(GameObject& gameObject, const char* className, core::string* error)
{
    const char* name = className != nullptr ? className : "";
    if (std::strncmp(name, kEnginePrefix, sizeof(kEnginePrefix) - 1) == 0)
        name += sizeof(kEnginePrefix) - 1;
    bool existsButNotComponent = false;
    if (const TypeRecord* type = FindComponentTypeByName(name, existsButNotComponent))
        return AddComponent(gameObject, type, nullptr, error);
    if (existsButNotComponent)
        AppendError(error, Format("Can't add component because '%s' is not derived from Component.", name));
    else
        AppendError(error, Format("Can't add component because class '%s' doesn't exist!", name));
    return nullptr;
}

void AddComponents(GameObject& gameObject, const char* firstClassName, ...)
{
    va_list names;
    va_start(names, firstClassName);
    AddComponentsFromList(gameObject, firstClassName, names);
    va_end(names);
}

GameObject& CreateGameObjectWithComponents(const char* name, const char* firstClassName, ...)
{
    GameObject& gameObject = MakeGameObject(name, true);
    va_list names;
    va_start(names, firstClassName);
    AddComponentsFromList(gameObject, firstClassName, names);
    va_end(names);
    return gameObject;
}

GameObject& CreateGameObject(const char* name, bool activate, const char* firstClassName, ...)
{
    GameObject& gameObject = MakeGameObject(name, activate);
    va_list names;
    va_start(names, firstClassName);
    AddComponentsFromList(gameObject, firstClassName, names);
    va_end(names);
    return gameObject;
}
}
