/*
 * Each Update goes from an area to a size to a target: FindArea yields the rectangle, the style
 * turns it into a size, and the padding comes off as the size is written. Awake caches the
 * possible targets and subscribes to screen-size changes, Start settles the container, camera and
 * root that FindArea reads, and OnDestroy unsubscribes. With runOnlyOnce, a completed run in play
 * mode disables the behaviour, and from then on ScreenSizeChanged calls Update directly. A run
 * that returns early does not disable it, so an enabled behaviour tries again.
 */
#include "Scripts/Kits/Oxbel/layout/UIStretch.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Animation/Animation.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/layout/ContainerArea.h"
#include "Scripts/Kits/Oxbel/layout/ScreenResizeListener.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

#include <cmath>

namespace Oxbel
{
using Tarnix::Collector;

void UIStretch::Ctor()
{
    runOnlyOnce = true;
    relativeSize = {1.0f, 1.0f};
    initialSize = {1.0f, 1.0f};
}

void UIStretch::Awake()
{
    TE::GameObject* gameObject = GetGameObject();
    Collector::StoreReference(&animation, gameObject->GetComponent<TE::Animation>());
    Collector::StoreReference(&cachedTransform, GetTransform());
    Collector::StoreReference(&widget, gameObject->GetComponent<UIWidget>());
    Collector::StoreReference(&sprite, gameObject->GetComponent<UISprite>());
    Collector::StoreReference(&panel, gameObject->GetComponent<UIPanel>());
    area = TE::Rect::GetZero();
    // The handler is given by name, so the string has to agree with the one in RegisterUIStretch.
    ListenToScreenSize(this, UIStretch::StaticClass(), "ScreenSizeChanged", true);
}

void UIStretch::OnDestroy()
{
    ListenToScreenSize(this, UIStretch::StaticClass(), "ScreenSizeChanged", false);
}

void UIStretch::ScreenSizeChanged()
{
    // Before Start the camera and root are not settled. Without runOnlyOnce the behaviour stays
    // enabled, and its regular Update picks up the new size.
    if (started && runOnlyOnce)
        Update();
}

void UIStretch::Start()
{
    // A stored widget container is moved over to container, the field that FindArea reads; a
    // container already set there takes precedence.
    if (!IsLive(container) && IsLive(widgetContainer))
    {
        Collector::StoreReference(&container, widgetContainer->GetGameObject());
        Collector::StoreReference(&widgetContainer, static_cast<UIWidget*>(nullptr));
    }
    if (!IsLive(uiCamera))
        Collector::StoreReference(&uiCamera, OxbelTools::FindCameraForLayer(GetGameObject()->GetLayer()));
    Collector::StoreReference(&root, OxbelTools::FindInParents<UIRoot>(GetGameObject()));
    Update();
    if (IsLive(this))
        started = true;
}

// Fills area and reports a factor: 1 for container areas, which need no conversion, or the root's
// units per pixel for the camera's rectangle. A factor other than 1 therefore implies a live root,
// and Update relies on that.
bool UIStretch::FindArea(float& adjustment)
{
    adjustment = 1.0f;
    if (ContainerArea(container, cachedTransform->GetParent(), root, area))
        return true;
    if (IsLive(uiCamera))
    {
        area = uiCamera->GetPixelRect();
        if (IsLive(root))
            adjustment = root->GetUnitsPerPixel();
    }
    else
        return false;
    return true;
}

void UIStretch::Update()
{
    if (IsLive(animation) && animation->GetIsPlaying())
        return;
    if (style == int32_t(Style::None) || !IsLive(cachedTransform))
        return;
    float adjustment = 1.0f;
    if (!FindArea(adjustment))
        return;
    float w = area.width, h = area.height;
    // The camera's pixels in root units.
    if (adjustment != 1.0f && h > 1.0f)
    {
        // A camera of 1920 by 1080 under a root 720 units high gives a scale of 0.667 and an area
        // of 1280 by 720.
        const float scale = float(root->GetUIHeight()) / h;
        w *= scale;
        h *= scale;
    }
    // Starting from the present size lets the axis that a single-axis style leaves alone keep its
    // value.
    TE::Vector3 size = IsLive(widget) ? TE::Vector3{float(widget->GetWidth()), float(widget->GetHeight()), 0.0f} : cachedTransform->GetLocalScale();
    const TE::Vector2 i = initialSize;
    switch (Style(style))
    {
    case Style::Horizontal: size.x = w * relativeSize.x; break;
    case Style::Vertical: size.y = h * relativeSize.y; break;
    case Style::Both:
        size.x = w * relativeSize.x;
        size.y = h * relativeSize.y;
        break;
    case Style::ScaleByHeight:
        // Both axes follow the height: a relativeSize of (1, 1) gives a square as high as the
        // area, whatever its width.
        size.x = h * relativeSize.x;
        size.y = h * relativeSize.y;
        break;
    case Style::FillKeepAspect:
        // Covers the area and may overflow one axis: 100 by 100 in an area of 200 by 100 has ratio
        // 1, below 2, so it takes the full width and becomes 200 by 200.
        if (i.x / i.y < w / h)
            size = {w, i.y * w / i.x, size.z};
        else
            size = {i.x * h / i.y, h, size.z};
        break;
    case Style::FitKeepAspect:
        // The reversed test keeps the result inside the area: 100 by 100 in 200 by 100 takes the
        // full height and stays 100 by 100.
        if (i.x / i.y > w / h)
            size = {w, i.y * w / i.x, size.z};
        else
            size = {i.x * h / i.y, h, size.z};
        break;
    default: break;
    }
    // Stored sizes of 0 or beyond reason give no size to write.
    if (!std::isfinite(size.x) || !std::isfinite(size.y))
        return;
    // The axis the style does not set must not be written back, or the padding would be taken off
    // it again on each run.
    const bool xApplies = style != int32_t(Style::Vertical);
    const bool yApplies = style != int32_t(Style::Horizontal);
    if (IsLive(sprite) || IsLive(widget))
    {
        UIWidget* target = IsLive(sprite) ? sprite : widget;
        // Converts the padding from atlas pixels: 10 with a pixel size of 0.5 takes off 5 units.
        // Without an atlas it counts as units.
        const float m = IsLive(sprite) && sprite->GetAtlas() != nullptr ? sprite->GetPixelSize() : 1.0f;
        if (xApplies)
            target->SetWidth(TE::Mathf::RoundToInt(size.x - borderPadding.x * m));
        if (yApplies && IsLive(target))
            target->SetHeight(TE::Mathf::RoundToInt(size.y - borderPadding.y * m));
        // The size now sits in the widget, so the scale returns to 1; any other value would
        // multiply that size.
        size = {1.0f, 1.0f, 1.0f};
    }
    else if (IsLive(panel))
    {
        // z and w hold the region's width and height; x and y are passed back unchanged.
        TE::Vector4 clip = panel->GetBaseClipRegion();
        if (xApplies)
            clip.z = size.x - borderPadding.x;
        if (yApplies)
            clip.w = size.y - borderPadding.y;
        panel->SetBaseClipRegion(clip);
        size = {1.0f, 1.0f, 1.0f};
    }
    else
    {
        if (xApplies)
            size.x -= borderPadding.x;
        if (yApplies)
            size.y -= borderPadding.y;
    }
    // The setters above may run the object's scripts.
    if (!IsLive(this) || !IsLive(cachedTransform))
        return;
    if (cachedTransform->GetLocalScale() != size)
        cachedTransform->SetLocalScale(size);
    // Outside play mode the behaviour stays enabled and keeps following changes to the settings.
    if (IsLive(this) && runOnlyOnce && TE::Application::GetIsPlaying())
        SetEnabled(false);
}

void RegisterUIStretch(Tarnix::Image* game)
{
    using namespace Tarnix;
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    using Self = UIStretch;
    Class* klass = ClassBuilder<Self>(game, "", "UIStretch");
    ClassBuilder<Self::Style>(klass, "Style");
    // widgetContainer is private but serialized, so that Start can find a stored one and move it
    // over.
    ClassBuilder<Self>::Extend(klass)
        .Field("uiCamera", &Self::uiCamera)
        .Field("container", &Self::container)
        .Field("style", &Self::style)
        .Field("runOnlyOnce", &Self::runOnlyOnce)
        .Field("relativeSize", &Self::relativeSize)
        .Field("initialSize", &Self::initialSize)
        .Field("borderPadding", &Self::borderPadding)
        .Field("widgetContainer", &Self::widgetContainer, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .Field("cachedTransform", &Self::cachedTransform, kRunTime)
        .Field("widget", &Self::widget, kRunTime)
        .Field("sprite", &Self::sprite, kRunTime)
        .Field("panel", &Self::panel, kRunTime)
        .Field("root", &Self::root, kRunTime)
        .Field("animation", &Self::animation, kRunTime)
        .Field("area", &Self::area, kRunTime)
        .Field("started", &Self::started, kRunTime)
        .Constructor<&Self::Ctor>()
        .Method("Awake", &Self::Awake, MethodAttributes::Private)
        .Method("OnDestroy", &Self::OnDestroy, MethodAttributes::Private)
        .Method("Start", &Self::Start, MethodAttributes::Private)
        .Method("Update", &Self::Update, MethodAttributes::Private)
        .Method("ScreenSizeChanged", &Self::ScreenSizeChanged, MethodAttributes::Private);
}
} // namespace Oxbel
