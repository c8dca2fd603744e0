/*
 * Three components copy their public fields into the UIWidget, and for alpha also the UIPanel, of
 * their own object. OnEnable looks the targets up, stores them and calls LateUpdate, so the values
 * show at once. LateUpdate then writes them again on each call, whether or not they changed. A
 * target added later is not found before the next enable.
 */
#include "Scripts/Kits/Oxbel/tweens/WidgetDrivers.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

namespace Oxbel
{
using Tarnix::Collector;

void WidgetAlphaDriver::OnEnable()
{
    // Either component may be absent: LateUpdate tests each one separately, so the driver works
    // with a widget, a panel or both.
    Collector::StoreReference(&widget, GetGameObject()->GetComponent<UIWidget>());
    Collector::StoreReference(&panel, GetGameObject()->GetComponent<UIPanel>());
    LateUpdate();
}

void WidgetAlphaDriver::LateUpdate()
{
    // The widget's setter may run its object's scripts; the panel is looked at afterwards.
    if (IsLive(widget))
        widget->SetAlpha(alpha);
    if (IsLive(this) && IsLive(panel))
        panel->SetAlpha(alpha);
}

void WidgetColorDriver::OnEnable()
{
    Collector::StoreReference(&widget, GetGameObject()->GetComponent<UIWidget>());
    LateUpdate();
}

void WidgetColorDriver::LateUpdate()
{
    // Without a live widget the driver does nothing, and it also stops writing once the widget is
    // destroyed.
    if (IsLive(widget))
        widget->SetColor(color);
}

void WidgetSizeDriver::Ctor()
{
    width = 1.0f;
    height = 1.0f;
}

void WidgetSizeDriver::OnEnable()
{
    Collector::StoreReference(&widget, GetGameObject()->GetComponent<UIWidget>());
    LateUpdate();
}

void WidgetSizeDriver::LateUpdate()
{
    // The fields are floats so that a clip can move them smoothly, while the widget takes whole
    // units: 10.6 sets 11.
    if (IsLive(widget))
        widget->SetWidth(TE::Mathf::RoundToInt(width));
    // Setting the width may run code that destroys the driver or the widget, so both are tested
    // again before the height is written.
    if (IsLive(this) && IsLive(widget))
        widget->SetHeight(TE::Mathf::RoundToInt(height));
}

void RegisterWidgetDrivers(Tarnix::Image* game)
{
    using namespace Tarnix;
    // The targets are looked up on each enable, so they need not be saved.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<WidgetAlphaDriver>(game, "", "WidgetAlphaDriver")
        .Field("alpha", &WidgetAlphaDriver::alpha)
        .Field("widget", &WidgetAlphaDriver::widget, kRunTime)
        .Field("panel", &WidgetAlphaDriver::panel, kRunTime)
        .Constructor<&WidgetAlphaDriver::Ctor>()
        .Method("OnEnable", &WidgetAlphaDriver::OnEnable, MethodAttributes::Private)
        .Method("LateUpdate", &WidgetAlphaDriver::LateUpdate, MethodAttributes::Private);
    ClassBuilder<WidgetColorDriver>(game, "", "WidgetColorDriver")
        .Field("color", &WidgetColorDriver::color)
        .Field("widget", &WidgetColorDriver::widget, kRunTime)
        .Constructor<&WidgetColorDriver::Ctor>()
        .Method("OnEnable", &WidgetColorDriver::OnEnable, MethodAttributes::Private)
        .Method("LateUpdate", &WidgetColorDriver::LateUpdate, MethodAttributes::Private);
    ClassBuilder<WidgetSizeDriver>(game, "", "WidgetSizeDriver")
        .Field("width", &WidgetSizeDriver::width)
        .Field("height", &WidgetSizeDriver::height)
        .Field("widget", &WidgetSizeDriver::widget, kRunTime)
        .Constructor<&WidgetSizeDriver::Ctor>()
        .Method("OnEnable", &WidgetSizeDriver::OnEnable, MethodAttributes::Private)
        .Method("LateUpdate", &WidgetSizeDriver::LateUpdate, MethodAttributes::Private);
}
} // namespace Oxbel
