#pragma once
// UIDragScrollView: on an object inside a scroll view (a list's item), forwards the event
// camera's press, drag, wheel and pan messages to that scroll view, found in the parents or set
// by hand, so the list drags by any of its items. Disabled while pressed, it releases the view
// it pressed, unless that view holds wrap content, whose items are switched off as they wrap
// ("Oxbel/Interaction/Drag Scroll View"). Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
}

namespace Oxbel
{
namespace TE = TrelmEngine;
class UIScrollView;

class UIDragScrollView : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIDragScrollView, TE::MonoBehaviour)
public:
    void OnEnable();
    void Start();
    void FindScrollView();
    void OnDisable();

    void OnPress(bool isPressed);
    void OnDrag(TE::Vector2 delta);
    void OnScroll(float delta);
    void OnPan(TE::Vector2 delta);

    UIScrollView* scrollView;
    UIScrollView* legacyScrollView;
    TE::Transform* cachedTransform;
    UIScrollView* pressedScrollView;
    bool autoFound;
    bool started;
    bool isPressed;
};

void RegisterUIDragScrollView(Tarnix::Image* game);
} // namespace Oxbel
