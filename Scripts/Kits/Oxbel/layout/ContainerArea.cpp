/*
 * Turns a container object into the rectangle that layout components place against. A live widget
 * comes first, then a panel, then the bounds of the widgets under the object.
 */
#include "Scripts/Kits/Oxbel/layout/ContainerArea.h"

#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/Screen.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

namespace Oxbel
{
namespace TE = TrelmEngine;

namespace
{
TE::Rect RectOf(const TE::Bounds& b)
{
    const TE::Vector3 min = b.GetMin(), size = b.GetSize();
    return {min.x, min.y, size.x, size.y};
}
} // namespace

// Returns false, with area untouched, when the container is not live. Panels ignore relativeTo.
bool ContainerArea(TE::GameObject* container, TE::Transform* relativeTo, UIRoot* root, TE::Rect& area)
{
    if (!IsLive(container))
        return false;
    UIWidget* widget = container->GetComponent<UIWidget>();
    UIPanel* panel = container->GetComponent<UIPanel>();
    if (IsLive(widget))
        area = RectOf(widget->CalculateBounds(relativeTo));
    else if (IsLive(panel))
    {
        if (panel->GetClipping() != 0)
        {
            // The region holds centre and size: (10, 0, 100, 40) becomes a corner at (-40, -20).
            const TE::Vector4 c = panel->GetFinalClipRegion();
            area = {c.x - c.z * 0.5f, c.y - c.w * 0.5f, c.z, c.w};
        }
        else
        {
            const float width = float(TE::Screen::GetWidth()), height = float(TE::Screen::GetHeight());
            // Half the units per pixel: UI height 640 on 1024 by 768 gives about 853.3 by 640.
            // Without a live root or screen height it stays 0.5, one unit per pixel, which also
            // avoids dividing by zero.
            const float s = IsLive(root) && height > 0.0f ? float(root->GetUIHeight()) / height * 0.5f : 0.5f;
            area = {-width * s, -height * s, width * s * 2.0f, height * s * 2.0f};
        }
    }
    else
        area = RectOf(IsLive(relativeTo) ? OxbelMath::CalculateRelativeWidgetBoundsActive(relativeTo, container->GetTransform())
                                         : OxbelMath::CalculateRelativeWidgetBoundsSelf(container->GetTransform()));
    return true;
}
} // namespace Oxbel
