/*
 * Places the transform afresh on each Update from the engine's frame count and the registered
 * endpoints. Nothing is accumulated between calls, so a skipped Update causes no drift, and a
 * given frame number gives the same pose each time.
 */
#include "Scripts/Game/StreamingCameraMover.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Game/GameNames.h"

#include <algorithm>

namespace Game
{
namespace TE = TrelmEngine;

void StreamingCameraMover::Update()
{
    TE::Transform* transform = GetTransform();
    if (TE::Object::op_Equality(transform, nullptr))
        return;
    const int32_t frame = TE::Time::GetFrameCount();
    // An empty or reversed span jumps to the end at its last frame.
    const float span = float(std::max(lastFrame - firstFrame, 1));
    // With frames 10 to 20, frame 15 gives 0.5 and frame 5 clamps to 0. The lastFrame test comes
    // first because for an empty span, 10 to 10, the division would give 0 at frame 10.
    const float t = frame >= lastFrame ? 1.0f : std::clamp(float(frame - firstFrame) / span, 0.0f, 1.0f);
    const auto lerp = [t](float a, float b) { return a + (b - a) * t; };
    TE::Vector3 position;
    position.Set(lerp(fromX, toX), lerp(fromY, toY), lerp(fromZ, toZ));
    transform->SetPosition(position);
    TE::Vector3 angles;
    // Yaw is blended as a plain number, so 350 to 10 turns back through 180, not across 360.
    angles.Set(0.0f, lerp(fromYaw, toYaw), 0.0f);
    transform->SetEulerAngles(angles);
}

void RegisterStreamingCameraMover(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<StreamingCameraMover>(game, GameNames::kNamespace, GameNames::kStreamingCameraMoverClass)
        .Field("firstFrame", &StreamingCameraMover::firstFrame)
        .Field("lastFrame", &StreamingCameraMover::lastFrame)
        .Field("fromX", &StreamingCameraMover::fromX)
        .Field("fromY", &StreamingCameraMover::fromY)
        .Field("fromZ", &StreamingCameraMover::fromZ)
        .Field("fromYaw", &StreamingCameraMover::fromYaw)
        .Field("toX", &StreamingCameraMover::toX)
        .Field("toY", &StreamingCameraMover::toY)
        .Field("toZ", &StreamingCameraMover::toZ)
        .Field("toYaw", &StreamingCameraMover::toYaw)
        .Method("Update", &StreamingCameraMover::Update);
}
} // namespace Game
