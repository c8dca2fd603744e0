#pragma once
// GraphicRaycaster: the raycaster of a canvas. It tests the canvas's graphics (from
// CanvasGraphicRegistry) under the pointer, frontmost (deepest) first, and, on a canvas that is
// not an overlay, lets 2-D or 3-D physics geometry in front block them: with both kinds the
// nearer blocking hit counts. Main thread; the graphic test shares one scratch list.
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/LayerMask.h"
#include "Scripts/Engine/Core/Ray.h"
#include "Scripts/Engine/UI/EventRaycaster.h"

namespace TrelmEngine
{
class Canvas;
}

namespace CanvasUI
{
class Graphic;
class PhysicsRaycastCache;

enum class RaycastBlocking : int32_t
{
    None = 0,
    Blocking2D = 1,
    Blocking3D = 2,
    All = 3,
};
TARNIX_ENUM(RaycastBlocking)

class GraphicRaycaster : public EventRaycaster
{
    TARNIX_CLASS(GraphicRaycaster, EventRaycaster)
public:
    using GraphicList = Tarnix::List<Graphic*>;

    void Ctor();

    bool GetIgnoreReversedGraphics() { return m_IgnoreReversedGraphics; }
    void SetIgnoreReversedGraphics(bool value) { m_IgnoreReversedGraphics = value; }
    RaycastBlocking GetBlockingObjects() { return m_BlockingObjects; }
    void SetBlockingObjects(RaycastBlocking value) { m_BlockingObjects = value; }
    TrelmEngine::LayerMask GetBlockingMask() { return m_BlockingMask; }
    void SetBlockingMask(TrelmEngine::LayerMask value) { m_BlockingMask = value; }

    // An overlay canvas's sorting order and its root's render order; else the base's.
    int32_t GetSortOrderPriority() override;
    int32_t GetRenderOrderPriority() override;
    // Null for an overlay canvas and for a camera canvas without its camera; else the canvas's
    // camera, or the main one.
    TrelmEngine::Camera* GetRaycastCamera() override;
    void Raycast(UIPointerEventData* eventData, RaycastResults* results) override;
    // The pointer on the canvas's display: the display-relative position when there is one (and
    // it is on that display), else the event's; false when it lies outside the viewport.
    static bool PointerOnDisplay(TrelmEngine::Vector3 relative, TrelmEngine::Vector2 position, int32_t display, TrelmEngine::Camera* camera,
                                 TrelmEngine::Vector3& pointer);
    // The distance of the nearest physics hit in front of the canvas along the ray, or the
    // largest float.
    float BlockingDistance(TrelmEngine::Ray ray, TrelmEngine::Camera* camera, PhysicsRaycastCache* queries);
    // The graphics under the position that take raycasts, deepest first.
    static void GraphicsUnder(TrelmEngine::Canvas* canvas, TrelmEngine::Camera* camera, TrelmEngine::Vector2 position, GraphicList* found);

    TrelmEngine::Canvas* GetCanvas();

    bool m_IgnoreReversedGraphics;
    RaycastBlocking m_BlockingObjects;
    TrelmEngine::LayerMask m_BlockingMask;
    TrelmEngine::Canvas* m_Canvas;
    GraphicList* m_RaycastResults;

    static inline GraphicList* s_SortedGraphics = nullptr;
};

void RegisterGraphicRaycaster(Tarnix::Image* image);
} // namespace CanvasUI
