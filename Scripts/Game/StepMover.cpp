/*
 * Moves the object's transform along x by a fixed amount each Update and registers the class with
 * its one field and one method.
 */
#include "Scripts/Game/StepMover.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Game/GameNames.h"

namespace Game
{
namespace TE = TrelmEngine;

void StepMover::Update()
{
    TE::Transform* transform = GetTransform();
    if (TE::Object::op_Equality(transform, nullptr))
        return;
    TE::Vector3 position = transform->GetPosition();
    // No frame time enters here: a step of 2 covers 120 units in 60 updates, however long those
    // take.
    position.x += step;
    transform->SetPosition(position);
}

void RegisterStepMover(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<StepMover>(game, GameNames::kNamespace, GameNames::kStepMoverClass)
        .Field("step", &StepMover::step)
        .Method("Update", &StepMover::Update);
}
} // namespace Game
