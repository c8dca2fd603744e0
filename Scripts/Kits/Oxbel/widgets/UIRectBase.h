#pragma once
// UIRectBase: what every rectangle of the kit (widgets, panels) shares: its game object,
// transform, parent rect and the rects below it, looked up once and cached; an alpha that
// multiplies down the hierarchy; four anchors (one per side) tying a side to another object's
// side; and the per-frame update that evaluates anchors in dependency order (a target rect's
// update runs first) before the derived class applies them (OnAnchor). Sides are [left, top,
// right, bottom] midpoints; corners [bottom-left, top-left, top-right, bottom-right]. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Kits/Oxbel/core/ObjectList.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Camera;
}

namespace Oxbel
{
namespace TE = TrelmEngine;
class UIRectBase;
class UIRoot;

// One side's anchor: the target (none: the side is free), where between the target's near (0)
// and far (1) side it sits, and whole pixels added.
class UIRectAnchorPoint : public Tarnix::Object
{
    TARNIX_CLASS(UIRectAnchorPoint, Tarnix::Object)
public:
    void Ctor() {}
    void CtorWithFraction(float value) { fraction = value; }
    static UIRectAnchorPoint* New(float fraction);

    // offset = floor(offset + 0.5).
    void Set(float fractionValue, float offsetValue);
    void Set(TE::Transform* targetValue, float fractionValue, float offsetValue);
    // The pair whose offset is strictly smallest in magnitude; ties go to the third pair.
    void SnapToNearest(float f0, float f1, float f2, float o0, float o1, float o2);
    void SnapToNearest(float o0, float o1, float o2) { SnapToNearest(0.0f, 0.5f, 1.0f, o0, o1, o2); }
    // The offset that puts this side at x (y) of the parent's space.
    void SetOffsetForX(TE::Transform* parent, float x);
    void SetOffsetForY(TE::Transform* parent, float y);
    // The target rect's sides, else the view sides of a camera on the target; none without.
    Tarnix::ArrayOf<TE::Vector3>* GetTargetSides(TE::Transform* relativeTo);

    TE::Transform* target;
    float fraction;
    int32_t offset;
    UIRectBase* targetRect;
    TE::Camera* targetCamera;
};

enum class AnchorUpdateMode : int32_t
{
    WhenEnabled = 0,
    EveryFrame = 1,
};

class UIRectBase : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIRectBase, TE::MonoBehaviour)
public:
    using AnchorPoint = UIRectAnchorPoint;
    void Ctor();

    // The slots, in slot order.
    virtual bool GetIsAnchoredHorizontally();
    virtual bool GetIsAnchoredVertically();
    virtual bool GetAcceptsAnchors() { return true; }
    // Abstract to scripts: the widget and the panel answer these.
    virtual float GetAlpha() { return 1.0f; }
    virtual void SetAlpha(float) {}
    virtual float ComputeEffectiveAlpha(int32_t) { return effectiveAlpha; }
    virtual Tarnix::ArrayOf<TE::Vector3>* GetLocalCorners() { return nullptr; }
    virtual Tarnix::ArrayOf<TE::Vector3>* GetWorldCorners() { return nullptr; }
    // Marks this rect changed and, with children, every rect below it.
    virtual void Invalidate(bool includeChildren);
    // Without an anchor camera: the object's position four times in the shared side array.
    virtual Tarnix::ArrayOf<TE::Vector3>* GetSides(TE::Transform* relativeTo);
    virtual void OnEnable();
    virtual void OnInit();
    virtual void OnDisable();
    virtual void Awake();
    virtual void OnAnchor() {}
    virtual void SetRect(float, float, float, float) {}
    virtual void ParentHasChanged();
    virtual void OnStart() {}
    virtual void OnUpdate() {}

    TE::GameObject* GetCachedGameObject();
    TE::Transform* GetCachedTransform();
    TE::Camera* GetAnchorCamera();
    bool GetIsFullyAnchored();
    bool GetIsAnchored();
    UIRectBase* GetParentRect();
    // The nearest root above the top-most rect of this one's chain; none without one.
    UIRoot* GetRoot();
    float GetCameraDistance();

    // Sets the anchors' rects and cameras from their targets.
    void ResetAnchors();
    void UpdateAnchors();
    void ResetAndUpdateAnchors();
    void SetAnchor(TE::Transform* t);
    void SetAnchor(TE::GameObject* g);
    void SetAnchor(TE::GameObject* g, int32_t left, int32_t bottom, int32_t right, int32_t top);
    void SetAnchor(TE::GameObject* g, float left, float bottom, float right, float top);
    void SetAnchor(TE::GameObject* g, float leftFraction, int32_t leftOffset, float bottomFraction, int32_t bottomOffset, float rightFraction,
                   int32_t rightOffset, float topFraction, int32_t topOffset);
    void SetAnchor(float leftFraction, int32_t leftOffset, float bottomFraction, int32_t bottomOffset, float rightFraction, int32_t rightOffset,
                   float topFraction, int32_t topOffset);
    // Anchored to the parent's top left corner: left, top from it (pixels, y down), the size.
    void SetScreenRect(int32_t left, int32_t top, int32_t width, int32_t height);
    // The target's position seen through its camera and placed in this rect's camera's view.
    TE::Vector3 AnchorLocalPosition(AnchorPoint* anchor, TE::Transform* relativeTo);
    static void ResolveTargetCamera(UIRectBase* rect, AnchorPoint* anchor);

    // The engine's messages.
    void StartMessage();
    void UpdateMessage();

    static void Cctor();
    static inline Tarnix::ArrayOf<TE::Vector3>* sideBuffer = nullptr;

    AnchorPoint* anchorLeft;
    AnchorPoint* anchorRight;
    AnchorPoint* anchorBottom;
    AnchorPoint* anchorTop;
    int32_t anchorUpdateMode;
    TE::GameObject* cachedGameObject;
    TE::Transform* cachedTransform;
    ObjectList* childRects;
    bool changed;
    bool parentKnown;
    bool anchorsDirty;
    int32_t lastUpdateFrame;
    bool anchorsResolved;
    UIRoot* cachedRoot;
    UIRectBase* parentRect;
    bool rootKnown;
    TE::Camera* anchorCamera;
    bool started;
    float effectiveAlpha;

protected:
    void UpdateAnchorsForFrame(int32_t frame);
    AnchorPoint* Anchor(int32_t side);
};

bool IsLive(TE::Object* object);
// The class and its nested types, before the classes that refer to one another get members.
void DeclareUIRectBase(Tarnix::Image* game);
void RegisterUIRectBase(Tarnix::Image* game);
} // namespace Oxbel
