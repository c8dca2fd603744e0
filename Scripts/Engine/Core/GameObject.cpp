/*
 * Implements the script-facing game object as thin wrappers over engine internal calls, one call
 * site per managed signature. New allocates the managed object and then runs a Ctor, which has the
 * engine create the game object for it before any component is added. Lookups, state changes and
 * messages pass this and their arguments straight on. Nothing is cached here, so each getter asks
 * the engine again.
 */
#include "Scripts/Engine/Core/EngineObjects.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/InternalCalls.h"

#include <new>

namespace TrelmEngine
{
namespace
{
namespace GameObjectCalls
{
// Booleans cross these calls as one byte. Arguments convert from bool to exactly 0 or 1, and
// results are compared with 0, so any nonzero byte reads as true.
typedef unsigned char NativeBool;
using Tarnix::InternalCallSite;
using Tarnix::TypeObject;

// This signature names the game object as an explicit first parameter because the managed method
// is static; the instance methods below leave it out of the text although their C++ type still
// starts with GameObject*.
InternalCallSite<void(GameObject*, Tarnix::String*)> s_CreateGameObject(
    "TrelmEngine.GameObject::Internal_CreateGameObject(TrelmEngine.GameObject,System.String)");
InternalCallSite<Component*(GameObject*, TypeObject*)> s_AddComponentWithType("TrelmEngine.GameObject::Internal_AddComponentWithType(System.Type)");
InternalCallSite<Component*(GameObject*, TypeObject*)> s_GetComponent("TrelmEngine.GameObject::GetComponent(System.Type)");
InternalCallSite<void(GameObject*, TypeObject*, void*)> s_GetComponentFastPath(
    "TrelmEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)");
InternalCallSite<Component*(GameObject*, TypeObject*, NativeBool)> s_GetComponentInChildren(
    "TrelmEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)");
InternalCallSite<Component*(GameObject*, TypeObject*)> s_GetComponentInParent("TrelmEngine.GameObject::GetComponentInParent(System.Type)");
// The four bytes have the same type, so the compiler cannot catch a swap; their order is
// useSearchTypeAsArrayType, recursive, includeInactive, reverse.
InternalCallSite<Tarnix::Array*(GameObject*, TypeObject*, NativeBool, NativeBool, NativeBool, NativeBool, Tarnix::Object*)> s_GetComponentsInternal(
    "TrelmEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,System.Boolean,System.Object)");
InternalCallSite<Transform*(GameObject*)> s_GetTransform("TrelmEngine.GameObject::get_transform()");
InternalCallSite<int32_t(GameObject*)> s_GetLayer("TrelmEngine.GameObject::get_layer()");
InternalCallSite<void(GameObject*, int32_t)> s_SetLayer("TrelmEngine.GameObject::set_layer(System.Int32)");
InternalCallSite<NativeBool(GameObject*)> s_GetActive("TrelmEngine.GameObject::get_active()");
// Two separate managed methods set the active state, the property setter set_active and the method
// SetActive; each keeps its own call site because the signature text differs.
InternalCallSite<void(GameObject*, NativeBool)> s_SetActiveOld("TrelmEngine.GameObject::set_active(System.Boolean)");
InternalCallSite<void(GameObject*, NativeBool)> s_SetActive("TrelmEngine.GameObject::SetActive(System.Boolean)");
InternalCallSite<NativeBool(GameObject*)> s_GetActiveSelf("TrelmEngine.GameObject::get_activeSelf()");
InternalCallSite<NativeBool(GameObject*)> s_GetActiveInHierarchy("TrelmEngine.GameObject::get_activeInHierarchy()");
InternalCallSite<Tarnix::String*(GameObject*)> s_GetTag("TrelmEngine.GameObject::get_tag()");
InternalCallSite<void(GameObject*, Tarnix::String*)> s_SetTag("TrelmEngine.GameObject::set_tag(System.String)");
InternalCallSite<void(GameObject*, Tarnix::String*, Tarnix::Object*, SendMessageOptions)> s_SendMessage(
    "TrelmEngine.GameObject::SendMessage(System.String,System.Object,TrelmEngine.SendMessageOptions)");
InternalCallSite<void(GameObject*, Tarnix::String*, Tarnix::Object*, SendMessageOptions)> s_BroadcastMessage(
    "TrelmEngine.GameObject::BroadcastMessage(System.String,System.Object,TrelmEngine.SendMessageOptions)");
InternalCallSite<GameObject*(Tarnix::String*)> s_Find("TrelmEngine.GameObject::Find(System.String)");
} // namespace GameObjectCalls
} // namespace

// --- construction ------------------------------------------------------------------------------

void GameObject::Ctor(Tarnix::String* name)
{
    Internal_CreateGameObject(this, name);
}

// Creates the game object first, then adds the components in array order. The null check comes
// after creation, so a null array raises NullReferenceException when the game object has already
// been made; an empty array adds nothing.
void GameObject::Ctor(Tarnix::String* name, Tarnix::ArrayOf<Tarnix::TypeObject*>* components)
{
    Internal_CreateGameObject(this, name);
    if (components == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "");
    // Each type goes to the engine as it stands, without a null check here, and the component
    // returned is dropped; a caller that needs it must look it up afterwards.
    for (int32_t i = 0; i < components->GetLength(); ++i)
        AddComponent(components->Data()[i]);
}

// Does what a constructor call in a script does, in two steps: allocate the managed object, then
// run Ctor on it. Ctor must follow at once, since Allocate alone has not asked the engine for a
// game object.
GameObject* GameObject::New(Tarnix::String* name)
{
    GameObject* gameObject = Allocate();
    gameObject->Ctor(name);
    return gameObject;
}

GameObject* GameObject::New(Tarnix::String* name, Tarnix::ArrayOf<Tarnix::TypeObject*>* components)
{
    GameObject* gameObject = Allocate();
    gameObject->Ctor(name, components);
    return gameObject;
}

// Only makes the managed object. Both New overloads share it, so the failure check lives in one
// place and neither can run Ctor on a null pointer.
GameObject* GameObject::Allocate()
{
    GameObject* gameObject = static_cast<GameObject*>(StaticClass()->NewObject());
    // Failed allocation becomes a C++ exception here, so callers of New never have to test the
    // result for null.
    if (gameObject == nullptr)
        throw std::bad_alloc();
    return gameObject;
}

void GameObject::Internal_CreateGameObject(GameObject* self, Tarnix::String* name) { GameObjectCalls::s_CreateGameObject(self, name); }

// --- components --------------------------------------------------------------------------------

Component* GameObject::AddComponent(Tarnix::TypeObject* componentType) { return GameObjectCalls::s_AddComponentWithType(this, componentType); }
Component* GameObject::GetComponent(Tarnix::TypeObject* type) { return GameObjectCalls::s_GetComponent(this, type); }

// Returns nothing: the engine writes the component through memory the caller owns. The pointer
// must be one slot past the place for the result, so the caller needs a valid slot directly before
// it.
void GameObject::GetComponentFastPath(Tarnix::TypeObject* type, void* oneBeyondResultSlot)
{
    GameObjectCalls::s_GetComponentFastPath(this, type, oneBeyondResultSlot);
}

Component* GameObject::GetComponentInChildren(Tarnix::TypeObject* type, bool includeInactive)
{
    return GameObjectCalls::s_GetComponentInChildren(this, type, includeInactive);
}

Component* GameObject::GetComponentInParent(Tarnix::TypeObject* type) { return GameObjectCalls::s_GetComponentInParent(this, type); }

Tarnix::Array* GameObject::GetComponentsInternal(Tarnix::TypeObject* type, bool useSearchTypeAsArrayType, bool recursive, bool includeInactive,
                                                 bool reverse, Tarnix::Object* resultList)
{
    return GameObjectCalls::s_GetComponentsInternal(this, type, useSearchTypeAsArrayType, recursive, includeInactive, reverse, resultList);
}

// Wraps the fast path for callers that have a class rather than a type object. With slot[0] and
// slot[1] both null, &slot[1] is passed and the engine fills the slot before it, slot[0], which is
// then returned. If nothing is written, slot[0] is still null and so is the result.
Component* GameObject::GetComponentThroughSlot(Tarnix::Class* klass)
{
    Tarnix::Object* slot[2] = {nullptr, nullptr};
    GetComponentFastPath(TypeOfClass(klass), &slot[1]);
    // The cast is not checked at run time; it relies on the engine storing only a component in the
    // slot, so klass should be a component class.
    return static_cast<Component*>(slot[0]);
}

// --- state, messages, finding ------------------------------------------------------------------

Transform* GameObject::GetTransform() { return GameObjectCalls::s_GetTransform(this); }
int32_t GameObject::GetLayer() { return GameObjectCalls::s_GetLayer(this); }
void GameObject::SetLayer(int32_t layer) { GameObjectCalls::s_SetLayer(this, layer); }
bool GameObject::GetActive() { return GameObjectCalls::s_GetActive(this) != 0; }
void GameObject::SetActiveOld(bool value) { GameObjectCalls::s_SetActiveOld(this, value); }
void GameObject::SetActive(bool value) { GameObjectCalls::s_SetActive(this, value); }
bool GameObject::GetActiveSelf() { return GameObjectCalls::s_GetActiveSelf(this) != 0; }
bool GameObject::GetActiveInHierarchy() { return GameObjectCalls::s_GetActiveInHierarchy(this) != 0; }
Tarnix::String* GameObject::GetTag() { return GameObjectCalls::s_GetTag(this); }
void GameObject::SetTag(Tarnix::String* tag) { GameObjectCalls::s_SetTag(this, tag); }

// The value and options go on untouched; whether a missing receiver matters is left to the engine,
// which gets the options with the call.
void GameObject::SendMessage(Tarnix::String* methodName, Tarnix::Object* value, SendMessageOptions options)
{
    GameObjectCalls::s_SendMessage(this, methodName, value, options);
}

void GameObject::BroadcastMessage(Tarnix::String* methodName, Tarnix::Object* parameter, SendMessageOptions options)
{
    GameObjectCalls::s_BroadcastMessage(this, methodName, parameter, options);
}

// Static, so unlike the calls above it passes no game object, only the name.
GameObject* GameObject::Find(Tarnix::String* name) { return GameObjectCalls::s_Find(name); }
} // namespace TrelmEngine
