#pragma once
// The internal calls of TrelmEngine.MonoBehaviour (coroutines, invokes, the GUI layout switch,
// the script's class name), TrelmEngine.Coroutine (the handle's release),
// TrelmEngine.ScriptableObject (script-data objects) and TrelmEngine.NoAllocHelpers (a list's
// storage).

struct InternalCallBindingTable;

const InternalCallBindingTable& GetMonoBehaviourBindings();
