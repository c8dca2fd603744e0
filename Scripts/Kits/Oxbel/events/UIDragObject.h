#pragma once
// UIDragObject: moves a target (a window, a panel's content) with the pointer, keeps momentum
// after release, turns the wheel into movement and can keep the target's content inside its
// panel's clip area, clamped at once or sprung back on release. Inside a panel the target lands
// on whole local units ("Drag Object"). UIDragResizeWidget resizes a target widget from a handle,
// the handle's pivot choosing the corner or edge that follows, each frame from the size captured
// at the drag's start ("Drag-Resize Widget"). Main thread.
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Plane.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
}

namespace Oxbel
{
namespace TE = TrelmEngine;
class UIPanel;
class UIRectBase;
class UIWidget;

class UIDragObject : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIDragObject, TE::MonoBehaviour)
public:
    enum class DragEffect : int32_t
    {
        None = 0,
        Momentum = 1,
        MomentumAndSpring = 2,
    };
    void Ctor();

    TE::Vector3 GetDragMovement() { return dragScale; }
    void SetDragMovement(TE::Vector3 value) { dragScale = value; }
    void OnEnable();
    void OnDisable();
    void FindPanel();
    void UpdateBounds();
    void OnPress(bool pressed);
    void OnDrag(TE::Vector2 delta);
    void Move(TE::Vector3 worldOffset);
    void OnScroll(float delta);
    void LateUpdate();
    void CancelMovement();
    void CancelSpring();

    TE::Transform* target;
    UIPanel* clipPanel;
    TE::Vector3 scrollMovement;
    bool keepInsidePanel;
    UIRectBase* contentArea;
    int32_t dragEffect;
    float momentumStrength;
    TE::Vector3 dragScale;
    float legacyScrollFactor;
    TE::Plane dragPlane;
    TE::Vector3 targetPosition;
    TE::Vector3 lastPointerPoint;
    TE::Vector3 momentum;
    TE::Vector3 scrollVelocity;
    TE::Bounds bounds;
    int32_t pointerID;
    bool dragStarted;
    bool isPressed;

private:
    // The panel's constraint of the target by its bounds; true when it had to correct.
    bool Constrain(bool immediate);
};

class UIDragResizeWidget : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIDragResizeWidget, TE::MonoBehaviour)
public:
    void Ctor();

    void OnDragStart();
    void OnDrag(TE::Vector2 delta);
    void OnDragEnd() { isDragging = false; }

    UIWidget* target;
    int32_t pivot;
    int32_t minWidth;
    int32_t minHeight;
    int32_t maxWidth;
    int32_t maxHeight;
    bool updateAnchors;
    TE::Plane dragPlane;
    TE::Vector3 rayStart;
    TE::Vector3 startLocalPosition;
    int32_t startWidth;
    int32_t startHeight;
    bool isDragging;
};

void RegisterUIDragObject(Tarnix::Image* game);
} // namespace Oxbel
