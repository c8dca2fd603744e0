/*
 * Connects the script class's property calls and its finaliser to the native operation. The
 * property calls share one step that turns the script object into a reference and raises a managed
 * exception when there is no handle, so they need no test of their own. The finaliser's call takes
 * the raw pointer instead and accepts null.
 */
#include "Player/Export/SceneManager/AsyncOperationExport.h"

#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Runtime/GameCode/AsyncOperation.h"

void Bind_AsyncOperation_InternalDestroy(void* ptr)
{
    if (ptr == nullptr)
        return;
    AsyncOperation* operation = static_cast<AsyncOperation*>(ptr);
    // The twin is let go while its reference still keeps the operation alive. After Release the
    // operation may be gone and must not be touched.
    operation->ReleaseScriptingObject();
    operation->Release();
}

namespace
{
    AsyncOperation& AsyncOperationOf(ScriptingObjectPtr self)
    {
        // The cast from void* is right only if the handle was stored as an AsyncOperation pointer,
        // not as one to a derived class.
        return *static_cast<AsyncOperation*>(Marshalling::GetHandleBackedPtrOrRaise(self));
    }
}

bool Bind_AsyncOperation_get_isDone(ScriptingObjectPtr self)
{
    return AsyncOperationOf(self).IsDone();
}

float Bind_AsyncOperation_get_progress(ScriptingObjectPtr self)
{
    return AsyncOperationOf(self).GetProgress();
}

void Bind_AsyncOperation_set_allowSceneActivation(ScriptingObjectPtr self, Marshalling::ScriptingBool value)
{
    AsyncOperationOf(self).SetAllowSceneActivation(Marshalling::BoolArgument(value));
}

namespace
{
    const InternalCallBinding kAsyncOperationBindings[] = {
        {"TrelmEngine.AsyncOperation::InternalDestroy(System.IntPtr)", BindingFunction(&Bind_AsyncOperation_InternalDestroy)},
        {"TrelmEngine.AsyncOperation::get_isDone()", BindingFunction(&Bind_AsyncOperation_get_isDone)},
        {"TrelmEngine.AsyncOperation::get_progress()", BindingFunction(&Bind_AsyncOperation_get_progress)},
        {"TrelmEngine.AsyncOperation::set_allowSceneActivation(System.Boolean)", BindingFunction(&Bind_AsyncOperation_set_allowSceneActivation)},
    };
    const InternalCallBindingTable kAsyncOperationTable = {"Runtime/Export/SceneManager/AsyncOperationExport", kAsyncOperationBindings,
                                                           sizeof(kAsyncOperationBindings) / sizeof(kAsyncOperationBindings[0])};
}

const InternalCallBindingTable& GetAsyncOperationBindings()
{
    return kAsyncOperationTable;
}
