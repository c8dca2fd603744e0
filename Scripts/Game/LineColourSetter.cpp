/*
 * Colours the line renderer on its own object once, when the behaviour starts.
 */
#include "Scripts/Game/LineColourSetter.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/SpriteRenderer.h"
#include "Scripts/Game/GameNames.h"

namespace Game
{
namespace TE = TrelmEngine;

void LineColourSetter::Start()
{
    TE::LineRenderer* line = GetComponent<TE::LineRenderer>();
    // An object without a line renderer is left alone, with no message.
    if (TE::Object::op_Equality(line, nullptr))
        return;
    // Both ends are set in one call, so neither keeps its stored colour.
    line->SetColors(startColor, endColor);
}

void RegisterLineColourSetter(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<LineColourSetter>(game, GameNames::kNamespace, GameNames::kLineColourSetterClass)
        .Field("startColor", &LineColourSetter::startColor)
        .Field("endColor", &LineColourSetter::endColor)
        .Method("Start", &LineColourSetter::Start);
}
} // namespace Game
