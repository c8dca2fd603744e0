#include "Scripts/Kits/Targeting/TargetingScripts.h"

#include "Scripts/Kits/Targeting/Area.h"
#include "Scripts/Kits/Targeting/CollisionTargetTracker.h"
#include "Scripts/Kits/Targeting/Detonator.h"
#include "Scripts/Kits/Targeting/FireController.h"
#include "Scripts/Kits/Targeting/HitEffect.h"
#include "Scripts/Kits/Targeting/InstanceSpawner.h"
#include "Scripts/Kits/Targeting/LineOfSightModifier.h"
#include "Scripts/Kits/Targeting/Messenger.h"
#include "Scripts/Kits/Targeting/Projectile.h"
#include "Scripts/Kits/Targeting/Target.h"
#include "Scripts/Kits/Targeting/TargetComparer.h"
#include "Scripts/Kits/Targeting/TargetTracker.h"
#include "Scripts/Kits/Targeting/Targetable.h"
#include "Scripts/Kits/Targeting/TargetingEvents.h"
#include "Scripts/Kits/Targeting/TargetingPhysicsBinding.h"
#include "Scripts/Kits/Targeting/TargetingRoutine.h"

void RegisterTargetingScripts(Tarnix::Image* game)
{
    using namespace Targeting;
    // Field and parameter types before their users: the record names the Targetable class; the
    // components' classes (parents first) before the fields that name one another.
    RegisterTargetingEvents(game);
    DeclareTargetable(game);
    RegisterTarget(game);
    RegisterHitEffect(game);
    RegisterTargetableMembers();
    RegisterTargetComparer(game);
    RegisterInstanceSpawner(game);
    RegisterTargetingRoutine(game);
    DeclareTargetTracker(game);
    DeclareArea(game);
    DeclareCollisionTargetTracker(game);
    DeclareDetonator(game);
    DeclareFireController(game);
    DeclareProjectile(game);
    DeclareLineOfSightModifier(game);
    DeclareMessenger(game);
    RegisterTargetTrackerMembers();
    RegisterAreaMembers(game);
    RegisterCollisionTargetTrackerMembers(game);
    RegisterDetonatorMembers(game);
    RegisterFireControllerMembers(game);
    RegisterProjectileMembers(game);
    RegisterLineOfSightModifierMembers(game);
    RegisterMessengerMembers(game);
    SetDetectionAreaCalls(&AreaCleanUpCalls());
    // The seam to 3-D physics, over the engine's colliders, bodies and line cast.
    InstallTargetingPhysicsBinding();
}
