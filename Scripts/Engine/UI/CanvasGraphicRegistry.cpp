/*
 * Keeps one set of graphics per canvas in a dictionary that is created on first use. Adding a
 * graphic creates the canvas's set when needed, removing the last one drops the entry, and a
 * lookup never creates an entry.
 */
#include "Scripts/Engine/UI/CanvasGraphicRegistry.h"

#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/UI/CanvasBehaviour.h"
#include "Scripts/Engine/UI/Graphic.h"
#include "Scripts/Engine/UIModule/Canvas.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;

CanvasGraphicRegistry::SetMap* CanvasGraphicRegistry::Sets()
{
    if (s_Sets == nullptr)
        Tarnix::Collector::StoreReference(&s_Sets, SetMap::New());
    return s_Sets;
}

void CanvasGraphicRegistry::AddGraphicToCanvas(TE::Canvas* canvas, Graphic* graphic)
{
    if (!IsAlive(canvas))
        return;
    GraphicSet* set = nullptr;
    if (!Sets()->TryGetValue(canvas, set))
    {
        set = GraphicSet::New();
        Sets()->Add(canvas, set);
    }
    set->AddUnique(graphic);
}

void CanvasGraphicRegistry::RemoveGraphicFromCanvas(TE::Canvas* canvas, Graphic* graphic)
{
    // A destroyed canvas keeps its key: the entry is still found and emptied.
    GraphicSet* set = nullptr;
    if (canvas == nullptr || !Sets()->TryGetValue(canvas, set))
        return;
    set->Remove(graphic);
    // A later add creates a new set, so a set obtained earlier from GraphicsOfCanvas no longer
    // follows the canvas.
    if (set->Count() == 0)
        Sets()->Remove(canvas);
}

CanvasGraphicRegistry::GraphicSet* CanvasGraphicRegistry::GraphicsOfCanvas(TE::Canvas* canvas)
{
    GraphicSet* set = nullptr;
    if (canvas != nullptr && Sets()->TryGetValue(canvas, set))
        return set;
    // This set is shared by every canvas without an entry: a graphic added to it would show up for
    // all of them.
    if (s_Empty == nullptr)
        Tarnix::Collector::StoreReference(&s_Empty, GraphicSet::New());
    return s_Empty;
}
} // namespace CanvasUI
