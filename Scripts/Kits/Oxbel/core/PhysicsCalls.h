#pragma once
// The kit's seam to 3-D physics: the calls its widgets make on an object's 3-D collider, which
// the kits' physics binding installs (tests install doubles). Not installed: no 3-D collider is
// found, and widgets fit only their 2-D boxes. Main thread.
#include "Scripts/Engine/Core/VectorTypes.h"

namespace TrelmEngine
{
class Component;
class GameObject;
} // namespace TrelmEngine

namespace Oxbel
{
struct PhysicsCalls
{
    // The object's first 3-D collider of any kind; none without one.
    TrelmEngine::Component* (*colliderOf)(TrelmEngine::GameObject* gameObject) = nullptr;
    bool (*isBox)(TrelmEngine::Component* collider) = nullptr;
    TrelmEngine::Vector3 (*boxCenter)(TrelmEngine::Component* box) = nullptr;
    void (*setBoxCenter)(TrelmEngine::Component* box, TrelmEngine::Vector3 center) = nullptr;
    TrelmEngine::Vector3 (*boxSize)(TrelmEngine::Component* box) = nullptr;
    void (*setBoxSize)(TrelmEngine::Component* box, TrelmEngine::Vector3 size) = nullptr;
};

PhysicsCalls& GetPhysicsCalls();
// The object's 3-D box collider through the seam; none when it has none or nothing is installed.
TrelmEngine::Component* BoxColliderOf(TrelmEngine::GameObject* gameObject);
} // namespace Oxbel
