#pragma once
// Fields an animation clip can drive, copied into the widget (and panel) on their object: found
// when enabled and applied then, and again every late update, after the frame's animations
// sampled. WidgetAlphaDriver: the widget's and the panel's alpha. WidgetColorDriver: the widget's
// colour. WidgetSizeDriver: the widget's width and height, each to the nearest whole unit (halves
// to even). Main thread.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace Oxbel
{
namespace TE = TrelmEngine;

class UIPanel;
class UIWidget;

class WidgetAlphaDriver : public TE::MonoBehaviour
{
    TARNIX_CLASS(WidgetAlphaDriver, TE::MonoBehaviour)
public:
    void Ctor() { alpha = 1.0f; }
    void OnEnable();
    void LateUpdate();

    float alpha;
    UIWidget* widget;
    UIPanel* panel;
};

class WidgetColorDriver : public TE::MonoBehaviour
{
    TARNIX_CLASS(WidgetColorDriver, TE::MonoBehaviour)
public:
    void Ctor() { color = TE::Color{1.0f, 1.0f, 1.0f, 1.0f}; }
    void OnEnable();
    void LateUpdate();

    TE::Color color;
    UIWidget* widget;
};

class WidgetSizeDriver : public TE::MonoBehaviour
{
    TARNIX_CLASS(WidgetSizeDriver, TE::MonoBehaviour)
public:
    void Ctor();
    void OnEnable();
    void LateUpdate();

    float width;
    float height;
    UIWidget* widget;
};

void RegisterWidgetDrivers(Tarnix::Image* game);
} // namespace Oxbel
