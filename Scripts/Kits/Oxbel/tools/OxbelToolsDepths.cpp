// OxbelTools' depths: the depth hit tests order by.
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"

#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

#include <climits>

namespace Oxbel
{
int32_t OxbelTools::CalculateRaycastDepth(TrelmEngine::GameObject* gameObject)
{
    if (!IsLive(gameObject))
        return 0;
    if (auto* own = gameObject->GetComponent<UIWidget>(); IsLive(own))
        return own->GetRaycastDepth();
    Tarnix::ArrayOf<UIWidget*>* widgets = gameObject->GetTransform()->GetComponentsInChildren<UIWidget>(false);
    if (widgets == nullptr || widgets->GetLength() == 0)
        return 0;
    int32_t depth = INT_MAX;
    for (int32_t i = 0; i < widgets->GetLength(); ++i)
    {
        UIWidget* widget = (*widgets)[i];
        if (IsLive(widget) && widget->GetEnabled())
        {
            const int32_t at = widget->GetRaycastDepth();
            if (at < depth)
                depth = at;
        }
    }
    return depth;
}
} // namespace Oxbel
