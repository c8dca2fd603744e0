// OxbelMath's placement of interface elements over what another camera draws: screen points in a
// parent's space, world points of one camera as points of another's, and overlays placed there.
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <string>

namespace Oxbel
{
namespace
{
// Converts points so that an element drawn by one camera lines up with what another camera shows.
// ScreenToParentLocal finds the camera from the element's layer, while WorldToOverlayPoint goes
// from one camera to the other through viewport coordinates. The PlaceOverlay overloads look up
// the cameras they were not given and end in the four-argument one, which writes the local
// position.
constexpr char kNoCameraForLayer[] = "No camera found for layer ";
} // namespace

TE::Vector2 OxbelMath::ScreenToParentLocal(TE::Transform* relativeTo, TE::Vector2 screenPos)
{
    if (!IsLive(relativeTo))
        return screenPos;
    const int32_t layer = relativeTo->GetGameObject()->GetLayer();
    TE::Transform* parent = relativeTo->GetParent();
    // A local position is measured in the parent's space, so the parent is preferred; a root
    // element falls back to its own.
    TE::Transform* space = IsLive(parent) ? parent : relativeTo;
    TE::Camera* camera = OxbelTools::FindCameraForLayer(layer);
    if (!IsLive(camera))
    {
        TE::Debug::LogWarning(Tarnix::String::New((kNoCameraForLayer + std::to_string(layer)).c_str()));
        return screenPos;
    }
    TE::Vector3 p = camera->ScreenToWorldPoint(TE::Vector3{screenPos.x, screenPos.y, 0.0f});
    // Asked again after the camera call: if the space is gone by now, the world point is returned
    // unconverted.
    if (IsLive(space))
        p = space->InverseTransformPoint(p);
    return {p.x, p.y};
}

TE::Vector3 OxbelMath::WorldToOverlayPoint(TE::Vector3 worldPos, TE::Camera* worldCamera, TE::Camera* uiCamera, TE::Transform* relativeTo)
{
    // Without both cameras there is no other camera's point to give.
    if (!IsLive(worldCamera) || !IsLive(uiCamera))
        return worldPos;
    // Viewport coordinates do not depend on either camera's position or size, so the same viewport
    // point fits both views.
    const TE::Vector3 p = uiCamera->ViewportToWorldPoint(worldCamera->WorldToViewportPoint(worldPos));
    TE::Transform* parent = IsLive(relativeTo) ? relativeTo->GetParent() : nullptr;
    return IsLive(parent) ? parent->InverseTransformPoint(p) : p;
}

void OxbelMath::PlaceOverlay(TE::Transform* target, TE::Vector3 worldPos, TE::Camera* worldCamera, TE::Camera* uiCamera)
{
    // The target itself goes in as relativeTo, so the result is already in its parent's space, as
    // SetLocalPosition needs.
    if (IsLive(target) && IsLive(worldCamera) && IsLive(uiCamera))
        target->SetLocalPosition(WorldToOverlayPoint(worldPos, worldCamera, uiCamera, target));
}

void OxbelMath::PlaceOverlay(TE::Transform* target, TE::Vector3 worldPos, TE::Camera* worldCamera)
{
    if (!IsLive(target))
        return;
    // A missing interface camera ends the call without the warning that ScreenToParentLocal logs.
    TE::Camera* uiCamera = OxbelTools::FindCameraForLayer(target->GetGameObject()->GetLayer());
    if (IsLive(uiCamera))
        PlaceOverlay(target, worldPos, worldCamera, uiCamera);
}

void OxbelMath::PlaceOverlay(TE::Transform* target, TE::Transform* follow)
{
    if (!IsLive(target) || !IsLive(follow))
        return;
    TE::Camera* uiCamera = OxbelTools::FindCameraForLayer(target->GetGameObject()->GetLayer());
    TE::Camera* worldCamera = OxbelTools::FindCameraForLayer(follow->GetGameObject()->GetLayer());
    if (IsLive(uiCamera) && IsLive(worldCamera))
        PlaceOverlay(target, follow->GetPosition(), worldCamera, uiCamera);
}
} // namespace Oxbel
