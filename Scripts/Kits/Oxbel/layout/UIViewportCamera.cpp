/*
 * Projects two marker transforms through a source camera into screen pixels and turns the box
 * between them into the viewport rectangle of the camera on its own object. Start finds that
 * camera and has to run first, because LateUpdate leaves early without it. LateUpdate then
 * recomputes the rectangle from the markers' current positions each time, so nothing but the
 * object references is carried from frame to frame.
 */
#include "Scripts/Kits/Oxbel/layout/UIViewportCamera.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/Screen.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <algorithm>

namespace Oxbel
{
using Tarnix::Collector;

void UIViewportCamera::Start()
{
    Collector::StoreReference(&cachedCamera, GetGameObject()->GetComponent<TE::Camera>());
    // The main camera is a fallback for an unset field; a camera assigned beforehand stays.
    if (sourceCamera == nullptr)
        Collector::StoreReference(&sourceCamera, TE::Camera::GetMain());
}

void UIViewportCamera::LateUpdate()
{
    if (!IsLive(topLeft) || !IsLive(bottomRight) || !IsLive(cachedCamera))
        return;
    if (!topLeft->GetGameObject()->GetActiveInHierarchy())
    {
        cachedCamera->SetEnabled(false);
        return;
    }
    if (!IsLive(sourceCamera))
        return;
    const TE::Vector3 a = sourceCamera->WorldToScreenPoint(topLeft->GetPosition());
    const TE::Vector3 b = sourceCamera->WorldToScreenPoint(bottomRight->GetPosition());
    const float W = float(TE::Screen::GetWidth()), H = float(TE::Screen::GetHeight());
    // Both sizes are divisors below, so an empty screen leaves the camera with its last rectangle.
    if (!(W > 0.0f) || !(H > 0.0f))
        return;
    // The rectangle the markers span, whichever way round they lie: never a negative size.
    const float left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const float bottom = std::min(a.y, b.y), top = std::max(a.y, b.y);
    // On a 1000 by 500 screen, markers at (100, 400) and (600, 150) give x 0.1, y 0.3, width 0.5
    // and height 0.5; a fullSize of 2 then gives an orthographic size of 1.
    const TE::Rect rect{left / W, bottom / H, (right - left) / W, (top - bottom) / H};
    const float size = fullSize * rect.height;
    const TE::Rect current = cachedCamera->GetRect();
    if (current.x != rect.x || current.y != rect.y || current.width != rect.width || current.height != rect.height)
        cachedCamera->SetRect(rect);
    if (cachedCamera->GetOrthographicSize() != size)
        cachedCamera->SetOrthographicSize(size);
    // Undoes the switch-off above once the top-left marker is active again.
    cachedCamera->SetEnabled(true);
}

void RegisterUIViewportCamera(Tarnix::Image* game)
{
    using namespace Tarnix;
    ClassBuilder<UIViewportCamera>(game, "", "UIViewportCamera")
        .Field("sourceCamera", &UIViewportCamera::sourceCamera)
        .Field("topLeft", &UIViewportCamera::topLeft)
        .Field("bottomRight", &UIViewportCamera::bottomRight)
        .Field("fullSize", &UIViewportCamera::fullSize)
        .Field("cachedCamera", &UIViewportCamera::cachedCamera, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Constructor<&UIViewportCamera::Ctor>()
        .Method("Start", &UIViewportCamera::Start, MethodAttributes::Private)
        .Method("LateUpdate", &UIViewportCamera::LateUpdate, MethodAttributes::Private);
}
} // namespace Oxbel
