#pragma once
// The native side of the script API's object services that the internal calls reach: messages
// by name to a game object's scripts, delayed invocation of a behaviour's methods by name and
// the creation of script-data objects. Main thread only.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

class GameObject;
class MonoBehaviour;

namespace Scripting
{
    // Calls the method of that name with value on every behaviour script of an active game
    // object that has a live instance and such a method (an enumerator result starts a
    // coroutine). A receiver that removes itself or others does not make the next one miss the
    // message. Stops when a call destroyed the game object. True when a receiver was found.
    bool SendMessageToGameObject(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value);

    // The behaviour's parameterless method of that name in delay seconds, then every
    // repeatRate seconds unless repeatRate is 0 (delayed-call mode 3, keyed by the behaviour's
    // instance ID). The name is copied. A null name is logged and schedules nothing.
    void InvokeDelayed(MonoBehaviour& behaviour, const char* methodName, float delay, float repeatRate);
    // Every pending invoke of the behaviour with that name; a null name matches none.
    void CancelInvoke(MonoBehaviour& behaviour, const char* methodName);
    void CancelInvokeAll(MonoBehaviour& behaviour);
    // False for a null name.
    bool IsInvoking(MonoBehaviour& behaviour, const char* methodName);
    bool IsInvokingAny(MonoBehaviour& behaviour);

    // A new script-data object (a native MonoBehaviour without game object) with a new instance
    // of klass; reset and awoken (mode 4) when applyDefaults is set. Its script object, or null
    // for a null class or one whose instance cannot be made.
    ScriptingObjectPtr CreateScriptableObjectInstanceFromType(ScriptingClassPtr klass, bool applyDefaults);
    // For a script-data instance made by the script-side constructor: the native object bound
    // to it already, else (with the warning that CreateInstance is the way) a new native object
    // bound to it, reset and awoken. Null for a null instance.
    MonoBehaviour* CreateScriptableObject(ScriptingObjectPtr instance);
}
