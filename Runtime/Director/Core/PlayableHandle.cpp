/*
 * Checks a handle before script-facing code reaches the playable behind it, and builds the
 * exception for one that fails. The checks are layered: IsValid lets the null handle through,
 * ThrowIfInvalid refuses it as well, and GetPlayableType relies on the latter, so a failure stores
 * one exception at most.
 */
#include "Runtime/Director/Core/PlayableHandle.h"

#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

Playable* PlayableHandle::Resolve() const
{
    Playable* playable = static_cast<Playable*>(GetObject());
    if (playable == nullptr || playable->HasFlag(Playable::kFlagDestroyed))
        return nullptr;
    return playable;
}

bool PlayableHandle::IsValid(const PlayableHandle& handle, ScriptingExceptionPtr* exceptionOut)
{
    if (handle.IsNull() || handle.IsAlive())
        return true;
    if (exceptionOut != nullptr)
        *exceptionOut = Scripting::CreateArgumentException("The Playable is invalid. It has either been Disposed or was never created.");
    return false;
}

bool PlayableHandle::ThrowIfInvalid(const PlayableHandle& handle, ScriptingExceptionPtr* exceptionOut)
{
    if (!IsValid(handle, exceptionOut))
        return false;
    // A default handle passed IsValid and is refused here; one with no node but a non-zero version
    // already failed there.
    if (!handle.IsNull())
        return true;
    if (exceptionOut != nullptr)
        *exceptionOut = Scripting::CreateManagedException("System", "ArgumentNullException", "The Playable is null.");
    return false;
}

ScriptingObjectPtr PlayableHandle::GetPlayableType(const PlayableHandle& handle, ScriptingExceptionPtr* exceptionOut)
{
    if (!ThrowIfInvalid(handle, exceptionOut))
        return nullptr;
    Playable* playable = static_cast<Playable*>(handle.GetObject());
    // A matching version does not promise an object: the node may hold nothing.
    if (playable == nullptr)
        return nullptr;
    ScriptingClassPtr klass = playable->GetScriptingClass();
    return klass != nullptr ? Scripting::GetClassTypeObject(klass) : nullptr;
}
