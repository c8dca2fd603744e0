/*
 * Connects two script methods to the native culling group functions by pairing each managed
 * signature with a function pointer. Both bindings first turn their receiver into a native
 * reference through Self, which raises if there is none, so the native call is not reached without
 * a group. GetCullingGroupBindings returns the resulting table by reference, and the table points
 * into the constant array beside it.
 */
#include "Player/Export/Graphics/CullingGroupExport.h"

#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Runtime/Rendering/Culling/CullingGroupManager.h"

namespace CullingGroupExportDetail
{
    CullingGroup& Self(ScriptingObjectPtr self)
    {
        return *static_cast<CullingGroup*>(Marshalling::GetHandleBackedPtrOrRaise(self));
    }

    void Bind_CullingGroup_DisposeInternal(ScriptingObjectPtr self)
    {
        CullingGroup& group = Self(self);
        // The group is freed here, so the reference must not be used after this call.
        DestroyAndFreeCullingGroup(group);
    }

    void Bind_CullingGroup_FinalizerFailure(ScriptingObjectPtr self)
    {
        FinalizeCullingGroup(Self(self));
    }

    const InternalCallBinding kCullingGroupBindings[] = {
        {"TrelmEngine.CullingGroup::DisposeInternal()", BindingFunction(&Bind_CullingGroup_DisposeInternal)},
        {"TrelmEngine.CullingGroup::FinalizerFailure()", BindingFunction(&Bind_CullingGroup_FinalizerFailure)},
    };

    const InternalCallBindingTable kCullingGroupTable = {"Runtime/Export/Graphics/CullingGroupExport", kCullingGroupBindings,
                                                         sizeof(kCullingGroupBindings) / sizeof(kCullingGroupBindings[0])};
}

const InternalCallBindingTable& GetCullingGroupBindings()
{
    return CullingGroupExportDetail::kCullingGroupTable;
}
