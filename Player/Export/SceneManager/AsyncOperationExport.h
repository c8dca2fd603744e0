#pragma once
// The script API's AsyncOperation calls ("TrelmEngine.AsyncOperation::..."). The script object
// is handle-backed: its first field is the native operation, of which it owns one reference.

#include "Player/Export/Marshalling/Marshalling.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

struct InternalCallBindingTable;

// The script object's finaliser (main-thread pump): gives the operation's managed twin back and
// drops the twin's reference; the last reference destroys the operation, while loading threads
// may release theirs concurrently. Null does nothing.
void Bind_AsyncOperation_InternalDestroy(void* ptr);
bool Bind_AsyncOperation_get_isDone(ScriptingObjectPtr self);
float Bind_AsyncOperation_get_progress(ScriptingObjectPtr self);
void Bind_AsyncOperation_set_allowSceneActivation(ScriptingObjectPtr self, Marshalling::ScriptingBool value);

const InternalCallBindingTable& GetAsyncOperationBindings();
