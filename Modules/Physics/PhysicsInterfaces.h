#pragma once
// The module's interface objects: IRaycast (PhysXRaycast) and IPhysics, published at the
// manager's class start-up and withdrawn at its clean-up. Main thread.

void PublishPhysicsInterfaces();
void WithdrawPhysicsInterfaces();
