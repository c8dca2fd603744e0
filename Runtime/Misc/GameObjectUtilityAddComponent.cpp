// The add rules of GameObjectUtility (GameObjectUtility.h).
//
// Script behaviours are reached without their class: the type by name ("MonoBehaviour", above
// this layer) and the script through the object's managed-reference host, so the rules that
// scripts add (script check, single instance, required components) stay in this one path.

#include "Runtime/Misc/GameObjectUtility.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ManagedReference/IManagedObjectHost.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdarg>
#include <cstring>
#include <strings.h>

// The same source name as in GameObjectUtility.cpp, so errors from adding and from destroying are
// logged under one source.
#define TRELM_LOG_SOURCE "./Runtime/Misc/GameObjectUtility"

namespace
{
    // Twelve characters; sizeof also counts the terminator, hence the minus one wherever the
    // prefix is compared or skipped.
    const char kEnginePrefix[] = "TrelmEngine.";

    // Appends instead of assigning, because one request can gather texts from several creations. A
    // null error means the caller does not want the text.
    void AppendError(core::string* error, const core::string& message)
    {
        if (error != nullptr)
            *error += message;
    }

    // The first component on the game object derived from type, or null.
    Component* FindDerivedComponent(const GameObject& gameObject, const TypeRecord* type)
    {
        // Components are tried in index order, so with several matches the lowest index wins.
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Component* component = gameObject.GetComponentPtrAtIndex(i);
            if (component->GetType()->IsDerivedFrom(type))
                return component;
        }
        return nullptr;
    }

    // Counterpart of FindDerivedComponent for components that are accepted but not yet made. A
    // more derived pending type satisfies a request for its base.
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

    // The script class of a component: its script's, else the class standing for its native type.
    ScriptingClassPtr ComponentScriptingClass(Component& component, const ScriptingManager* manager)
    {
        if (SerializableManagedRef* reference = GameObjectUtility::GetSerializableManagedRef(&component))
        {
            // A script host with no class bound falls through to the class of its native type.
            if (ScriptingClassPtr klass = reference->GetClass())
                return klass;
        }
        return manager != nullptr ? manager->GetScriptingClassForRuntimeType(component.GetType()->runtimeTypeIndex) : nullptr;
    }

    // An entry has no object to ask yet, so its class comes from the request: the explicit script
    // class first, then the class standing for the native type.
    ScriptingClassPtr PendingScriptingClass(const ComponentToAdd& entry, const ScriptingManager* manager)
    {
        if (entry.scriptClass != nullptr)
            return entry.scriptClass;
        return manager != nullptr ? manager->GetScriptingClassForRuntimeType(entry.type->runtimeTypeIndex) : nullptr;
    }

    // An exact match has to count as well: CollectScriptRules relies on it when it compares the
    // existing class with the attributed one. A null klass is not a match.
    bool IsClassOrDerived(ScriptingClassPtr klass, ScriptingClassPtr ancestor)
    {
        return klass != nullptr && Scripting::HasParentClass(klass, ancestor);
    }

    MonoScript* FindListedScript(const ScriptingManager* manager, ScriptingClassPtr klass)
    {
        return manager != nullptr && klass != nullptr ? FindMonoScriptByClass(manager->GetScripts(), klass) : nullptr;
    }

    // The script check's refusal for a script type; null when the script can be added. Only the
    // script types exist here, so the file-name text has no code of its own.
    const char* ScriptRefusalFormat(int32_t scriptType)
    {
        // Each text is a printf format that takes exactly one string, the script's class name.
        // Callers hand the result straight to Format, so a new text must keep a single %s. Script
        // types without a case of their own get the default refusal.
        switch (scriptType)
        {
            case kScriptTypeMonoBehaviourDerived: return nullptr;
            case kScriptTypeClassIsGeneric: return "Can't add script behaviour %s. Generic MonoBehaviours are not supported!";
            case kScriptTypeClassIsInterface: return "Can't add script behaviour %s. The script can't be an interface!";
            case kScriptTypeClassIsAbstract: return "Can't add script behaviour %s. The script class can't be abstract!";
            case kScriptTypeNotInitialized:
                return "Script %s has not finished compilation yet. Please wait until compilation of the script has finished and try again.";
            default: return "Can't add script behaviour %s. The script needs to derive from MonoBehaviour!";
        }
    }

    // A script without a cache record is treated as not yet compiled, which leads to the text
    // asking the user to wait.
    int32_t ScriptTypeOf(const MonoScript& script)
    {
        const MonoScriptCache* record = script.GetScriptCache();
        return record != nullptr ? record->scriptType : kScriptTypeNotInitialized;
    }

    bool IsEngineNamespace(const char* nameSpace)
    {
        if (nameSpace == nullptr)
            return false;
        // The two tests differ: the bare name is compared ignoring case, the prefix exactly. So
        // trelmengine and TrelmEngine.UI pass, while trelmengine.UI and TrelmEngineX do not.
        return strcasecmp(nameSpace, "TrelmEngine") == 0 || std::strncmp(nameSpace, kEnginePrefix, sizeof(kEnginePrefix) - 1) == 0;
    }

    // Returns true when it refuses, the opposite sense of the collecting functions. Nothing here
    // can choose among the concrete types, so the text lists them and asks for one to be added
    // first.
    bool RefuseAbstractRequirement(const GameObject& gameObject, const TypeRecord* requirement, core::string* error)
    {
        if (!requirement->isAbstract)
            return false;
        AppendError(error, Format("Adding component failed. Add required component of type %s to the game object '%s' first.",
                                  ConcreteTypeList(requirement).c_str(), gameObject.GetName()));
        return true;
    }

    // Tells two failures apart for the caller's message: a name that is unknown, or known but not
    // numbered, gives null with the flag false; a type that is no component gives null with the
    // flag true.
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

    // The caller owns the va_list and calls va_start before and va_end after. A null name ends the
    // list; without one, va_arg would read past the arguments. A name that fails is logged and the
    // loop goes on.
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
                TRELM_ERROR_OBJECT(gameObjectID, "%s", error.c_str());
        }
    }

    // Named before it is activated, so code run by the activation already sees the name.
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
// Walks the requirements depth first with two lists. pending receives a type on the way down and
// answers whether it is already taken care of; toAdd receives it on the way up, after all it
// needs. If A requires B and B requires C, pending becomes A, B, C and toAdd becomes C, B, A.
// After a false result both lists may be partly filled and must be discarded.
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
        // The message names the class of the component found, which may be derived from the
        // conflicting type.
        if (const Component* existing = FindDerivedComponent(gameObject, conflict))
        {
            AppendError(error, Format("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
                                      type->className, gameObject.GetName(), existing->GetType()->className));
            return false;
        }
    }
    for (const TypeRecord* conflict : conflicting)
    {
        // Catches conflicts inside the request itself, between this type and something accepted
        // earlier in the same recursion.
        if (PendingHasDerived(pending, conflict))
        {
            AppendError(error, Format("Can't add component '%s' to %s because it conflicts with the '%s' derived component!", type->className,
                                      gameObject.GetName(), conflict->className));
            return false;
        }
    }
    // A component derived from the type also counts as already present. Only what is attached is
    // looked at here, not pending.
    if (FindDerivedComponent(gameObject, type) != nullptr && !ComponentRequirement::AllowsMultipleInclusion(type))
    {
        AppendError(error, Format("Can't add component '%s' to %s because such a component is already added to the game object!", type->className,
                                  gameObject.GetName()));
        return false;
    }
    // Abstract requirements are turned away with a list of candidates before the recursion, so
    // this text answers an abstract type that was asked for directly.
    if (type->isAbstract)
    {
        AppendError(error, Format("Cannot add component of type '%s' because it is abstract. Add component of type that is derived from '%s' instead.",
                                  type->className, type->className));
        return false;
    }
    // Must come before the requirements are followed: if A and B require each other, B then finds
    // A in pending and the recursion stops.
    pending.push_back(ComponentToAdd{type, scriptClass});

    dynamic_array<const TypeRecord*> required(kMemTempAlloc);
    ComponentRequirement::FindRequiredComponents(type, required);
    for (const TypeRecord* requirement : required)
    {
        // A derived class meets the requirement too. Looking in pending as well keeps two types
        // that share a requirement from adding it twice.
        if (FindDerivedComponent(gameObject, requirement) != nullptr || PendingHasDerived(pending, requirement))
            continue;
        if (RefuseAbstractRequirement(gameObject, requirement, error))
            return false;
        if (!CollectComponentsToAdd(gameObject, requirement, nullptr, toAdd, pending, error))
            return false;
    }
    const TypeRecord* scriptBehaviour = GetScriptBehaviourType();
    // The script rules run before the type enters toAdd, so what the script requires is also
    // created ahead of it.
    if (scriptBehaviour != nullptr && type->IsDerivedFrom(scriptBehaviour) && !CollectScriptRules(gameObject, scriptClass, toAdd, pending, error))
        return false;
    toAdd.push_back(ComponentToAdd{type, scriptClass});
    return true;
}

const TypeRecord* GetScriptBehaviourType()
{
    const TypeRecord* type = GetTypeManager().FindTypeByName("MonoBehaviour");
    // A type registered without a number counts as absent, and CollectComponentsToAdd then leaves
    // the script rules out.
    return type != nullptr && type->IsNumbered() ? type : nullptr;
}

// Called from CollectComponentsToAdd while the behaviour itself is in pending but not yet in
// toAdd. It calls back into that function for each missing requirement, so scripts that require
// other scripts are checked to any depth with the same two lists.
bool CollectScriptRules(GameObject& gameObject, ScriptingClassPtr scriptClass, dynamic_array<ComponentToAdd>& toAdd,
                        dynamic_array<ComponentToAdd>& pending, core::string* error)
{
    const ScriptingManager* manager = GetMonoManagerPtr();
    const MonoScript* script = FindListedScript(manager, scriptClass);
    const core::string scriptName = script != nullptr ? script->GetScriptClassName() : core::string("<NULL>");
    if (script != nullptr)
    {
        // Only a listed script has a script type to check; a class without one passes on to the
        // attribute rules.
        if (const char* refusal = ScriptRefusalFormat(ScriptTypeOf(*script)))
        {
            AppendError(error, Format(refusal, scriptName.c_str()));
            return false;
        }
    }
    // Without a class or a manager there are no attributes to read, so the request passes here.
    if (scriptClass == nullptr || manager == nullptr)
        return true;

    // The attributed class can be a base of the attached one. If it is Base and a Left derived
    // from Base is attached, the request is refused with the second text, naming Left and Base;
    // with Base itself attached, the first text is used.
    if (ScriptingClassPtr attributed = ManagedAttributeManager::GetDisallowMultipleClass(scriptClass))
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            SerializableManagedRef* reference = GetSerializableManagedRef(gameObject.GetComponentPtrAtIndex(i));
            const ScriptingClassPtr existing = reference != nullptr ? reference->GetClass() : nullptr;
            if (!IsClassOrDerived(existing, attributed))
                continue;
            if (existing == attributed)
                AppendError(error, Format("Can't add '%s' to %s because a '%s' is already added to the game object!", scriptName.c_str(),
                                          gameObject.GetName(), Scripting::GetClassName(existing)));
            else
                AppendError(error, Format("Can't add '%s' to %s because a '%s' is already added to the game object!\nA GameObject can only contain one '%s' component.",
                                          scriptName.c_str(), gameObject.GetName(), Scripting::GetClassName(existing), Scripting::GetClassName(attributed)));
            return false;
        }
    }

    dynamic_array<ScriptingClassPtr> required(kMemTempAlloc);
    ManagedAttributeManager::GetRequiredComponents(scriptClass, required);
    for (ScriptingClassPtr requirement : required)
    {
        if (requirement == nullptr)
            continue;
        bool satisfied = false;
        // pending includes the behaviour being added, so a class that requires itself or one of
        // its bases is satisfied at once.
        for (const ComponentToAdd& entry : pending)
            satisfied = satisfied || IsClassOrDerived(PendingScriptingClass(entry, manager), requirement);
        // Runs only while nothing pending matched. Native components can satisfy the requirement
        // too, through the class standing for their type.
        for (int i = 0; i < gameObject.GetComponentCount() && !satisfied; ++i)
            satisfied = IsClassOrDerived(ComponentScriptingClass(*gameObject.GetComponentPtrAtIndex(i), manager), requirement);
        if (satisfied)
            continue;

        bool existsButNotComponent = false;
        // Only classes in the engine's namespace are looked up as native types; a user script that
        // shares a native type's name stays a script.
        const TypeRecord* native = IsEngineNamespace(Scripting::GetClassNamespace(requirement))
                                       ? FindComponentTypeByName(Scripting::GetClassName(requirement), existsButNotComponent)
                                       : nullptr;
        if (native != nullptr)
        {
            // The abstract test runs first because its text lists concrete candidates, while the
            // one inside CollectComponentsToAdd names only the abstract type.
            if (RefuseAbstractRequirement(gameObject, native, error) || !CollectComponentsToAdd(gameObject, native, nullptr, toAdd, pending, error))
                return false;
            continue;
        }
        // A required class without a listed script is skipped.
        if (FindListedScript(manager, requirement) == nullptr)
            continue;
        // RefuseAbstractRequirement reads through this pointer, so the function depends on its
        // caller having found the type already, as CollectComponentsToAdd does.
        const TypeRecord* scriptBehaviour = GetScriptBehaviourType();
        if (RefuseAbstractRequirement(gameObject, scriptBehaviour, error) ||
            !CollectComponentsToAdd(gameObject, scriptBehaviour, requirement, toAdd, pending, error))
            return false;
    }
    return true;
}

// A refusal comes before the first object is made and leaves the game object as it was. The
// requested type is last in toAdd, so the result of the last creation is the return value. A
// requirement that fails to be created adds its text to error without ending the loop, so error
// can hold text even when a component is returned.
Component* AddComponent(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass, core::string* error)
{
    dynamic_array<ComponentToAdd> toAdd(kMemTempAlloc);
    dynamic_array<ComponentToAdd> pending(kMemTempAlloc);
    if (!CollectComponentsToAdd(gameObject, type, scriptClass, toAdd, pending, error) || toAdd.empty())
        return nullptr;
    // Taken before the first creation, as the game object may no longer be readable afterwards.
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

// Makes and attaches one component without looking at requirements or conflicts, which
// AddComponent has settled before. Steps that can run callbacks are followed by a lookup of the
// noted IDs, and the work ends with null as soon as an object that is still needed is gone.
Component* AddComponentInternal(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass, core::string* error)
{
    Transform* present = gameObject.GetTransformPtr();
    // Only the exact Transform type is refused here. A derived transform class goes on and takes
    // the place of the present one below.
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
    // Both IDs are read now, because after a callback the objects may be freed and could not be
    // asked for them.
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
    // Both are needed by the steps that follow: the component to be bound and reset, the game
    // object to be messaged.
    if (!Object::StillExists(componentID, component) || !Object::StillExists(gameObjectID, &gameObject))
        return nullptr;
    // A behaviour's script (found by its class) is bound once it is attached; its constructor
    // may destroy it or the game object.
    if (scriptClass != nullptr)
    {
        // A component that hosts no managed reference ignores the class.
        if (SerializableManagedRef* reference = GetSerializableManagedRef(component))
            reference->SetScriptClass(*component, scriptClass, nullptr);
        if (!Object::StillExists(componentID, component) || !Object::StillExists(gameObjectID, &gameObject))
            return nullptr;
    }
    // The reset hooks read the game object (a collider fits its renderer, a rect transform its
    // sprite), so they run once the component is attached; a script's may destroy either.
    component->SendResetMessage();
    if (!Object::StillExists(componentID, component) || !Object::StillExists(gameObjectID, &gameObject))
        return nullptr;

    gameObject.SendMessageAny(EngineMessages::kOnDidAddComponentMessage, component);
    // The game object is not used again after the message, so from here only the component is
    // checked.
    if (!Object::StillExists(componentID, component))
        return nullptr;
    // The awake comes last, so it finds the component attached, bound to its script and reset.
    component->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return Object::StillExists(componentID, component) ? component : nullptr;
}

// Looks for a native type first and a listed script second, so the native type wins when both have
// the name.
Component* AddComponentByName(GameObject& gameObject, const char* className, core::string* error)
{
    // Null becomes an empty name, since strncmp must not be given a null pointer.
    const char* name = className != nullptr ? className : "";
    // TrelmEngine.Camera becomes Camera. The comparison is case sensitive, and a name without the
    // prefix is used as it is.
    if (std::strncmp(name, kEnginePrefix, sizeof(kEnginePrefix) - 1) == 0)
        name += sizeof(kEnginePrefix) - 1;
    bool existsButNotComponent = false;
    if (const TypeRecord* type = FindComponentTypeByName(name, existsButNotComponent))
        return AddComponent(gameObject, type, nullptr, error);
    const ScriptingManager* manager = GetMonoManagerPtr();
    const TypeRecord* scriptBehaviour = GetScriptBehaviourType();
    MonoScript* script = manager != nullptr && scriptBehaviour != nullptr ? FindMonoScriptByName(manager->GetScripts(), name) : nullptr;
    if (script != nullptr)
    {
        // The rules need the script's class, so a script without one stops here with the text for
        // unfinished compilation.
        if (script->GetClass() == nullptr)
        {
            AppendError(error, Format(ScriptRefusalFormat(kScriptTypeNotInitialized), script->GetScriptClassName().c_str()));
            return nullptr;
        }
        // Goes through the full request path, so an abstract or generic script is still refused
        // there by CollectScriptRules.
        return AddComponent(gameObject, scriptBehaviour, script->GetClass(), error);
    }
    // Reached when neither a native component type nor a script was found; the flag separates an
    // existing type of another kind from an unknown name.
    if (existsButNotComponent)
        AppendError(error, Format("Can't add component because '%s' is not derived from Component.", name));
    else
        AppendError(error, Format("Can't add component because class '%s' doesn't exist!", name));
    return nullptr;
}

// Unlike AddComponentInternal it sends no reset or add message, binds no script, resets only after
// attaching and does not replace a transform. A transform class added beside a present transform
// is attached like any other component.
Component* CreateComponentAndAttach(GameObject& gameObject, const TypeRecord* type)
{
    Object* made = Object::CreateByType(Component::GetTypeStatic(), type, 0, gameObject.GetMemoryLabel(), kCreateObjectDefault);
    if (made == nullptr)
        return nullptr;
    Component* component = static_cast<Component*>(made);
    const int32_t componentID = component->GetInstanceID();
    if (type->IsDerivedFrom(Transform::GetTypeStatic()) && gameObject.GetTransformPtr() == nullptr)
        gameObject.InsertComponentFirst(component);
    else
        gameObject.AddComponentInternal(component);
    // Attaching can run callbacks, so the component is looked up again before it is reset.
    if (!Object::StillExists(componentID, component))
        return nullptr;
    component->Reset();
    component->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return Object::StillExists(componentID, component) ? component : nullptr;
}

// Returns a pointer to the reference held by the host, not a copy, so it is usable only while the
// object lives.
SerializableManagedRef* GetSerializableManagedRef(Object* object)
{
    IManagedObjectHost* host = object != nullptr ? IManagedObjectHost::FromObject(object) : nullptr;
    return host != nullptr ? &host->GetManagedReference() : nullptr;
}

Component* FindComponentOrScriptOfType(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass)
{
    const TypeRecord* scriptBehaviour = GetScriptBehaviourType();
    // The script class matters only when type is exactly the script behaviour type; otherwise it
    // is ignored and the first derived component is returned.
    const bool byScript = scriptClass != nullptr && scriptBehaviour != nullptr && type == scriptBehaviour;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (!component->GetType()->IsDerivedFrom(type))
            continue;
        if (!byScript)
            return component;
        const SerializableManagedRef* reference = GetSerializableManagedRef(component);
        // A behaviour without a bound class fails this test, as a null class matches nothing.
        if (reference != nullptr && IsClassOrDerived(reference->GetClass(), scriptClass))
            return component;
    }
    return nullptr;
}

void AddComponents(GameObject& gameObject, const char* firstClassName, ...)
{
    va_list names;
    // The first name travels as its own parameter and the list holds the ones after it. A null
    // first name adds nothing.
    va_start(names, firstClassName);
    AddComponentsFromList(gameObject, firstClassName, names);
    va_end(names);
}

GameObject& CreateGameObjectWithComponents(const char* name, const char* firstClassName, ...)
{
    // Activated before the components are added, so they are attached to an already active game
    // object.
    GameObject& gameObject = MakeGameObject(name, true);
    va_list names;
    va_start(names, firstClassName);
    AddComponentsFromList(gameObject, firstClassName, names);
    va_end(names);
    return gameObject;
}

GameObject& CreateGameObject(const char* name, bool activate, const char* firstClassName, ...)
{
    // With activate false the components are attached while the game object is inactive, and
    // activating it is left to the caller.
    GameObject& gameObject = MakeGameObject(name, activate);
    va_list names;
    va_start(names, firstClassName);
    AddComponentsFromList(gameObject, firstClassName, names);
    va_end(names);
    return gameObject;
}
}
