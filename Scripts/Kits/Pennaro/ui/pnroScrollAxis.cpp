/*
 * Projects an item's last screen touch through its camera onto the item's own z plane, and
 * registers the axis enum with the scripts.
 */
#include "Scripts/Kits/Pennaro/ui/pnroScrollAxis.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIManager.h"

namespace Pennaro
{
TE::Vector3 TouchWorldPoint(pnroUIItem* item)
{
    const TE::Vector3 itemPosition = item->GetTransform()->GetPosition();
    TE::Camera* camera = pnroUIManager::Shared()->FindCameraForObject(item->GetGameObject());
    if (!IsLive(camera))
        return itemPosition;
    const TE::Vector2 screen = item->lastTouch.screenPos;
    // With the item at z = 0 and the camera at -10 the depth is 10. This is the distance ahead of
    // the camera only while it looks along positive z.
    const float depth = itemPosition.z - camera->GetTransform()->GetPosition().z;
    const TE::Vector3 world = camera->ScreenToWorldPoint(TE::Vector3{screen.x, screen.y, depth});
    return TE::Vector3{world.x, world.y, itemPosition.z};
}

void RegisterScrollAxis(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<pnroScrollAxis>(game, "", "pnroScrollAxis");
}
} // namespace Pennaro
