#pragma once
// The once-a-frame rebuild of the canvas UI. Elements never rebuild when they change: they mark
// themselves dirty and queue here; RunRebuilds (run as the canvases are about to render) drops
// the invalid, runs the layout phases over the layout queue sorted parents first, the clipping
// cull, then the render phases over the graphic queue, and ends both with their completion
// calls. An element's failure is logged with its transform and the pass goes on. Elements are
// any objects implementing ICanvasRebuildElement, called by their operations' names. Main
// thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/UI/IndexedList.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Transform;
}

namespace CanvasUI
{
enum class RebuildPhase : int32_t
{
    PreLayout = 0,
    Layout = 1,
    PostLayout = 2,
    PreRender = 3,
    PreRenderLate = 4,
};
TARNIX_ENUM(RebuildPhase)

// Operations in slot order: Rebuild(RebuildPhase), get_transform, OnLayoutComplete,
// OnGraphicUpdateComplete, IsDestroyed.
struct ICanvasRebuildElement
{
    TARNIX_INTERFACE(ICanvasRebuildElement)
};

// The element operations, called on any implementing object.
namespace RebuildElement
{
void Rebuild(Tarnix::Object* element, RebuildPhase phase);
TrelmEngine::Transform* TransformOf(Tarnix::Object* element);
void OnLayoutComplete(Tarnix::Object* element);
void OnGraphicUpdateComplete(Tarnix::Object* element);
bool IsDestroyed(Tarnix::Object* element);
// Not null, and alive when it is an engine object.
bool IsValid(Tarnix::Object* element);
} // namespace RebuildElement

class CanvasRebuildRegistry : public Tarnix::Object
{
    TARNIX_CLASS(CanvasRebuildRegistry, Tarnix::Object)
public:
    using Queue = IndexedList<Tarnix::Object*>;

    // False when the element is queued already. Layout registration is taken at any time.
    static bool RegisterForLayoutRebuild(Tarnix::Object* element) { return TryRegisterForLayoutRebuild(element); }
    static bool TryRegisterForLayoutRebuild(Tarnix::Object* element);
    // During the render phases: logs the refusal and answers false.
    static bool RegisterForGraphicRebuild(Tarnix::Object* element) { return TryRegisterForGraphicRebuild(element); }
    static bool TryRegisterForGraphicRebuild(Tarnix::Object* element);
    // Each side in turn: during its own phases logs the refusal and keeps the element; otherwise
    // the element's completion call, then its removal (also when it was not queued).
    static void UnregisterFromRebuild(Tarnix::Object* element);
    static bool LayoutPassRunning() { return s_PerformingLayout; }
    static bool GraphicPassRunning() { return s_PerformingGraphics; }
    // The frame's rebuild, run from the canvases' will-render event from the registry's first use.
    static void RunRebuilds();

    static Queue* LayoutQueue();
    static Queue* GraphicQueue();

private:
    static void Subscribe();
    static void DropInvalidElements();
    static void RunPhases(Queue* queue, RebuildPhase first, RebuildPhase last);

    static inline bool s_PerformingLayout = false;
    static inline bool s_PerformingGraphics = false;
    static inline Queue* s_LayoutQueue = nullptr;
    static inline Queue* s_GraphicQueue = nullptr;
};

// RebuildPhase, the element interface and the registry's static class.
void RegisterCanvasRebuildRegistry(Tarnix::Image* image);
} // namespace CanvasUI
