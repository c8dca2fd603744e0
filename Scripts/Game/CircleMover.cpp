/*
 * Moves its object round a circle by one fixed angle per Update, whatever time the frame took,
 * with the running angle kept in the field itself.
 */
#include "Scripts/Game/CircleMover.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Game/GameNames.h"

#include <cmath>

namespace Game
{
namespace TE = TrelmEngine;

void CircleMover::Update()
{
    TE::Transform* transform = GetTransform();
    if (TE::Object::op_Equality(transform, nullptr))
        return;
    // Advanced before it is used, so the stored start angle itself is not shown: with centre (0,
    // 0), radius 2, angle 0 and step pi/2, the first Update places the object at (0, 2).
    angle += step;
    TE::Vector3 position;
    position.x = centerX + radius * std::cos(angle);
    position.y = centerY + radius * std::sin(angle);
    position.z = 0.0f;
    transform->SetPosition(position);
}

void RegisterCircleMover(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<CircleMover>(game, GameNames::kNamespace, GameNames::kCircleMoverClass)
        .Field("centerX", &CircleMover::centerX)
        .Field("centerY", &CircleMover::centerY)
        .Field("radius", &CircleMover::radius)
        .Field("angle", &CircleMover::angle)
        .Field("step", &CircleMover::step)
        .Method("Update", &CircleMover::Update);
}
} // namespace Game
