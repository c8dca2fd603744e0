#pragma once
// The scene's contact side as the world step sees it: the contact store with its step counter,
// the listener that feeds it and the filter that asks the scene. The pair records, their state
// machine and the collision messages join these with the colliders; until then the listener
// records nothing and the filter keeps Box2D's own group and category rule. Main thread, except
// the filter, which the step may call from workers.

#include <box2d/b2_world_callbacks.h>

#include <cstdint>

class PhysicsScene2D;

class PhysicsContacts2D
{
public:
    // Once per step, before the world steps.
    void IncrementStep() { ++m_StepCount; }
    uint32_t GetStepCount() const { return m_StepCount; }

private:
    uint32_t m_StepCount = 0;
};

class WorldContactListener2D : public b2ContactListener
{
public:
    explicit WorldContactListener2D(PhysicsContacts2D& contacts) : m_Contacts(&contacts) {}
    PhysicsContacts2D& GetContacts() const { return *m_Contacts; }

private:
    PhysicsContacts2D* m_Contacts;
};

class WorldContactFilter2D : public b2ContactFilter
{
public:
    explicit WorldContactFilter2D(PhysicsScene2D& scene) : m_Scene(&scene) {}
    PhysicsScene2D& GetScene() const { return *m_Scene; }

private:
    PhysicsScene2D* m_Scene;
};
