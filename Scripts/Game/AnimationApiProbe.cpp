/*
 * Prints how the animation script types behave when freshly made, with no animated object
 * involved. Start wraps the null handle in eight playable types, compares two mixers built from
 * it, then prints the initial fields of an animation event and of a controller parameter. The text
 * goes through small formatting helpers to one line writer, so the output has a fixed order and
 * form that can be compared between runs.
 */
#include "Scripts/Game/AnimationApiProbe.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Animation/AnimationEvent.h"
#include "Scripts/Engine/Animation/AnimationPlayables.h"
#include "Scripts/Engine/Animation/Animator.h"
#include "Scripts/Game/GameNames.h"

#include <cstdio>
#include <string>

namespace Game
{
namespace TE = TrelmEngine;
namespace Animations = TrelmEngine::Animations;
using TrelmEngine::Playables::PlayableHandle;

// Named, not anonymous: files compiled together must not meet each other's helpers.
namespace AnimationApiProbeLines
{
void ProbeLine(const std::string& line)
{
    std::printf("AnimationApiProbe: %s\n", line.c_str());
    // Flushing after each line keeps what was printed so far if a later step ends the process.
    std::fflush(stdout);
}

const char* Flag(bool value) { return value ? "True" : "False"; }

// Keeps null and empty apart: a null string prints as null, an empty one as two quotes with
// nothing between.
std::string Quoted(Tarnix::String* text) { return text != nullptr ? "'" + Tarnix::Utf8Of(text) + "'" : "null"; }

std::string Number(float value)
{
    char text[32];
    // %g gives up to six significant digits and drops trailing zeros, so 0 prints as 0 and 0.1f as
    // 0.1. The longest results, such as -3.40282e+38, fit easily in the buffer.
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// Built from the null handle, the value keeps it.
template<class P>
void ProbeNullHandle(const char* name)
{
    P playable{};
    // These are value types whose script constructor is an ordinary method, so the zeroed value
    // has to be constructed explicitly before its handle is read.
    playable.Ctor(PlayableHandle::GetNull());
    ProbeLine(std::string(name) + " from the null handle: holds the null handle " +
              Flag(PlayableHandle::op_Equality(playable.GetHandle(), PlayableHandle::GetNull())));
}
} // namespace AnimationApiProbeLines

void AnimationApiProbe::Start()
{
    namespace Probe = AnimationApiProbeLines;
    Probe::ProbeNullHandle<Animations::AnimationLayerMixerPlayable>("AnimationLayerMixerPlayable");
    Probe::ProbeNullHandle<Animations::AnimationMixerPlayable>("AnimationMixerPlayable");
    Probe::ProbeNullHandle<Animations::AnimationMotionXToDeltaPlayable>("AnimationMotionXToDeltaPlayable");
    Probe::ProbeNullHandle<Animations::AnimationOffsetPlayable>("AnimationOffsetPlayable");
    Probe::ProbeNullHandle<Animations::AnimationPosePlayable>("AnimationPosePlayable");
    Probe::ProbeNullHandle<Animations::AnimationRemoveScalePlayable>("AnimationRemoveScalePlayable");
    Probe::ProbeNullHandle<Animations::AnimationScriptPlayable>("AnimationScriptPlayable");
    Probe::ProbeNullHandle<Animations::AnimatorControllerPlayable>("AnimatorControllerPlayable");

    // Two separate values are built, so a result of True has to come from comparing their contents
    // and not from comparing an object with itself.
    Animations::AnimationMixerPlayable first{};
    first.Ctor(PlayableHandle::GetNull());
    Animations::AnimationMixerPlayable second{};
    second.Ctor(PlayableHandle::GetNull());
    Probe::ProbeLine(std::string("two AnimationMixerPlayable of the null handle: equal ") + Probe::Flag(first.Equals(second)));

    // No field is set between New and the printing, so the line shows what construction alone
    // leaves in the event, including which references are null.
    TE::AnimationEvent* event = TE::AnimationEvent::New();
    Probe::ProbeLine("AnimationEvent: time " + Probe::Number(event->m_Time) + " function " + Probe::Quoted(event->m_FunctionName) + " string " +
              Probe::Quoted(event->m_StringParameter) + " object " + (event->m_ObjectReferenceParameter != nullptr ? "set" : "null") + " float " +
              Probe::Number(event->m_FloatParameter) + " int " + std::to_string(event->m_IntParameter) + " options " + std::to_string(event->m_MessageOptions));

    TE::AnimatorControllerParameter* parameter = TE::AnimatorControllerParameter::New();
    // The type is cast to its number, so the line does not depend on enumeration names. Equals
    // receives the very same object, which covers only the case of a parameter compared with
    // itself.
    Probe::ProbeLine("AnimatorControllerParameter: name " + Probe::Quoted(parameter->GetName()) + " type " + std::to_string(int32_t(parameter->GetType())) + " float " +
              Probe::Number(parameter->m_DefaultFloat) + " int " + std::to_string(parameter->m_DefaultInt) + " bool " + Probe::Flag(parameter->m_DefaultBool) +
              " equals itself " + Probe::Flag(parameter->Equals(parameter)));
}

void RegisterAnimationApiProbe(Tarnix::Image* game)
{
    // Start is the one method the script class exposes; without this entry the engine would have
    // no Start to call by name and nothing would be printed.
    Tarnix::ClassBuilder<AnimationApiProbe>(game, GameNames::kNamespace, GameNames::kAnimationApiProbeClass).Method("Start", &AnimationApiProbe::Start);
}
} // namespace Game
