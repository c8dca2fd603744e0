#pragma once
// Engine objects as scripts see them: each native Object has at most one script wrapper, a
// managed object whose first field is the native pointer (ScriptingWrapperNativePtr.h),
// kept alive by a strong handle in the Object while the native object lives.
//
// Finding an existing wrapper takes no lock; binding happens under the object-registry mutex,
// so two threads wrapping one object end with one wrapper. The managed allocation itself never
// runs under that mutex.

#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"

#include <cstddef>
#include <cstdint>

struct TypeRecord;

namespace Scripting
{
    // 0 for a null wrapper and for one whose native object was destroyed.
    int32_t GetInstanceIDFromScriptWrapper(ScriptingObjectPtr wrapper);

    // The object's wrapper, made and bound on first use. Null for null, for objects that make
    // their own script instance, for types without a scripting class and when allocation fails.
    ScriptingObjectPtr ScriptingWrapperFor(::Object* object);
    // The class for wrappers of the type: its own entry, else its nearest base's; never the
    // root Object type's. Null without a class table.
    ScriptingClassPtr GetScriptingClassForNativeType(const TypeRecord* type);
    // Binds a freshly allocated wrapper to the object, or answers the live wrapper bound before
    // (the fresh one is then left to the collector).
    ScriptingObjectPtr CreateAndBindScriptWrapper(ScriptingObjectPtr wrapper, ::Object* object);

    // Allocate (no constructor), then bind; answers the bound wrapper; null when allocation fails.
    ScriptingObjectPtr InstantiateAndBindObject(ScriptingClassPtr klass, ::Object* object);
    // Allocate, bind, then construct; a constructor exception lands in *exception.
    ScriptingObjectPtr InstantiateBindAndConstruct(ScriptingClassPtr klass, ::Object* object, ScriptingExceptionPtr* exception);

    // The wrapper classes by runtime type index; the script manager installs its table when it
    // has built it (null: no wrappers can be made). Installs a copy; returns once no reader can
    // still hold the table it replaced, which it then frees. Main thread.
    void SetScriptingClassTable(const ScriptingClassPtr* classesByTypeIndex, size_t count);
}
