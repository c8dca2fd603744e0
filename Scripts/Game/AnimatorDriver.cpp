/*
 * Feeds an animator scripted input by frame number and reports the state that results. Update
 * advances the counter and sets the parameters; LateUpdate only reads the counter, so its line
 * describes the frame whose input was just given. Without an animator the frames are still
 * counted, and LateUpdate says so in place of the state line.
 */
#include "Scripts/Game/AnimatorDriver.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Animation/Animator.h"
#include "Scripts/Game/GameNames.h"

#include <cstdio>

namespace Game
{
namespace TE = TrelmEngine;

void AnimatorDriver::Update()
{
    const int32_t frame = ++frames;
    TE::Animator* driven = animator;
    if (TE::Object::op_Equality(driven, nullptr))
        return;
    // The last condition keeps the divisor above zero; with rampLast equal to rampFirst no value
    // is set at all. For a ramp from 10 to 20, frame 10 gives 0, frame 15 gives 0.5 and frame 20
    // gives 1. Outside the range the parameter is left alone.
    if (frame >= rampFirst && frame <= rampLast && rampLast > rampFirst)
        driven->SetFloatID(TE::Animator::StringToHash(Tarnix::String::New(GameNames::kAnimatorSpeedParameter)), float(frame - rampFirst) / float(rampLast - rampFirst));
    if (frame == jumpFrame)
        driven->SetTriggerString(Tarnix::String::New(GameNames::kAnimatorJumpTrigger));
}

void AnimatorDriver::LateUpdate()
{
    TE::Animator* driven = animator;
    if (TE::Object::op_Equality(driven, nullptr))
    {
        std::printf("AnimatorDriver: frame %d: no animator\n", int(frames));
        std::fflush(stdout);
        return;
    }
    const TE::AnimatorStateInfo state = driven->GetAnimatorStateInfo(0);
    std::printf("animator %d %d %.9g %d\n", int(frames), int(state.m_Name), double(state.m_NormalizedTime), driven->IsInTransition(0) ? 1 : 0);
    std::fflush(stdout);
}

void RegisterAnimatorDriver(Tarnix::Image* game)
{
    namespace FieldAttributes = Tarnix::FieldAttributes;
    Tarnix::ClassBuilder<AnimatorDriver>(game, GameNames::kNamespace, GameNames::kAnimatorDriverClass)
        .Field("animator", &AnimatorDriver::animator)
        .Field("rampFirst", &AnimatorDriver::rampFirst)
        .Field("rampLast", &AnimatorDriver::rampLast)
        .Field("jumpFrame", &AnimatorDriver::jumpFrame)
        .Field("frames", &AnimatorDriver::frames, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Method("Update", &AnimatorDriver::Update)
        .Method("LateUpdate", &AnimatorDriver::LateUpdate);
}
} // namespace Game
