#pragma once
// GameObjectUtility: the policy around attaching and destroying components and game objects,
// built on the primitives of GameObject. Main thread only.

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
    // when type is not a component class or is a second transform of the same class.
    Trelm::Component* AddComponent(GameObject& gameObject, const TypeRecord* type);

    // Destroys a game object with its children and components, or a single component (detached
    // first). Null: nothing.
    void DestroyObjectFully(Object* object);
}
