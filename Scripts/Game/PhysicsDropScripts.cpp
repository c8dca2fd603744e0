/*
 * Two independent behaviours run by the engine's physics messages. One recolours a sprite as
 * something enters or leaves its trigger and reports it; the other shifts its body by a fixed
 * offset per fixed update until its step count is used up.
 */
#include "Scripts/Game/PhysicsDropScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Kits/Pennaro/sprites/pnroBaseSprite.h"

#include <cstdio>

namespace Game
{
namespace TE = TrelmEngine;

namespace
{
void Report(const char* message, TE::Component* other)
{
    // A null or destroyed component is reported as "(none)", so its name is not asked for.
    const std::string name = TE::Object::op_Implicit(other) ? Tarnix::Utf8Of(other->GetName()) : std::string("(none)");
    std::printf("trigger: %s %s\n", message, name.c_str());
    std::fflush(stdout);
}
}

void TriggerTinter::OnTriggerEnter(TE::Component* other)
{
    // Without a live indicator only the tint is skipped; the line is still printed.
    if (TE::Object::op_Implicit(indicator))
        indicator->set_color(enterTint);
    Report("OnTriggerEnter", other);
}

void TriggerTinter::OnTriggerExit(TE::Component* other)
{
    if (TE::Object::op_Implicit(indicator))
        indicator->set_color(exitTint);
    Report("OnTriggerExit", other);
}

void KinematicMover::FixedUpdate()
{
    // With steps at 3 the body moves while moved is 0, 1 and 2, then stays. Zero or negative steps
    // never move it.
    if (moved >= steps)
        return;
    TE::Rigidbody* body = GetComponent<TE::Rigidbody>();
    // Returns before the count goes up, so updates without a body use up no steps.
    if (!TE::Object::op_Implicit(body))
        return;
    // Starts from where the body is now, not from a stored origin: x at 1 with a step of 0.5 asks
    // for 1.5.
    const TE::Vector3 at = body->GetPosition();
    body->MovePosition(TE::Vector3{at.x + step.x, at.y + step.y, at.z + step.z});
    ++moved;
}

void RegisterPhysicsDropScripts(Tarnix::Image* game)
{
    namespace MethodAttributes = Tarnix::MethodAttributes;
    Tarnix::ClassBuilder<TriggerTinter>(game, GameNames::kNamespace, GameNames::kTriggerTinterClass)
        .Field("indicator", &TriggerTinter::indicator)
        .Field("enterTint", &TriggerTinter::enterTint)
        .Field("exitTint", &TriggerTinter::exitTint)
        .Method("OnTriggerEnter", &TriggerTinter::OnTriggerEnter, MethodAttributes::Private)
        .Method("OnTriggerExit", &TriggerTinter::OnTriggerExit, MethodAttributes::Private);
    Tarnix::ClassBuilder<KinematicMover>(game, GameNames::kNamespace, GameNames::kKinematicMoverClass)
        .Field("step", &KinematicMover::step)
        .Field("steps", &KinematicMover::steps)
        .Field("moved", &KinematicMover::moved, Tarnix::FieldAttributes::Public | Tarnix::FieldAttributes::NotSerialized)
        .Method("FixedUpdate", &KinematicMover::FixedUpdate, MethodAttributes::Private);
}
} // namespace Game
