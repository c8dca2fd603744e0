/*
 * Gives the script-side components their engine behaviour by forwarding each method to native
 * code. The transform, the broadcast, the list lookup, the slot lookup and the Behaviour flags go
 * straight through an internal call site with this object as first argument. The single lookups
 * and the tag go to the game object instead, through OwnerOrRaise, so a component without an owner
 * raises before anything is asked of it.
 */
#include "Scripts/Engine/Core/EngineObjects.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/InternalCalls.h"

namespace TrelmEngine
{
namespace
{
namespace ComponentCalls
{
// One byte on the native side. The getters below compare it with 0, so a non-zero byte other than
// 1 still reads as true.
typedef unsigned char NativeBool;
using Tarnix::InternalCallSite;

// The text names the engine function and the template arguments give its C++ signature. The
// compiler can't compare the two, so a changed parameter has to be changed in both.
InternalCallSite<Transform*(Component*)> s_GetTransform("TrelmEngine.Component::get_transform()");
InternalCallSite<GameObject*(Component*)> s_GetGameObject("TrelmEngine.Component::get_gameObject()");
// Returns nothing: the match comes back through the pointer argument, as GetComponentThroughSlot
// shows.
InternalCallSite<void(Component*, Tarnix::TypeObject*, void*)> s_GetComponentFastPath(
    "TrelmEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)");
// The list travels as a plain object, so one call site serves lists of different element types.
InternalCallSite<void(Component*, Tarnix::TypeObject*, Tarnix::Object*)> s_GetComponentsForListInternal(
    "TrelmEngine.Component::GetComponentsForListInternal(System.Type,System.Object)");
InternalCallSite<void(Component*, Tarnix::String*, Tarnix::Object*, SendMessageOptions)> s_BroadcastMessage(
    "TrelmEngine.Component::BroadcastMessage(System.String,System.Object,TrelmEngine.SendMessageOptions)");
InternalCallSite<NativeBool(Behaviour*)> s_GetEnabled("TrelmEngine.Behaviour::get_enabled()");
InternalCallSite<void(Behaviour*, NativeBool)> s_SetEnabled("TrelmEngine.Behaviour::set_enabled(System.Boolean)");
InternalCallSite<NativeBool(Behaviour*)> s_GetIsActiveAndEnabled("TrelmEngine.Behaviour::get_isActiveAndEnabled()");
} // namespace ComponentCalls
} // namespace

// --- Component ---------------------------------------------------------------------------------

Transform* Component::GetTransform() { return ComponentCalls::s_GetTransform(this); }
GameObject* Component::GetGameObject() { return ComponentCalls::s_GetGameObject(this); }

// Callers use the result without a null test, so the null case has to end here with the exception.
GameObject* Component::OwnerOrRaise()
{
    GameObject* owner = GetGameObject();
    if (owner == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "");
    return owner;
}

Component* Component::GetComponent(Tarnix::TypeObject* type) { return OwnerOrRaise()->GetComponent(type); }

void Component::GetComponentFastPath(Tarnix::TypeObject* type, void* oneBeyondResultSlot)
{
    ComponentCalls::s_GetComponentFastPath(this, type, oneBeyondResultSlot);
}

Component* Component::GetComponentInChildren(Tarnix::TypeObject* type, bool includeInactive)
{
    return OwnerOrRaise()->GetComponentInChildren(type, includeInactive);
}

Component* Component::GetComponentInParent(Tarnix::TypeObject* type) { return OwnerOrRaise()->GetComponentInParent(type); }

void Component::GetComponentsForListInternal(Tarnix::TypeObject* searchType, Tarnix::Object* resultList)
{
    ComponentCalls::s_GetComponentsForListInternal(this, searchType, resultList);
}

Tarnix::String* Component::GetTag() { return OwnerOrRaise()->GetTag(); }
void Component::SetTag(Tarnix::String* tag) { OwnerOrRaise()->SetTag(tag); }

void Component::BroadcastMessage(Tarnix::String* methodName, Tarnix::Object* parameter, SendMessageOptions options)
{
    ComponentCalls::s_BroadcastMessage(this, methodName, parameter, options);
}

// Two words on this stack: the engine stores into the first, through the address of the second.
Component* Component::GetComponentThroughSlot(Tarnix::Class* klass)
{
    // Both words start as null, so a lookup that stores nothing reads back as null.
    Tarnix::Object* slot[2] = {nullptr, nullptr};
    GetComponentFastPath(TypeOfClass(klass), &slot[1]);
    // An unchecked cast: the class asked for must be one whose instances are components.
    return static_cast<Component*>(slot[0]);
}

// --- Behaviour ---------------------------------------------------------------------------------

bool Behaviour::GetEnabled() { return ComponentCalls::s_GetEnabled(this) != 0; }
void Behaviour::SetEnabled(bool value) { ComponentCalls::s_SetEnabled(this, value); }
bool Behaviour::GetIsActiveAndEnabled() { return ComponentCalls::s_GetIsActiveAndEnabled(this) != 0; }
} // namespace TrelmEngine
