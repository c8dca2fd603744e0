#pragma once
// The script Collision of a collision message (IPhysics::ConvertCollision), and the release of
// the cached objects that reused callbacks fill. Main thread.

namespace Tarnix
{
class Object;
}
struct ContactRecord;

// Null without the script classes.
Tarnix::Object* ConvertCollision(const ContactRecord& record);
// The cached Collision object and contact array go, and the script classes are looked up again.
void ReleaseCollisionScriptObjects();
