#pragma once
// The native object behind a script reference that stands for `this` (or for an argument that
// must not be null): read before anything else of the call happens, so a null or destroyed
// object refuses the whole call.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

class Object;

namespace Marshalling
{
    // Engine objects: the wrapper's native pointer; a null reference or a destroyed object
    // (zero pointer) raises NullReferenceException with an empty message.
    ::Object* GetEngineObjectOrRaise(ScriptingObjectPtr reference);
    // Handle-backed script objects (asynchronous operations, coroutines, module handles): the
    // native pointer in their first field; a null reference or a zero pointer raises
    // ArgumentNullException "_trelm_self".
    void* GetHandleBackedPtrOrRaise(ScriptingObjectPtr reference);
    // The first field of a handle-backed object without a check (null for a null reference).
    void* GetHandleBackedPtr(ScriptingObjectPtr reference);
    // Stores the native pointer a new handle-backed object owns; nothing for a null reference.
    void SetHandleBackedPtr(ScriptingObjectPtr reference, void* native);
}

// One per native class; the script API's signatures guarantee the wrapper's class matches T.
template<class T>
class ScriptingObjectOfType
{
public:
    explicit ScriptingObjectOfType(ScriptingObjectPtr reference) : m_Reference(reference) {}

    // Raises NullReferenceException for a null or destroyed object.
    T* GetPtr() const { return static_cast<T*>(Marshalling::GetEngineObjectOrRaise(m_Reference)); }
    ScriptingObjectPtr GetReference() const { return m_Reference; }

private:
    ScriptingObjectPtr m_Reference;
};
