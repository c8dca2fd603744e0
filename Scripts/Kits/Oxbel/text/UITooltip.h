#pragma once
// UITooltip ("Oxbel/UI/Tooltip"): the one tooltip of an interface: a label, an optional
// background sized around it and an optional root. Show and Hide (class-level) drive the last
// one awake; it fades and scales in beside the pointer, stays on the screen, and fades out once
// the event system's tooltip object changes. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class ArrayOf;
} // namespace Tarnix

namespace TrelmEngine
{
class Camera;
}

namespace Oxbel
{
namespace TE = TrelmEngine;
class UILabel;
class UISprite;
class UIWidget;

class UITooltip : public TE::MonoBehaviour
{
    TARNIX_CLASS(UITooltip, TE::MonoBehaviour)
public:
    // Sent to every component under the root (or the label) after each placement.
    static constexpr char kShownMessage[] = "OnTooltipShown";

    void Ctor();

    static bool GetIsVisible();
    static void Show(Tarnix::String* text);
    static void ShowText(Tarnix::String* text) { Show(text); }
    static void Hide();

    // The slots, in order.
    virtual void SetAlpha(float alpha);
    virtual void SetText(Tarnix::String* text);

    void Awake();
    void OnDestroy();
    void Start();
    void Update();

    TE::Camera* uiCamera;
    UILabel* text;
    TE::GameObject* tooltipRoot;
    UISprite* background;
    float appearSpeed;
    bool scalingTransitions;
    TE::GameObject* tooltip;
    TE::Transform* trans;
    float target;
    float current;
    TE::Vector3 pos;
    TE::Vector3 size;
    Tarnix::ArrayOf<UIWidget*>* widgets;

    static inline UITooltip* instance = nullptr;
};

void RegisterUITooltip(Tarnix::Image* game);
} // namespace Oxbel
