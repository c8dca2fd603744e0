#pragma once
// UICenterScrollViewOnChild: on the object whose children are a scroll view's items (a grid,
// wrap content). When a drag ends it picks the child nearest the centre of the view's panel,
// allowing for the momentum left, and springs the panel until that child sits in the centre; a
// flick past pageFlipThreshold pixels that ends on the centred child turns to its neighbour
// ("Center Scroll View on Child"). UICenterScrollViewOnClick centres the clicked item, through
// that component when there is one, else by springing its clipping panel ("Center Scroll View
// on Click"). Main thread.
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
}

namespace Oxbel
{
namespace TE = TrelmEngine;
class SpringFinished;
class UIScrollView;

// (the centred object, none when none) -> nothing.
class CenteredCallback : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(CenteredCallback, Tarnix::MulticastDelegate)
public:
    void Invoke(TE::GameObject* centered);
};

class UICenterScrollViewOnChild : public TE::MonoBehaviour
{
    TARNIX_CLASS(UICenterScrollViewOnChild, TE::MonoBehaviour)
public:
    void Ctor();

    TE::GameObject* GetCenteredObject() { return centeredObject; }
    void Start();
    void OnEnable();
    void OnDisable();
    void OnValidate();
    void OnDragFinished();
    void Recenter();
    void CenterOn(TE::Transform* target);

    float springStrength;
    float pageFlipThreshold;
    SpringFinished* onSpringFinished;
    CenteredCallback* onCentered;
    UIScrollView* scrollView;
    TE::GameObject* centeredObject;

private:
    void CenterOn(TE::Transform* target, TE::Vector3 panelCenter);
    // The midpoint of the view's panel in world space.
    TE::Vector3 PanelCenter();
};

class UICenterScrollViewOnClick : public TE::MonoBehaviour
{
    TARNIX_CLASS(UICenterScrollViewOnClick, TE::MonoBehaviour)
public:
    void OnClick();
};

void DeclareUICenterScrollViewOnChild(Tarnix::Image* game);
void RegisterUICenterScrollViewOnChild(Tarnix::Image* game);
} // namespace Oxbel
