#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/Screen.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/tweens/SpringPosition.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

#include <algorithm>
#include <cmath>

namespace Oxbel
{
namespace TE = TrelmEngine;

namespace
{
enum class Points
{
    Sides,
    Corners,
};

// Viewport points of the sides (left, top, right, bottom) and corners (bottom-left, top-left,
// top-right, bottom-right), and the unit offsets of an orthographic view's.
constexpr float kViewport[2][4][2] = {{{0, 0.5f}, {0.5f, 1}, {1, 0.5f}, {0.5f, 0}}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}};
constexpr float kUnits[2][4][2] = {{{-1, 0}, {0, 1}, {1, 0}, {0, -1}}, {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}};

bool IsOdd(float size)
{
    return (TE::Mathf::RoundToInt(size) & 1) != 0;
}

Tarnix::ArrayOf<TE::Vector3>* Fill(Points which, TE::Camera* camera, float depth, TE::Transform* relativeTo)
{
    if (!TE::Object::op_Implicit(camera))
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object.");
    OxbelTools::StaticClass()->EnsureInitialized();
    const int kind = which == Points::Sides ? 0 : 1;
    TE::Vector3* points = OxbelTools::sharedPoints->Data();
    if (!camera->GetOrthographic())
    {
        for (int i = 0; i < 4; ++i)
            points[i] = camera->ViewportToWorldPoint({kViewport[kind][i][0], kViewport[kind][i][1], depth});
    }
    else
    {
        const float size = camera->GetOrthographicSize();
        const TE::Vector2 screen = OxbelTools::GetScreenSize();
        const TE::Rect viewport = camera->GetRect();
        const float aspect = (screen.x / screen.y) * (viewport.width / viewport.height);
        TE::Transform* transform = camera->GetTransform();
        const TE::Quaternion rotation = transform->GetRotation();
        TE::Vector3 origin = transform->GetPosition();
        if (which == Points::Sides)
        {
            // Odd screens: the middle falls between two pixels.
            if (IsOdd(screen.x))
                origin.x -= 1.0f / screen.x;
            if (IsOdd(screen.y))
                origin.y += 1.0f / screen.y;
        }
        for (int i = 0; i < 4; ++i)
            points[i] = rotation * TE::Vector3{kUnits[kind][i][0] * size * aspect, kUnits[kind][i][1] * size, depth} + origin;
    }
    if (TE::Object::op_Implicit(relativeTo))
        for (int i = 0; i < 4; ++i)
            points[i] = relativeTo->InverseTransformPoint(points[i]);
    return OxbelTools::sharedPoints;
}

[[noreturn]] void RaiseForMissingObject()
{
    Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object.");
}

float MiddleDepth(TE::Camera* camera)
{
    if (!TE::Object::op_Implicit(camera))
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object.");
    return (camera->GetNearClipPlane() + camera->GetFarClipPlane()) * 0.5f;
}
} // namespace

TE::Camera* OxbelTools::FindCameraForLayer(int32_t layer)
{
    const int32_t mask = int32_t(1u << (uint32_t(layer) & 31u));
    if (TE::Camera* eventCamera = EventCameraForLayer(layer, nullptr); eventCamera != nullptr && TE::Object::op_Implicit(eventCamera))
        return eventCamera;
    TE::Camera* main = TE::Camera::GetMain();
    if (main != nullptr && TE::Object::op_Implicit(main) && (main->GetCullingMask() & mask) != 0)
        return main;
    const int32_t count = TE::Camera::GetAllCamerasCount();
    if (count == 0)
        return nullptr;
    auto* cameras = Tarnix::ArrayOf<TE::Camera*>::New(count);
    const int32_t filled = TE::Camera::GetAllCameras(cameras);
    for (int32_t i = 0; i < filled && i < cameras->GetLength(); ++i)
    {
        TE::Camera* camera = cameras->Data()[i];
        if (camera != nullptr && TE::Object::op_Implicit(camera) && camera->GetEnabled() && (camera->GetCullingMask() & mask) != 0)
            return camera;
    }
    return nullptr;
}

TE::Vector2 OxbelTools::GetScreenSize()
{
    return {static_cast<float>(TE::Screen::GetWidth()), static_cast<float>(TE::Screen::GetHeight())};
}

Tarnix::ArrayOf<TE::Vector3>* OxbelTools::GetSides(TE::Camera* camera)
{
    return Fill(Points::Sides, camera, MiddleDepth(camera), nullptr);
}

Tarnix::ArrayOf<TE::Vector3>* OxbelTools::GetSides(TE::Camera* camera, float depth)
{
    return Fill(Points::Sides, camera, depth, nullptr);
}

Tarnix::ArrayOf<TE::Vector3>* OxbelTools::GetSides(TE::Camera* camera, TE::Transform* relativeTo)
{
    return Fill(Points::Sides, camera, MiddleDepth(camera), relativeTo);
}

Tarnix::ArrayOf<TE::Vector3>* OxbelTools::GetSides(TE::Camera* camera, float depth, TE::Transform* relativeTo)
{
    return Fill(Points::Sides, camera, depth, relativeTo);
}

Tarnix::ArrayOf<TE::Vector3>* OxbelTools::GetWorldCorners(TE::Camera* camera)
{
    return Fill(Points::Corners, camera, MiddleDepth(camera), nullptr);
}

Tarnix::ArrayOf<TE::Vector3>* OxbelTools::GetWorldCorners(TE::Camera* camera, float depth)
{
    return Fill(Points::Corners, camera, depth, nullptr);
}

Tarnix::ArrayOf<TE::Vector3>* OxbelTools::GetWorldCorners(TE::Camera* camera, TE::Transform* relativeTo)
{
    return Fill(Points::Corners, camera, MiddleDepth(camera), relativeTo);
}

Tarnix::ArrayOf<TE::Vector3>* OxbelTools::GetWorldCorners(TE::Camera* camera, float depth, TE::Transform* relativeTo)
{
    return Fill(Points::Corners, camera, depth, relativeTo);
}

TE::Vector3 OxbelTools::RoundVector(TE::Vector3 value)
{
    return {static_cast<float>(TE::Mathf::RoundToInt(value.x)), static_cast<float>(TE::Mathf::RoundToInt(value.y)),
            static_cast<float>(TE::Mathf::RoundToInt(value.z))};
}

void OxbelTools::FitOnScreen(TE::Camera* camera, TE::Transform* transform, bool considerInactive, bool considerChildren)
{
    if (!IsLive(camera) || !IsLive(transform))
        RaiseForMissingObject();
    const TE::Bounds b = OxbelMath::CalculateRelativeWidgetBounds(transform, transform, considerInactive, considerChildren);
    const TE::Vector3 p = camera->WorldToScreenPoint(transform->GetPosition());
    if (!IsLive(transform))
        RaiseForMissingObject();
    const TE::Vector3 lo = p + b.GetMin(), hi = p + b.GetMax();
    const TE::Vector2 screen = GetScreenSize();
    TE::Vector2 offset{0, 0};
    if (lo.x < 0.0f)
        offset.x = -lo.x;
    else if (hi.x > screen.x)
        offset.x = screen.x - hi.x;
    if (lo.y < 0.0f)
        offset.y = -lo.y;
    else if (hi.y > screen.y)
        offset.y = screen.y - hi.y;
    if (offset.x != 0.0f || offset.y != 0.0f)
    {
        const TE::Vector3 local = transform->GetLocalPosition();
        transform->SetLocalPosition(TE::Vector3{local.x + offset.x, local.y + offset.y, local.z});
    }
}

void OxbelTools::PlaceOnScreen(TE::Camera* camera, TE::Transform* transform, float x, float y, float z)
{
    TE::Bounds bounds{};
    PlaceOnScreen(camera, transform, transform, bounds, false, x, y, z);
}

void OxbelTools::PlaceOnScreen(TE::Camera* camera, TE::Transform* transform, TE::Transform* content, bool considerInactive, float x, float y, float z)
{
    TE::Bounds bounds{};
    PlaceOnScreen(camera, transform, content, bounds, considerInactive, x, y, z);
}

void OxbelTools::PlaceOnScreen(TE::Camera* camera, TE::Transform* transform, TE::Transform* content, TE::Bounds& bounds, bool considerInactive, float x,
                               float y, float z)
{
    if (!IsLive(transform))
        RaiseForMissingObject();
    bounds = OxbelMath::CalculateRelativeWidgetBounds(transform, content, considerInactive, true);
    // How far the content reaches right of the origin and below it.
    const float right = bounds.GetMin().x + bounds.GetSize().x;
    const float below = bounds.GetSize().y - bounds.GetMax().y;
    const TE::Vector2 screen = GetScreenSize();
    if (!IsLive(camera))
    {
        if (x + right > screen.x)
            x = screen.x - right;
        if (y - below < 0.0f)
            y = below;
        transform->SetLocalPosition(TE::Vector3{x - screen.x * 0.5f, y - screen.y * 0.5f, z});
        return;
    }
    TE::Transform* parent = transform->GetParent();
    if (!IsLive(parent))
        RaiseForMissingObject();
    float u = TE::Mathf::Clamp01(x / screen.x), v = TE::Mathf::Clamp01(y / screen.y);
    const float pixelsPerUnit = (screen.y * 0.5f) / (camera->GetOrthographicSize() / parent->GetLossyScale().y);
    u = std::min(u, 1.0f - right * pixelsPerUnit / screen.x);
    v = std::max(v, below * pixelsPerUnit / screen.y);
    const TE::Vector3 world = camera->ViewportToWorldPoint(TE::Vector3{u, v, z});
    if (!IsLive(transform))
        RaiseForMissingObject();
    transform->SetPosition(world);
    const TE::Vector3 local = transform->GetLocalPosition();
    transform->SetLocalPosition(TE::Vector3{TE::Mathf::Round(local.x), TE::Mathf::Round(local.y), local.z});
}

void OxbelTools::SnapToPixels(TE::Transform* transform)
{
    if (!IsLive(transform))
        RaiseForMissingObject();
    if (UIWidget* widget = transform->GetComponent<UIWidget>(); IsLive(widget))
    {
        widget->MakePixelPerfect();
        // A subclass's MakePixelPerfect may have destroyed the tree.
        if (!IsLive(transform))
            return;
    }
    // These place their own transforms: the root's tiny scale is the screen's.
    if (!IsLive(transform->GetComponent<UIRoot>()) && !IsLive(transform->GetComponent<SpringPosition>()))
    {
        transform->SetLocalPosition(RoundVector(transform->GetLocalPosition()));
        transform->SetLocalScale(RoundVector(transform->GetLocalScale()));
    }
    for (int32_t i = 0; i < transform->GetChildCount(); ++i)
    {
        SnapToPixels(transform->GetChild(i));
        if (!IsLive(transform))
            return;
    }
}
} // namespace Oxbel
