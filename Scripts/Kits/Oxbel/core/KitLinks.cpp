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
} // namespace Oxbel
