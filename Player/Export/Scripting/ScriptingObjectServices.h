#pragma once
// The script API's object services that the game-object and object calls reach: broadcast
// messages to behaviour scripts, destroying now or later, finding every object of a script
// type, and the native type that stands for a script class. Main thread only. Messages are logged under
// "Runtime/Scripting/Scripting" and never raise.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstdint>

class GameObject;
class Object;
struct TypeRecord;

namespace Scripting
{
    // SendMessageToGameObject (Runtime/GameCode/Scripting.h) on the game object, then on each child's game object, recursively; children are
    // looked up again before each, so one destroyed by an earlier receiver is skipped.
    bool BroadcastMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value);

    // Destroys the object after delay seconds through the delayed-call manager; with a delay of
    // 0 or less its behaviours (a game object's own and its direct children's) are disabled at
    // once. An ID of no object does nothing.
    void DestroyObjectFromScripting(int32_t instanceID, float delay);
    // Destroys now when that is allowed; *exception is cleared. allowDestroyingAssets is not
    // consulted.
    void DestroyObjectFromScriptingImmediate(Object* object, bool allowDestroyingAssets, ScriptingExceptionPtr* exception);

    // The native type of a script class: the nearest class of its base chain named like a
    // native type (ScriptableObject counts as MonoBehaviour) that is MonoBehaviour exactly when
    // the class is a behaviour or data script. Null when none.
    const TypeRecord* GetNativeTypeForScriptingClass(ScriptingClassPtr klass);
    // A new array of klass with the wrappers of every object of the class. Mode 2: all of them;
    // other modes drop objects with hide flag 4; mode 1 also drops assets, inactive game objects
    // and components of inactive ones (data scripts stay). Null, logged, for a null class or one
    // with no native type.
    ScriptingArrayPtr FindAllObjectsOfType(ScriptingClassPtr klass, int mode);
}
