#pragma once
// The internal calls of TrelmEngine.GameObject, Component, Behaviour and Object, and the two
// engine operations that exist only for them.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

class GameObject;
struct InternalCallBindingTable;
namespace Trelm { class Component; }

const InternalCallBindingTable& GetGameObjectBindings();

// A new active game object with one Transform, named name ("New Game Object" for null).
GameObject& CreateGameObjectForScript(const char* name);
// Adds a component of the script type (a System.Type object): a behaviour script of a class
// derived from MonoBehaviour, else the engine class of that name. Null, with the reason
// logged, when nothing was added.
Trelm::Component* AddComponentWithScriptType(GameObject& gameObject, ScriptingObjectPtr type);
