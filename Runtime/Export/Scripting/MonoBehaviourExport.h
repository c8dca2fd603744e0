#pragma once
// The internal calls of TrelmEngine.MonoBehaviour (coroutines, invokes, the GUI layout switch,
// the script's class name), TrelmEngine.Coroutine (the handle's release) and
// TrelmEngine.ScriptableObject (script-data objects).

struct InternalCallBindingTable;

const InternalCallBindingTable& GetMonoBehaviourBindings();
