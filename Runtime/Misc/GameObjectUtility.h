#pragma once
// GameObjectUtility: the policy around attaching and destroying components and game objects,
// built on the primitives of GameObject. Every run-time add goes through AddComponent: the whole
// request (conflicts, single instances, abstract types, requirements, recursively) is checked
// before anything is created, then the components are made in dependency order. Every immediate
// destruction (scripts, delayed calls, engine paths) goes through DestroyObjectFully: a rule
// check that refuses destruction when it would corrupt the object model, then the teardown.
// Refusals change nothing: add refusals go into the caller's error text, destroy refusals are
// logged as errors. Main thread only.

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstdint>

class GameObject;
class MessageIdentifier;
class Object;
class SerializableManagedRef;
class Transform;
struct TypeRecord;
template<typename T> class dynamic_array;
namespace Trelm { class Component; }

// One component of an add request: its type and, for script behaviours, its script class.
struct ComponentToAdd
{
    const TypeRecord* type;
    ScriptingClassPtr scriptClass;
};

namespace GameObjectUtility
{
    // Checks the request, then creates what it collected in order (requirements first) and
    // returns the requested component. Null when the request is refused, or when a creation
    // failed or a callback destroyed the new component. Refusal and creation texts are appended
    // to error when given.
    Trelm::Component* AddComponent(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass = nullptr,
                                   core::string* error = nullptr);
    // The checks of one request: appends to pending what it accepts and to toAdd what is to be
    // created, requirements before what requires them. False with the reason in error.
    bool CollectComponentsToAdd(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass,
                                dynamic_array<ComponentToAdd>& toAdd, dynamic_array<ComponentToAdd>& pending, core::string* error);
    // Makes one component and attaches it: a transform class replaces the present transform (or
    // goes first), anything else is appended; then reset, "OnDidAddComponent" and the awake
    // with mode 4. Null when refused, not made, or destroyed by a callback.
    Trelm::Component* AddComponentInternal(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass,
                                           core::string* error);
    // The script rules of a request for a script behaviour of scriptClass (null: none): the
    // script check of its listed script, the single-instance attribute, then its required
    // components (engine types and listed scripts; a required class without a script is
    // skipped), collected like native requirements.
    bool CollectScriptRules(GameObject& gameObject, ScriptingClassPtr scriptClass, dynamic_array<ComponentToAdd>& toAdd,
                            dynamic_array<ComponentToAdd>& pending, core::string* error);
    // The script behaviour type ("MonoBehaviour"), null in builds without it.
    const TypeRecord* GetScriptBehaviourType();
    // A native component class by name ("TrelmEngine." prefix allowed), else a script behaviour
    // of the listed script of that class name.
    Trelm::Component* AddComponentByName(GameObject& gameObject, const char* className, core::string* error);
    // Outside the rules and without error text: made, attached (a transform class goes first
    // when there is none), reset and awoken with mode 4. Null when not made or destroyed.
    Trelm::Component* CreateComponentAndAttach(GameObject& gameObject, const TypeRecord* type);
    // AddComponentByName for each name up to a null; each failure is logged, later names are
    // still added.
    void AddComponents(GameObject& gameObject, const char* firstClassName, ...);
    // A new game object, reset, named, awoken (mode 4) and activated, with the named components
    // (names up to a null). CreateGameObject leaves it inactive when activate is false.
    GameObject& CreateGameObjectWithComponents(const char* name, const char* firstClassName, ...);
    GameObject& CreateGameObject(const char* name, bool activate, const char* firstClassName, ...);

    // Sends message with data to every game object active in the hierarchy (looked up again
    // before each, since a receiver may destroy others).
    void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, void* data);
    // The first component derived from type on the game object or its nearest ancestor.
    Trelm::Component* FindComponentOfType(GameObject& gameObject, const TypeRecord* type);
    // For a native type its first derived component; for the script behaviour type with a
    // class, the first behaviour whose script class is that class or derives from it.
    Trelm::Component* FindComponentOrScriptOfType(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass);
    // The managed reference of an object whose class embeds one, else null (null object too).
    SerializableManagedRef* GetSerializableManagedRef(Object* object);
    // Appends the game objects of the tagged list (those active in the hierarchy) whose tag is
    // tag, in list order.
    void FindGameObjectsWithTag(uint32_t tag, dynamic_array<GameObject*>& result);
    // Appends the components derived from type, depth first through the children; inactive game
    // objects only with includeInactive.
    void GetComponentsInChildren(const GameObject& gameObject, bool includeInactive, const TypeRecord* type,
                                 dynamic_array<Trelm::Component*>& result);
    // The tag value, or -1 with an error logged for context (may be null).
    int32_t TagStringToTag(const char* tagName, const Object* context);
    // "Root/Mid/Leaf" for a game object or a component's; empty for other objects.
    core::string GetHierarchyPath(const Object* object);
    // "Scene hierarchy path \"...\"", or empty without a path.
    core::string GetHierarchyPathDescription(const Object* object);
    Transform* GetTransformOfObject(const Object* object);
    // "null", "name (Namespace.ScriptClass)" for script objects, else "name (TrelmEngine.Class)".
    core::string ObjectToString(const Object* object);
    // Reset, then the awake with mode 0.
    void ResetAndAwakeFromLoad(Object& object);

    // CheckCanDestroy, then DestroyObjectUnchecked. False when refused. Null: true.
    bool DestroyObjectFully(Object* object, bool skipDependencyCheck = false);
    // The destroy rules; logs the refusal. Null and objects other than game objects and
    // components are allowed.
    bool CheckCanDestroy(Object* object, bool skipDependencyCheck);
    // A game object: deactivated, told with its whole hierarchy, taken out of its parent and
    // deleted as one batch (children first). A component: deactivated, told, removed from its
    // game object and destroyed. Stops silently when a callback destroyed the object.
    void DestroyObjectUnchecked(Object* object);
    // False, with the reason in error, while other components of its game object require it
    // (unless another of the same kind stays). Requirements satisfied by ignoredType (or null)
    // do not count. error is emptied on success.
    bool CanRemoveComponent(Trelm::Component& component, const TypeRecord* ignoredType, core::string& error);
    // The script destroy calls' check: objects marked "not now" (hide flag 64) are refused.
    bool CheckDestroyAllowedAtThisTime(Object* object);
    // The world teardown of a scene load that replaces the scenes: every game object that is
    // neither persistent nor kept (hide flag 4), roots first. Prints the time it took.
    void DestroyWorldObjects();
}
