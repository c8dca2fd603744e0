#pragma once
// pnroUILayout: a resizable rectangle in the object's local space, kept with its origin at the
// top-left corner (every edge move shifts the object so the left edge is at x = 0 and the top
// edge at y = 0). Moving its edges carries the registered children along by the edges they are
// pinned to: sprites and masks are resized, nested layouts moved edge by edge, plain objects
// moved. pnroUILayoutSlot registers one child. Nothing runs per frame. Main thread.
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIEvents.h"

namespace Tarnix
{
class Image;
template<class T>
class List;
} // namespace Tarnix

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroBaseSprite;
class pnroUILayout;
class pnroUIMask;

// (Vector3 deltaMin, Vector3 deltaMax) -> nothing.
class pnroUILayoutSignal : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(pnroUILayoutSignal, Tarnix::MulticastDelegate)
};

class pnroUILayoutSlot : public Tarnix::Object
{
    TARNIX_CLASS(pnroUILayoutSlot, Tarnix::Object)
public:
    void Ctor();
    // A slot that keeps its child's extent on a sizer's stacking axis.
    static pnroUILayoutSlot* FixedExtentSlot();

    pnroBaseSprite* sprite;
    pnroUIMask* mask;
    pnroUILayout* layout;
    TE::GameObject* target;
    bool pinLeft;
    bool pinRight;
    bool pinTop;
    bool pinBottom;
    // Read by the stacking sizer only.
    bool keepsExtent;
    float sharePercent;
    float growWeight;
    // Scratch of MoveEdges: the target's world position before the layout moved.
    TE::Vector3 lastWorldPos;
};

class pnroUILayout : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroUILayout, TE::MonoBehaviour)
public:
    void Ctor();

    // The slot: moves the corners by the deltas (local space), re-origins the object at the
    // top-left corner, fits the box collider when asked, carries the children (by their pins
    // when carryChildren is set, else only back to where they were in the world) and fires
    // EdgesMoved.
    virtual void MoveEdges(TE::Vector3 deltaMin, TE::Vector3 deltaMax, bool carryChildren);
    // The corners at two world points, through the slot.
    void PlaceCorners(TE::Vector3 worldMin, TE::Vector3 worldMax);
    TE::Vector3 WorldLowCorner();
    TE::Vector3 WorldHighCorner();
    // Zero deltas through the slot: a group arranges its children again.
    void Relayout();
    int32_t get_SlotCount();
    // The rectangle becomes the box collider's, which then follows the edges; the collider and
    // the children stay where they were in the world. Without a box collider nothing changes.
    void AdoptColliderBounds();

    PNRO_UI_EVENT(EdgesMoved, pnroUILayoutSignal, EdgesMoved)

    TE::Vector3 lowCorner;
    TE::Vector3 highCorner;
    Tarnix::List<pnroUILayoutSlot*>* slots;
    bool fitsCollider;
    pnroUILayoutSignal* EdgesMoved;

protected:
    // Adds the corners' change and moves the object by the top-left corner so the rectangle
    // keeps its place in the world; answers that corner.
    TE::Vector3 ShiftCorners(TE::Vector3 deltaMin, TE::Vector3 deltaMax);

private:
    void FitCollider(TE::Vector3 deltaMin, TE::Vector3 deltaMax, TE::Vector3 corner);
    void CarrySlot(pnroUILayoutSlot& slot, TE::Vector3 deltaMin, TE::Vector3 deltaMax, bool carryChildren);
};

void RegisterUILayout(Tarnix::Image* game);
} // namespace Pennaro
