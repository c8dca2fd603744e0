/*
 * Prints one sample line of a sprite's transform and colour per LateUpdate and, in one chosen
 * frame, asks an animation component to play a clip. The frame counter moves first, so all output
 * of one call carries the same number. The sample is printed before the clip is requested, so the
 * line of that frame shows the values as they stood before the request.
 */
#include "Scripts/Game/AnimationProbe.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Animation/Animation.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/SpriteRenderer.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Game/GameNames.h"

#include <cstdio>
#include <string>

namespace Game
{
namespace TE = TrelmEngine;

namespace AnimationProbeLines
{
void ProbeLine(int32_t frame, const std::string& text)
{
    // Flushed line by line so that output already written survives if the process ends abruptly.
    std::printf("AnimationProbe: frame %d: %s\n", int(frame), text.c_str());
    std::fflush(stdout);
}
} // namespace AnimationProbeLines

void AnimationProbe::LateUpdate()
{
    // Counted before the renderer test, so frames without a renderer still advance the number that
    // queueFrame is compared with.
    const int32_t frame = ++frames;
    TE::SpriteRenderer* renderer = target;
    if (TE::Object::op_Equality(renderer, nullptr))
    {
        AnimationProbeLines::ProbeLine(frame, "no sprite renderer");
        // This return skips the queue step too: with no renderer in frame queueFrame, the clip is
        // not requested later either, because the test below matches that one frame.
        return;
    }
    TE::Transform* transform = renderer->GetTransform();
    const TE::Vector3 p = transform->GetLocalPosition();
    const TE::Quaternion q = transform->GetLocalRotation();
    const TE::Vector3 s = transform->GetLocalScale();
    const TE::Color c = renderer->GetColor();
    // Nine significant digits are enough to identify a 32-bit float exactly; 0.1f, for example,
    // prints as 0.100000001.
    std::printf("anim %d %.9g %s %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", int(frame), double(TE::Time::GetTime()),
                Tarnix::Utf8Of(renderer->GetName()).c_str(), double(p.x), double(p.y), double(p.z), double(q.x), double(q.y), double(q.z), double(q.w),
                double(s.x), double(s.y), double(s.z), double(c.r), double(c.g), double(c.b), double(c.a));
    std::fflush(stdout);
    if (queuedClip == nullptr || frame != queueFrame)
        return;
    const std::string clip = Tarnix::Utf8Of(queuedClip);
    TE::Animation* component = animation;
    if (TE::Object::op_Equality(component, nullptr))
    {
        AnimationProbeLines::ProbeLine(frame, "no animation to queue \"" + clip + "\" on");
        return;
    }
    const bool played = component->Play(queuedClip, TE::PlayMode(1));
    AnimationProbeLines::ProbeLine(frame, "queued \"" + clip + "\": " + (played ? "True" : "False"));
}

void RegisterAnimationProbe(Tarnix::Image* game)
{
    namespace FieldAttributes = Tarnix::FieldAttributes;
    // The counter is marked NotSerialized because it is run-time state, unlike the four fields
    // above it.
    Tarnix::ClassBuilder<AnimationProbe>(game, GameNames::kNamespace, GameNames::kAnimationProbeClass)
        .Field("target", &AnimationProbe::target)
        .Field("animation", &AnimationProbe::animation)
        .Field("queuedClip", &AnimationProbe::queuedClip)
        .Field("queueFrame", &AnimationProbe::queueFrame)
        .Field("frames", &AnimationProbe::frames, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Method("LateUpdate", &AnimationProbe::LateUpdate);
}
} // namespace Game
