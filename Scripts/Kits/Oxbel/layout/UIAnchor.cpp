/*
 * Places an object at a chosen point of a reference area, shifted by a relative and a pixel
 * offset. Awake caches components and subscribes to screen resizes, Start resolves the container,
 * root and camera, and Update does the placing. The area comes from the container or the root, and
 * otherwise from the camera's pixel rectangle, which takes a separate path through screen space. A
 * run-once anchor disables itself after placing, and a resize then calls Update directly.
 */
#include "Scripts/Kits/Oxbel/layout/UIAnchor.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Animation/Animation.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/layout/ContainerArea.h"
#include "Scripts/Kits/Oxbel/layout/ScreenResizeListener.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

#include <cmath>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
// Of the side's point: 0 the minimum, 0.5 the centre, 1 the maximum (any other side: minimum).
float SideX(int32_t side)
{
    // Read together with SideY: side 5 gives (1, 0.5), the middle of the right edge, and side 3
    // gives (0.5, 1), the middle of the top.
    switch (side)
    {
    case 3: case 7: case 8: return 0.5f;
    case 4: case 5: case 6: return 1.0f;
    default: return 0.0f;
    }
}

float SideY(int32_t side)
{
    switch (side)
    {
    case 1: case 5: case 8: return 0.5f;
    case 2: case 3: case 4: return 1.0f;
    default: return 0.0f;
    }
}

float Along(float min, float size, float where)
{
    if (where == 0.0f)
        return min;
    // The centre is the mean of both edges: min 10 and size 30 give (10 + 40) / 2 = 25.
    return where == 1.0f ? min + size : (min + (min + size)) * 0.5f;
}
} // namespace

void UIAnchor::Ctor()
{
    side = int32_t(Side::Center);
    runOnlyOnce = true;
}

void UIAnchor::Awake()
{
    Collector::StoreReference(&cachedTransform, GetTransform());
    Collector::StoreReference(&animation, GetGameObject()->GetComponent<TE::Animation>());
    // The hook is static and would keep calling a destroyed component, so OnDestroy takes the
    // subscription off again.
    ListenToScreenSize(this, UIAnchor::StaticClass(), "ScreenSizeChanged", true);
}

void UIAnchor::OnDestroy()
{
    ListenToScreenSize(this, UIAnchor::StaticClass(), "ScreenSizeChanged", false);
}

void UIAnchor::ScreenSizeChanged()
{
    // Before Start the root and camera are not resolved. An anchor that is not run-once follows
    // the new size in its ordinary updates.
    if (started && runOnlyOnce)
        Update();
}

void UIAnchor::Start()
{
    // Moves a stored widget reference into container and clears it; a live container takes
    // precedence and leaves it alone.
    if (!IsLive(container) && IsLive(widgetContainer))
    {
        Collector::StoreReference(&container, widgetContainer->GetGameObject());
        Collector::StoreReference(&widgetContainer, static_cast<UIWidget*>(nullptr));
    }
    Collector::StoreReference(&uiRoot, OxbelTools::FindInParents<UIRoot>(GetGameObject()));
    // A camera that was assigned is kept; only a lacking one is looked up by layer.
    if (!IsLive(uiCamera))
        Collector::StoreReference(&uiCamera, OxbelTools::FindCameraForLayer(GetGameObject()->GetLayer()));
    Update();
    if (IsLive(this))
        started = true;
}

void UIAnchor::Update()
{
    // A playing animation may be moving the same transform, so placing waits until it ends.
    if (IsLive(animation) && animation->GetEnabled() && animation->GetIsPlaying())
        return;
    if (!IsLive(cachedTransform))
        return;
    // The panel also places the result.
    UIPanel* panel = IsLive(container) ? container->GetComponent<UIPanel>() : nullptr;
    bool worldMode = false;
    if (!ContainerArea(container, IsLive(container) ? container->GetTransform()->GetParent() : nullptr, uiRoot, rect))
    {
        if (!IsLive(uiCamera))
            return;
        worldMode = true;
        rect = uiCamera->GetPixelRect();
    }

    TE::Vector3 p{Along(rect.x, rect.width, SideX(side)), Along(rect.y, rect.height, SideY(side)), 0.0f};
    // The relative offset is a fraction of the area. On the right side of an area from 0 to 400, a
    // relative offset of -0.1 and a pixel offset of -5 give 400 - 5 - 40 = 355.
    p.x += pixelOffset.x + relativeOffset.x * rect.width;
    p.y += pixelOffset.y + relativeOffset.y * rect.height;
    // Stored offsets beyond reason place nothing.
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return;

    bool placed = false;
    if (worldMode)
    {
        const bool orthographic = uiCamera->GetOrthographic();
        if (orthographic)
        {
            p.x = float(TE::Mathf::RoundToInt(p.x));
            p.y = float(TE::Mathf::RoundToInt(p.y));
        }
        // ScreenToWorldPoint reads z as the distance from the camera, so the object's present
        // depth is passed through.
        p.z = uiCamera->WorldToScreenPoint(cachedTransform->GetPosition()).z;
        p = uiCamera->ScreenToWorldPoint(p);
        if (TE::Transform* parent = cachedTransform->GetParent(); orthographic && IsLive(parent))
        {
            // Rounded once more in the parent's units, then written as a local position; placed
            // keeps the world write below from repeating it.
            p = parent->InverseTransformPoint(p);
            p.x = float(TE::Mathf::RoundToInt(p.x));
            p.y = float(TE::Mathf::RoundToInt(p.y));
            if (cachedTransform->GetLocalPosition() != p)
                cachedTransform->SetLocalPosition(p);
            placed = true;
        }
    }
    else
    {
        p.x = float(TE::Mathf::RoundToInt(p.x));
        p.y = float(TE::Mathf::RoundToInt(p.y));
        if (IsLive(panel))
            p = panel->GetTransform()->TransformPoint(p);
        else if (TE::Transform* parent = IsLive(container) ? container->GetTransform()->GetParent() : nullptr; IsLive(parent))
            p = parent->TransformPoint(p);
        // Only x and y follow the area; the object keeps its world depth.
        p.z = cachedTransform->GetPosition().z;
    }
    // An unchanged position is not written, which spares a needless transform change.
    if (!placed && cachedTransform->GetPosition() != p)
        cachedTransform->SetPosition(p);
    // Outside play mode the anchor stays enabled, so it goes on following its area.
    if (IsLive(this) && runOnlyOnce && TE::Application::GetIsPlaying())
        SetEnabled(false);
}

void RegisterUIAnchor(Tarnix::Image* game)
{
    using namespace Tarnix;
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    using Self = UIAnchor;
    Class* klass = ClassBuilder<Self>(game, "", "UIAnchor");
    // The nested enum needs its outer class to exist, so the class is created first and its
    // members are added through Extend.
    ClassBuilder<Self::Side>(klass, "Side");
    ClassBuilder<Self>::Extend(klass)
        .Field("uiCamera", &Self::uiCamera)
        .Field("container", &Self::container)
        .Field("side", &Self::side)
        .Field("runOnlyOnce", &Self::runOnlyOnce)
        .Field("relativeOffset", &Self::relativeOffset)
        .Field("pixelOffset", &Self::pixelOffset)
        .Field("widgetContainer", &Self::widgetContainer, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .Field("cachedTransform", &Self::cachedTransform, kRunTime)
        .Field("animation", &Self::animation, kRunTime)
        .Field("rect", &Self::rect, kRunTime)
        .Field("uiRoot", &Self::uiRoot, kRunTime)
        .Field("started", &Self::started, kRunTime)
        .Constructor<&Self::Ctor>()
        .Method("Awake", &Self::Awake, MethodAttributes::Private)
        .Method("OnDestroy", &Self::OnDestroy, MethodAttributes::Private)
        .Method("Start", &Self::Start, MethodAttributes::Private)
        .Method("Update", &Self::Update, MethodAttributes::Private)
        .Method("ScreenSizeChanged", &Self::ScreenSizeChanged, MethodAttributes::Private);
}
} // namespace Oxbel
