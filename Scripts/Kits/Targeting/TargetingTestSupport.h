#pragma once
// The targeting kit's tests: the pooling kit's fixture (a scripted clock of 0.25 s frames) with
// fixed steps, and a physics double installed through PhysicsCalls: colliders and bodies are
// test behaviours, collisions test objects naming their other side, and line casts are answered
// by a function the test sets. Physics messages are sent by name, as the physics would send them.
#include "Scripts/Kits/Pooling/PoolingTestSupport.h"
#include "Scripts/Kits/Targeting/HitEffect.h"
#include "Scripts/Kits/Targeting/Target.h"
#include "Scripts/Kits/Targeting/TargetingPhysics.h"

#include <functional>
#include <string>
#include <vector>

namespace Tarnix
{
class Delegate;
}

namespace Targeting
{
class Targetable;
}

namespace TargetingTest
{
namespace TE = TrelmEngine;

// Game.TestCollider: one collider of any shape.
class TestCollider : public TE::MonoBehaviour
{
    TARNIX_CLASS(TestCollider, TE::MonoBehaviour)
public:
    int32_t m_Shape;
    bool m_IsTrigger;
    float m_Radius;
    float m_Height;
    TE::Vector3 m_Size;
};

// Game.TestRigidbody: a rigid body's kinematic and sleeping flags.
class TestRigidbody : public TE::MonoBehaviour
{
    TARNIX_CLASS(TestRigidbody, TE::MonoBehaviour)
public:
    bool m_Kinematic;
    bool m_Sleeping;
};

// Game.TestCollision: a collision message's argument.
class TestCollision : public Tarnix::Object
{
    TARNIX_CLASS(TestCollision, Tarnix::Object)
public:
    static TestCollision* New(TE::Transform* other);
    TE::Transform* m_Other;
};

// Game.TargetingListener: an event's listener under a tag. Each call records "<tag>" with its
// arguments, runs s_OnList on a list argument (filters edit it there), then the hook once.
class TargetingListener : public Tarnix::Object
{
    TARNIX_CLASS(TargetingListener, Tarnix::Object)
public:
    void Notify();
    void Progress(float progress);
    void List(Targeting::TargetList* targets);
    void Source(TE::MonoBehaviour* source);
    void Hit(Targeting::HitEffectList* effects, Targeting::Target target);
    void HitCollider(Targeting::HitEffectList* effects, Targeting::Target target, TE::Component* collider);

    Tarnix::String* m_Tag;
    static inline std::function<void()> s_Hook;
    static inline std::function<void(const std::string& tag, Targeting::TargetList* targets)> s_OnList;
    // The hit lists received, read within the test step that recorded them.
    static inline std::vector<Targeting::HitEffectList*> s_HitLists;

private:
    void Record(const std::string& what);
};

// A delegate of class D over the listener method (by name and parameter count) under the tag.
Tarnix::Delegate* NewListener(Tarnix::Class* delegateClass, const char* tag, const char* method, int parameters);
template<class D>
D* Listen(const char* tag, const char* method, int parameters)
{
    return static_cast<D*>(NewListener(D::StaticClass(), tag, method, parameters));
}

// The line cast's answer, and every cast asked ("from->to" rounded).
inline std::function<bool(TE::Vector3 from, TE::Vector3 to, int32_t mask)> s_Linecast;
std::vector<std::string>& Casts();

// "name, name" of the records' objects ("null" for a gone one).
std::string Names(Targeting::TargetList* list);

class TargetingFixture : public PoolingTest::PoolFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A frame of the seconds: the fixed steps due (their waits resume), then the frame's.
    EngineObjectsTest::Calls Step(double seconds = PoolingTest::kFrame);
    EngineObjectsTest::Calls Steps(int count);
    // An inactive object, to configure components before their wake.
    TE::GameObject* NewInactive(const char* name);
    // An object with a Targetable and a collider at the position and layer.
    Targeting::Targetable* NewTarget(const char* name, TE::Vector3 position = {0, 0, 0}, int32_t layer = 0);
    // The object's collider (what the physics would pass).
    TestCollider* ColliderOf(TE::Component* component);
    // OnTriggerEnter / OnTriggerExit of the other's collider, sent to the object.
    void Enter(TE::GameObject* object, TE::Component* other);
    void Exit(TE::GameObject* object, TE::Component* other);
    // OnCollisionEnter / OnCollisionExit naming the other's transform.
    void CollisionEnter(TE::GameObject* object, TE::Component* other);
    void CollisionExit(TE::GameObject* object, TE::Component* other);
};
} // namespace TargetingTest
