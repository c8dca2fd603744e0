#pragma once
// The engine operations behind the script API's Resources calls: loading from the Resources
// folders and unloading one asset. Main thread.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <string_view>

class Object;

// The first object of the path ("\" read as "/", A-Z as a-z) whose wrapper is of klass or
// derives from it, or else, for a game object, its component of klass; dependencies are loaded
// first. type: a System.Type. Null when nothing matches; a failed component query leaves its
// exception in the slot.
ScriptingObjectPtr ResourcesLoad(std::string_view path, ScriptingObjectPtr type, ScriptingExceptionPtr* exception);

namespace Scripting
{
    // Unloads one persistent asset from memory (it loads again on its next use), its script
    // instance given up first. Objects that are not assets, game objects, components other than
    // script-data assets, asset archives and managers are refused with an error. Null does nothing.
    void UnloadAssetFromScripting(Object* object);
}
