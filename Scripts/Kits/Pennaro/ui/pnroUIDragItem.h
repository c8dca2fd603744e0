#pragma once
// pnroUIDragItem: drags its object with a touch or the mouse. A press on its UI item starts the
// drag, the end of that touch stops it, and in between the object follows the pointer once a
// frame after the UI manager's input dispatch, keeping the grab offset and its own depth. The
// per-frame handler is held only while dragging and is dropped on disable and destroy, so the
// manager never calls a destroyed item. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
}

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroUIItem;

class pnroUIDragItem : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroUIDragItem, TE::MonoBehaviour)
public:
    // Where the object would be now: the pointer at the object's depth, plus the grab offset.
    // No UI camera seeing the object's layer is a null reference.
    TE::Vector3 PointerWorldPosition();
    void BeginDrag();
    void EndDrag();
    void FollowPointer();

    void OnEnable();
    void OnDisable();
    void OnDestroy() { LeaveFrameEvent(); }

    pnroUIItem* boundItem;
    TE::Vector3 grabOffset;
    bool dragging;

private:
    void LeaveFrameEvent();
};

void RegisterUIDragItem(Tarnix::Image* game);
} // namespace Pennaro
