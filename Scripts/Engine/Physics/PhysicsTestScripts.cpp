/*
 * Turns each collision message into a row of object names and makes the probe class known to the
 * scripting runtime. OnCollisionEnter reads the script Collision's members, resolves each to its
 * game object's name and appends the row to a static list that all probes share. Nothing here
 * empties that list, so rows from earlier messages stay in it.
 */
#include "Scripts/Engine/Physics/PhysicsTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/BaseClasses/Object.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"

namespace PhysicsScriptTesting
{
namespace
{
// The name of the game object the wrapper's native object is or belongs to.
std::string NameOf(TrelmEngine::Object* wrapper)
{
    // Tested before the native pointer is read, since the line below dereferences it.
    if (!TrelmEngine::Object::op_Implicit(wrapper))
        return "-";
    return static_cast<::Object*>(wrapper->GetNativePointer())->GetName();
}

std::string OwnerOf(TrelmEngine::Component* component)
{
    return TrelmEngine::Object::op_Implicit(component) ? NameOf(component->GetGameObject()) : "-";
}
} // namespace

void CollisionProbe::OnCollisionEnter(TrelmEngine::Collision* collision)
{
    // Stores strings, not wrappers, so a row stays readable after its objects are destroyed.
    s_Received.push_back({OwnerOf(this), OwnerOf(collision->GetRigidbody()), OwnerOf(collision->GetCollider()),
                          OwnerOf(collision->GetTransform()), NameOf(collision->GetGameObject())});
}

void RegisterPhysicsTestScripts()
{
    // A function-local static runs its initialiser once, so repeated calls do not register the
    // class again.
    static const bool s_Registered = [] {
        Tarnix::ClassBuilder<CollisionProbe>(Tarnix::Image::Find(Tarnix::kGameImageFileName), "Game", "CollisionProbe")
            .Method("OnCollisionEnter", &CollisionProbe::OnCollisionEnter);
        return true;
    }();
    (void)s_Registered;
}
} // namespace PhysicsScriptTesting
