/*
 * Runs up to four layout steps once, in Start, through the widget kit's static tools. The steps
 * run in a fixed order, so if two fields name the same object, the later step works on the result
 * of the earlier one. A step whose objects are not set is passed over and the rest still run.
 */
#include "Scripts/Game/WidgetArranger.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

namespace Game
{
namespace TE = TrelmEngine;

namespace
{
bool Set(TE::Object* object)
{
    return TE::Object::op_Implicit(object);
}
} // namespace

void WidgetArranger::Start()
{
    // Each tool calls out to the widgets (their change callbacks): this behaviour and the objects
    // are checked again before each step.
    if (Set(resized))
        Oxbel::OxbelMath::ResizeWidget(resized, resizeHandle, resizeDrag.x, resizeDrag.y);
    // The test of this stands first because the fields after it are read through this. The first
    // step needs no such test, as no tool has run yet.
    if (Set(this) && Set(moved))
        Oxbel::OxbelMath::MoveRect(moved, move.x, move.y);
    if (Set(this) && Set(fitted) && Set(fitCamera))
        Oxbel::OxbelTools::FitOnScreen(fitCamera, fitted, false, true);
    // The popup's own local z is passed in, and it is read only once placed has passed its test.
    if (Set(this) && Set(placed))
        Oxbel::OxbelTools::PlaceOnScreen(nullptr, placed, placeAt.x, placeAt.y, placed->GetLocalPosition().z);
}

void RegisterWidgetArranger(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<WidgetArranger>(game, GameNames::kNamespace, GameNames::kWidgetArrangerClass)
        .Field("resized", &WidgetArranger::resized)
        .Field("resizeHandle", &WidgetArranger::resizeHandle)
        .Field("resizeDrag", &WidgetArranger::resizeDrag)
        .Field("moved", &WidgetArranger::moved)
        .Field("move", &WidgetArranger::move)
        .Field("fitted", &WidgetArranger::fitted)
        .Field("fitCamera", &WidgetArranger::fitCamera)
        .Field("placed", &WidgetArranger::placed)
        .Field("placeAt", &WidgetArranger::placeAt)
        .Method("Start", &WidgetArranger::Start);
}
} // namespace Game
