#pragma once
// Every native internal-call function of the engine, bound before the script runtime starts
// (call it before MonoManager::InitializeScriptingRuntime). Main thread, once per process.

#include <cstddef>

struct InternalCallBindingTable;

// False when a binding was refused (each refusal is logged).
bool BindAllInternalCalls();

// The areas' tables, in binding order.
size_t GetInternalCallAreaCount();
const InternalCallBindingTable& GetInternalCallArea(size_t index);
