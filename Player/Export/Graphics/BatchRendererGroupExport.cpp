#include "Player/Export/Graphics/BatchRendererGroupExport.h"

#include "Player/Export/InternalCallBindings.h"
#include "Runtime/Rendering/RenderNodes/BatchRendererGroup.h"

// Named, not anonymous: files compiled together must not meet each other's helpers.
namespace BatchRendererGroupCalls
{
    // A null handle (a group disposed already) is ignored.
    void Bind_BatchRendererGroup_Destroy(void* group) { BatchRendererGroup::Destroy(static_cast<BatchRendererGroup*>(group)); }

    const InternalCallBinding kBatchRendererGroupBindings[] = {
        {"TrelmEngine.Rendering.BatchRendererGroup::Destroy(System.IntPtr)", BindingFunction(&Bind_BatchRendererGroup_Destroy)},
    };

    const InternalCallBindingTable kBatchRendererGroupTable = {"Runtime/Export/Graphics/BatchRendererGroupExport", kBatchRendererGroupBindings,
                                                               sizeof(kBatchRendererGroupBindings) / sizeof(kBatchRendererGroupBindings[0])};
}

const InternalCallBindingTable& GetBatchRendererGroupBindings()
{
    return BatchRendererGroupCalls::kBatchRendererGroupTable;
}
