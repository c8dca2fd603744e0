#pragma once
// GameObjectUtility: the policy around attaching and destroying components and game objects,
// built on the primitives of GameObject. Every immediate destruction (scripts, delayed calls,
// engine paths) goes through DestroyObjectFully: a rule check that refuses destruction when it
// would corrupt the object model, then the teardown. Refusals are logged as errors and change
// nothing. Main thread only.

#include "Runtime/Core/Containers/StringFwd.h"

#include <cstdint>

class GameObject;
class Object;
struct TypeRecord;
namespace Trelm { class Component; }

namespace GameObjectUtility
{
    // Makes a component of type and attaches it: the first transform goes to index 0, a
    // transform of another class replaces the present one, anything else is appended. Then
    // "OnDidAddComponent" is sent and the component awoken with mode 4. Null (with an error)
    // when the game object is being destroyed, type is not a component class or is a second
    // transform of the same class, and when a callback destroyed the new component.
    Trelm::Component* AddComponent(GameObject& gameObject, const TypeRecord* type);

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
