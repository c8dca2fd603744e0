#include "Player/Export/Director/PlayableHandleExport.h"

#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Runtime/Director/Core/PlayableHandle.h"

namespace
{
    // The handle crosses by the script value's address ({node, version}, the native layout).
    // Script code asks whether the handle still reaches its playable: no exception, and the
    // null handle is not valid (the argument check's IsValid accepts it).
    Marshalling::ScriptingBool Bind_PlayableHandle_IsValid_Injected(const void* self)
    {
        return Marshalling::ReadInjectedArgument<PlayableHandle>(self).IsAlive() ? 1 : 0;
    }

    ScriptingObjectPtr Bind_PlayableHandle_GetPlayableType_Injected(const void* self)
    {
        const PlayableHandle handle = Marshalling::ReadInjectedArgument<PlayableHandle>(self);
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr type = PlayableHandle::GetPlayableType(handle, &exception);
        Marshalling::RaiseIfSet(exception);
        return type;
    }

    const InternalCallBinding kPlayableHandleBindings[] = {
        {"TrelmEngine.Playables.PlayableHandle::IsValid_Injected(TrelmEngine.Playables.PlayableHandle&)",
         BindingFunction(&Bind_PlayableHandle_IsValid_Injected)},
        {"TrelmEngine.Playables.PlayableHandle::GetPlayableType_Injected(TrelmEngine.Playables.PlayableHandle&)",
         BindingFunction(&Bind_PlayableHandle_GetPlayableType_Injected)},
    };

    const InternalCallBindingTable kPlayableHandleTable = {"Runtime/Export/Director/PlayableHandleExport", kPlayableHandleBindings,
                                                           sizeof(kPlayableHandleBindings) / sizeof(kPlayableHandleBindings[0])};
}

const InternalCallBindingTable& GetPlayableHandleBindings()
{
    return kPlayableHandleTable;
}
