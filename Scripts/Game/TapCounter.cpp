/*
 * Keeps a running tap count and writes it to an optional text object, with both members registered
 * as fields beside the method.
 */
#include "Scripts/Game/TapCounter.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/UI/Text.h"
#include "Scripts/Game/GameNames.h"

#include <string>

namespace Game
{
namespace TE = TrelmEngine;

void TapCounter::Increment()
{
    // Counted before the text is tested, so taps add up even with no text set.
    ++taps;
    if (TE::Object::op_Implicit(text))
        text->SetText(Tarnix::String::New(("Taps: " + std::to_string(taps)).c_str()));
}

void RegisterTapCounter(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<TapCounter>(game, GameNames::kNamespace, GameNames::kTapCounterClass)
        .Field("text", &TapCounter::text)
        .Field("taps", &TapCounter::taps)
        .Method("Increment", &TapCounter::Increment);
}
} // namespace Game
