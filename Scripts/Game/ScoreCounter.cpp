/*
 * Adds step to a running score once per Update and writes the prefixed number to a text label; the
 * registration exposes the fields and Update by name.
 */
#include "Scripts/Game/ScoreCounter.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"

#include <climits>
#include <string>

namespace Game
{
namespace TE = TrelmEngine;

void ScoreCounter::Update()
{
    // (Held to the int range: a stored step may be anything.)
    const int64_t next = int64_t(score) + step;
    // With score 2147483640 and step 10 the wide sum is 2147483650, so score stops at 2147483647.
    score = int32_t(next > INT32_MAX ? INT32_MAX : next < INT32_MIN ? INT32_MIN : next);
    Oxbel::UILabel* label = target;
    // The score has already moved by here, so counting needs no label.
    if (TE::Object::op_Equality(label, nullptr))
        return;
    const std::string shown = Tarnix::Utf8Of(prefix) + std::to_string(score);
    label->SetText(Tarnix::String::New(shown.c_str()));
}

void RegisterScoreCounter(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<ScoreCounter>(game, GameNames::kNamespace, GameNames::kScoreCounterClass)
        .Field("target", &ScoreCounter::target)
        .Field("prefix", &ScoreCounter::prefix)
        .Field("step", &ScoreCounter::step)
        .Field("score", &ScoreCounter::score)
        .Method("Update", &ScoreCounter::Update);
}
} // namespace Game
