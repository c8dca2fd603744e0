#include "Scripts/Kits/Oxbel/core/KitLinks.h"

namespace Oxbel
{
KitLinks& GetKitLinks()
{
    static KitLinks s_Links;
    return s_Links;
}

TrelmEngine::MonoBehaviour* ScrollViewOf(TrelmEngine::GameObject* gameObject)
{
    return GetKitLinks().scrollViewOf != nullptr ? GetKitLinks().scrollViewOf(gameObject) : nullptr;
}

void SyncScrollBars(TrelmEngine::MonoBehaviour* scrollView, bool recalculate)
{
    if (scrollView != nullptr && GetKitLinks().syncBars != nullptr)
        GetKitLinks().syncBars(scrollView, recalculate);
}

TrelmEngine::Camera* EventCameraForLayer(int32_t layer, int32_t* raycastMode)
{
    int32_t mode = -1;
    TrelmEngine::Camera* camera = GetKitLinks().eventCameraForLayer != nullptr ? GetKitLinks().eventCameraForLayer(layer, &mode) : nullptr;
    if (camera == nullptr)
        mode = -1;
    if (raycastMode != nullptr)
        *raycastMode = mode;
    return camera;
}

int32_t EventModeOf(TrelmEngine::Camera* camera)
{
    return camera != nullptr && GetKitLinks().eventModeOf != nullptr ? GetKitLinks().eventModeOf(camera) : -1;
}
} // namespace Oxbel
