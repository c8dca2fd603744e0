#pragma once
// ObjectDisposal: how the canvas UI components destroy engine objects. A game object is first
// taken out of its parent so it stops counting at once; playing, the destruction is deferred to
// the frame's end. This system never runs as an editor, so the "now" form defers as well.
namespace TrelmEngine
{
class Object;
}

namespace CanvasUI
{
namespace ObjectDisposal
{
// Null or destroyed objects are ignored by both.
void DestroyObject(TrelmEngine::Object* object);
void DestroyObjectNow(TrelmEngine::Object* object);
} // namespace ObjectDisposal
} // namespace CanvasUI
