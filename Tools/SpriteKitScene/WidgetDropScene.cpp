// The widget-drop kit scene: an item dragged by a replayed finger from one grid into a drop
// container's grid (240 x 160, a kit camera of a pixel a unit with the event camera in UI2D). Grid
// A holds three items in a row of cells 40 apart (red, green and blue swatches 30 x 30, each with
// its 2-D box and a UIDragAndDropItem); below it container B (a dark swatch 160 x 50 with its 2-D
// box and a UIDragAndDropContainer) reparents what is dropped on it to its own grid. A panel above
// both carries the UIDragAndDropRoot that a dragged item rides in. The finger presses the green
// item, moves it down and right in four steps onto B and lifts. Probes: both grids before the
// drag; the item under the finger while A has closed its gap; and in the frame after the drop the
// item drawn in B's first cell, A still closed and nothing left where the finger lifted.

#include "Platform/Tarnix/Collector.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/WidgetSwatch.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/events/UIDragAndDropItem.h"
#include "Scripts/Kits/Oxbel/layout/UIGrid.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Pennaro/camera/pnroCamera.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"
#include "Tools/SpriteKitScene/KitWidgetSprite.h"

#include <string>

namespace
{
using Tarnix::Collector;
namespace TE = TrelmEngine;

constexpr int kWidth = 240, kHeight = 160;
constexpr KitTexel kBackground = {20, 22, 30, 255};
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, 1.0f};

// The grids: cells 40 apart in a row, the first cell on the grid's object.
constexpr float kCell = 40;
constexpr float kGridAX = -80, kGridAY = 40;
constexpr int kItemSize = 30;
struct Item
{
    const char* name;
    KitTexel colour;
};
constexpr Item kItems[] = {{"Red", {230, 50, 50, 255}}, {"Green", {50, 200, 70, 255}}, {"Blue", {60, 90, 230, 255}}};
constexpr int kItemCount = 3, kDragged = 1;
// Container B and its grid's first cell.
constexpr float kContainerX = 20, kContainerY = -40;
constexpr int kContainerWidth = 160, kContainerHeight = 50;
constexpr KitTexel kContainerColour = {70, 70, 80, 255};
constexpr float kGridBX = kContainerX - 60, kGridBY = kContainerY;

// The replay: down on the green item before tick 5, 15 right and 20 down before each of the next
// four ticks (off the item at the first step, which starts the drag), up where it stopped a tick
// later. Tick t's frame is captured as frame t + 2 (README.md).
constexpr int kPressTick = 5, kSteps = 4, kLiftTick = kPressTick + kSteps + 1;
constexpr float kStepX = 15, kStepY = -20;
constexpr int kFrameOfTick = 2;
constexpr int kProbedStep = 3;
constexpr int kDragFrame = kPressTick + kProbedStep + kFrameOfTick;
// The grid lays out again in its next update: the frame after the drop shows it.
constexpr int kDroppedFrame = kLiftTick + kFrameOfTick + 1;
constexpr int kFrames = kDroppedFrame + 3;

float CellAX(int cell)
{
    return kGridAX + kCell * float(cell);
}

KitTexel WhiteTexel(int, int)
{
    return {255, 255, 255, 255};
}

Game::WidgetSwatch* AddSwatch(KitSceneBuilder& builder, TE::GameObject* object, int w, int h, KitTexel colour, int depth, TE::Material* material)
{
    auto* swatch = builder.AddScript<Game::WidgetSwatch>(object);
    if (swatch == nullptr)
        return nullptr;
    swatch->width = w;
    swatch->height = h;
    swatch->depth = depth;
    swatch->color = KitColour(colour);
    Collector::StoreReference(&swatch->material, material);
    return swatch;
}

Oxbel::UIGrid* AddGrid(KitSceneBuilder& builder, TE::GameObject* object)
{
    auto* grid = builder.AddScript<Oxbel::UIGrid>(object);
    if (grid == nullptr)
        return nullptr;
    grid->arrangement = int32_t(Oxbel::UIGrid::Arrangement::Horizontal);
    grid->maxPerLine = 0;
    grid->cellWidth = kCell;
    grid->cellHeight = kCell;
    return grid;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    Pennaro::pnroCamera* camera = builder.AddKitCamera("Camera", kView.x, kView.y, 1.0f, kBackground, kWidth, kHeight);
    auto* events = camera != nullptr ? builder.AddScript<Oxbel::UICamera>(camera->GetGameObject()) : nullptr;
    if (events == nullptr)
    {
        error = "the event camera could not be added";
        return false;
    }
    events->raycastMode = int32_t(Oxbel::RaycastMode::UI2D);
    Texture2D* page = builder.AddAtlasPage("white page", 2, 2, &WhiteTexel, error);
    Material* pageMaterial = page != nullptr ? builder.AddMaterial("widgets", *page, KitShader::Widgets, error) : nullptr;
    if (pageMaterial == nullptr)
        return false;
    auto* material = static_cast<TE::Material*>(Scripting::ScriptingWrapperFor(pageMaterial));

    TE::GameObject* boardObject = builder.AddGameObject("Board", Vector3f(0, 0, 0));
    TE::GameObject* dragObject = builder.AddGameObject("Drag Root", Vector3f(0, 0, 0));
    auto* board = builder.AddScript<Oxbel::UIPanel>(boardObject);
    auto* dragPanel = builder.AddScript<Oxbel::UIPanel>(dragObject);
    if (board == nullptr || dragPanel == nullptr || builder.AddScript<Oxbel::UIDragAndDropRoot>(dragObject) == nullptr)
    {
        error = "the panels or the drag root could not be added";
        return false;
    }
    dragPanel->depth = 1;

    TE::GameObject* gridA = builder.AddGameObject("Grid A", Vector3f(kGridAX, kGridAY, 0), {}, boardObject);
    TE::GameObject* containerObject = builder.AddGameObject("B", Vector3f(kContainerX, kContainerY, 0), {}, boardObject);
    TE::GameObject* gridB = builder.AddGameObject("Grid B", Vector3f(kGridBX - kContainerX, kGridBY - kContainerY, 0), {}, containerObject);
    auto* container = builder.AddScript<Oxbel::UIDragAndDropContainer>(containerObject);
    if (AddGrid(builder, gridA) == nullptr || AddGrid(builder, gridB) == nullptr || container == nullptr ||
        AddSwatch(builder, containerObject, kContainerWidth, kContainerHeight, kContainerColour, 0, material) == nullptr ||
        !builder.AddBoxCollider2D(containerObject, kContainerWidth, kContainerHeight))
    {
        error = "the grids or the container could not be made";
        return false;
    }
    Collector::StoreReference(&container->reparentTarget, gridB->GetTransform());
    for (int i = 0; i < kItemCount; ++i)
    {
        TE::GameObject* object = builder.AddGameObject(kItems[i].name, Vector3f(kCell * float(i), 0, 0), {}, gridA);
        if (AddSwatch(builder, object, kItemSize, kItemSize, kItems[i].colour, 1, material) == nullptr || !builder.AddBoxCollider2D(object, kItemSize, kItemSize) ||
            builder.AddScript<Oxbel::UIDragAndDropItem>(object) == nullptr)
        {
            error = std::string("the item ") + kItems[i].name + " could not be made";
            return false;
        }
    }
    return true;
}

float FingerX(int step)
{
    return CellAX(kDragged) + kStepX * float(step);
}

float FingerY(int step)
{
    return kGridAY + kStepY * float(step);
}

KitTouch At(int tick, int phase, float worldX, float worldY)
{
    return {tick, 0, phase, KitPixelX(kView, worldX) + 0.5f, KitPixelY(kView, worldY) + 0.5f};
}

std::vector<KitTouch> Touches()
{
    std::vector<KitTouch> touches = {At(kPressTick, 0, FingerX(0), FingerY(0))};
    for (int step = 1; step <= kSteps; ++step)
        touches.push_back(At(kPressTick + step, 1, FingerX(step), FingerY(step)));
    touches.push_back(At(kLiftTick, 3, FingerX(kSteps), FingerY(kSteps)));
    return touches;
}

KitProbe Probe(int frame, float x, float y, KitTexel t, const std::string& what)
{
    return {frame, KitPixelX(kView, x), KitPixelY(kView, y), t.r, t.g, t.b, t.a, 1, "frame " + std::to_string(frame) + ": " + what};
}

// A swatch's centre and the pixels just inside its left and right edges, centred at (x, y).
void AddSwatchProbes(std::vector<KitProbe>& probes, int frame, float x, float y, KitTexel colour, const std::string& what)
{
    const float half = kItemSize / 2.0f;
    probes.push_back(Probe(frame, x, y, colour, what + " at its centre"));
    probes.push_back(Probe(frame, x - half, y, colour, what + " at its left edge"));
    probes.push_back(Probe(frame, x + half - 1, y, colour, what + " at its right edge"));
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    const KitTexel green = kItems[kDragged].colour;
    // Before the drag: A full, B empty.
    for (int i = 0; i < kItemCount; ++i)
        AddSwatchProbes(probes, 3, CellAX(i), kGridAY, kItems[i].colour, std::string("A's cell ") + std::to_string(i) + ", " + kItems[i].name);
    probes.push_back(Probe(3, kGridBX, kGridBY, kContainerColour, "B's first cell, empty"));
    probes.push_back(Probe(3, CellAX(kItemCount), kGridAY, kBackground, "past A's last item"));
    // Dragging: the item under the finger, A closed up behind it.
    AddSwatchProbes(probes, kDragFrame, FingerX(kProbedStep), FingerY(kProbedStep), green, "the dragged item under the finger");
    for (int frame : {kDragFrame, kDroppedFrame, kFrames})
    {
        AddSwatchProbes(probes, frame, CellAX(0), kGridAY, kItems[0].colour, "A's cell 0, Red");
        AddSwatchProbes(probes, frame, CellAX(1), kGridAY, kItems[2].colour, "A's cell 1, Blue (the gap closed)");
        probes.push_back(Probe(frame, CellAX(2), kGridAY, kBackground, "A's cell 2, empty"));
    }
    // Dropped: in B's first cell, nothing where the finger let go.
    for (int frame : {kDroppedFrame, kFrames})
    {
        AddSwatchProbes(probes, frame, kGridBX, kGridBY, green, "the dropped item in B's first cell");
        probes.push_back(Probe(frame, FingerX(kSteps), FingerY(kSteps), kContainerColour, "B where the finger lifted"));
    }
    return probes;
}
} // namespace

extern const KitScene kWidgetDropScene = {
    "widget-drop",
    "an item dragged by a replayed finger from one grid and dropped on a container: it takes the container grid's first cell and the first grid closes its gap",
    kFrames, kWidth, kHeight, &Write, &Probes, {}, &Touches,
};
