#pragma once
// The native functions of one area of the script API, as a table: each row is the full
// signature under which script code resolves the call ("TrelmEngine.GameObject::set_layer(
// System.Int32)"; the internal-call name is the text before "(") and its Bind_<Class>_<Method>
// function. BindAllInternalCalls (BindAllInternalCalls.h) binds every area's table; the
// registration check reads the same tables.

#include <cstddef>

struct InternalCallBinding
{
    const char* signature;
    const void* function;
};

struct InternalCallBindingTable
{
    const char* area; // "Runtime/Export/Scripting/GameObjectExport"
    const InternalCallBinding* bindings;
    size_t count;
};

template<class R, class... A>
inline const void* BindingFunction(R (*function)(A...))
{
    return reinterpret_cast<const void*>(function);
}

// The internal-call name of a signature: the text before "(" (all of it when there is none).
size_t GetInternalCallNameLength(const char* signature);
// Binds every row under its internal-call name (BindInternalCall); rows sharing a name bind it
// once. False when a row was refused (reported by BindInternalCall).
bool BindInternalCallTable(const InternalCallBindingTable& table);
