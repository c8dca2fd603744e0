#pragma once
// CanvasGraphicRegistry: for every canvas, the set of graphics drawn on it while they are
// enabled; the graphic raycaster reads it. A canvas without graphics answers one shared empty
// set. Main thread.
#include "Platform/Tarnix/Dictionary.h"
#include "Scripts/Engine/UI/IndexedList.h"

namespace TrelmEngine
{
class Canvas;
}

namespace CanvasUI
{
class Graphic;

class CanvasGraphicRegistry
{
public:
    using GraphicSet = IndexedList<Graphic*>;

    // A canvas that is null or destroyed is ignored; a graphic is held once.
    static void AddGraphicToCanvas(TrelmEngine::Canvas* canvas, Graphic* graphic);
    // An emptied set takes its canvas's entry with it.
    static void RemoveGraphicFromCanvas(TrelmEngine::Canvas* canvas, Graphic* graphic);
    static GraphicSet* GraphicsOfCanvas(TrelmEngine::Canvas* canvas);
    // Canvases with a set.
    static int32_t CanvasCount() { return Sets()->Count(); }

private:
    using SetMap = Tarnix::Dictionary<TrelmEngine::Canvas*, GraphicSet*>;
    static SetMap* Sets();

    static inline SetMap* s_Sets = nullptr;
    static inline GraphicSet* s_Empty = nullptr;
};
} // namespace CanvasUI
