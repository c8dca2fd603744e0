/*
 * Keeps the module's two state objects as function statics, each built when first asked for.
 */
#include "Modules/Physics/PhysicsGlobals.h"

PhysicsKitState& GetPhysicsKitState()
{
    static PhysicsKitState state;
    return state;
}

PhysicsGlobals& GetPhysicsGlobals()
{
    static PhysicsGlobals globals;
    return globals;
}

PhysicsKit::CpuDispatcher& GetPhysicsKitDispatcher()
{
    return GetPhysicsKitState().dispatcher;
}
