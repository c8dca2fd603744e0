#include "Scripts/Kits/Targeting/TargetingScripts.h"

#include "Scripts/Kits/Targeting/HitEffect.h"
#include "Scripts/Kits/Targeting/InstanceSpawner.h"
#include "Scripts/Kits/Targeting/Target.h"
#include "Scripts/Kits/Targeting/TargetComparer.h"
#include "Scripts/Kits/Targeting/Targetable.h"

void RegisterTargetingScripts(Tarnix::Image* game)
{
    // Field and parameter types before their users: the record names the Targetable class.
    Targeting::DeclareTargetable(game);
    Targeting::RegisterTarget(game);
    Targeting::RegisterHitEffect(game);
    Targeting::RegisterTargetableMembers();
    Targeting::RegisterTargetComparer(game);
    Targeting::RegisterInstanceSpawner(game);
}
