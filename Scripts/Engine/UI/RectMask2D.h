#pragma once
// RectMask2D ("UI/Rect Mask 2D"): clips the masked graphics and clip targets that chose it to
// its rectangle intersected with the active rect masks above it, without the stencil. Once a
// canvas update it hands the rectangle to its targets when it changed (or a target came or
// went), and culls the masked graphics it misses; a rectangle entirely off a screen-space root
// canvas culls them all. Main thread.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Engine/UI/CanvasBehaviour.h"
#include "Scripts/Engine/UI/IndexedList.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Camera;
class Canvas;
class RectTransform;
} // namespace TrelmEngine

namespace CanvasUI
{
class MaskedGraphic;

// The corner buffers of a rect mask's rectangle in its canvas's space.
class RectCornerClipper : public Tarnix::Object
{
    TARNIX_CLASS(RectCornerClipper, Tarnix::Object)
public:
    static RectCornerClipper* New();
    // From corner 0 to corner 2 in the canvas's local space; zero without a live canvas.
    TrelmEngine::Rect CanvasRect(TrelmEngine::RectTransform* transform, TrelmEngine::Canvas* canvas);

    Tarnix::ArrayOf<TrelmEngine::Vector3>* m_WorldCorners;
    Tarnix::ArrayOf<TrelmEngine::Vector3>* m_CanvasCorners;
};

class RectMask2D : public CanvasBehaviour
{
    TARNIX_CLASS(RectMask2D, CanvasBehaviour)
public:
    void Ctor();

    TrelmEngine::Rect GetCanvasRect();
    TrelmEngine::Rect GetRootCanvasRect();
    // The outermost canvas above, looked up again while none is cached or it is gone.
    TrelmEngine::Canvas* GetCanvas();
    TrelmEngine::RectTransform* GetRectTransform();
    virtual void PerformClipping();
    // A masked graphic joins the masked targets, any other target the clip targets; null is
    // ignored. Either way the next clipping hands the rectangle to all.
    void AddClipTarget(Tarnix::Object* target);
    // Switches the target's rectangle clipping off at once.
    void RemoveClipTarget(Tarnix::Object* target);
    virtual bool AcceptsRaycastAt(TrelmEngine::Vector2 screenPoint, TrelmEngine::Camera* eventCamera);

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;

    RectCornerClipper* m_VertexClipper;
    TrelmEngine::RectTransform* m_RectTransform;
    IndexedList<MaskedGraphic*>* m_MaskableTargets;
    IndexedList<Tarnix::Object*>* m_ClipTargets;
    bool m_ShouldRecalculateClipRects;
    Tarnix::List<RectMask2D*>* m_Clippers;
    TrelmEngine::Rect m_LastClipRectCanvasSpace;
    bool m_ForceClip;
    TrelmEngine::Canvas* m_Canvas;
    Tarnix::ArrayOf<TrelmEngine::Vector3>* m_Corners;
};

// The class before the masked graphics that name it, then its members after them.
void DeclareRectMask2D(Tarnix::Image* image);
void RegisterRectMask2DMembers(Tarnix::Image* image);
} // namespace CanvasUI
