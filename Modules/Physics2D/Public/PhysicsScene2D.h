#pragma once
// PhysicsScene2D: one independent 2-D world, owned by the world manager under an integer handle:
// the Box2D world with its static ground body at the origin (which holds every collider without
// a rigid body above it), the world's contact filter and listener, the contact store, and what
// the step needs beside the world: the last step's time and the re-entry flag. Main thread
// only; the world step may run its own jobs while the main thread waits.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class b2Body;
class b2Fixture;
class b2World;
class PhysicsContacts2D;
class Rigidbody2D;
class WorldContactFilter2D;
class WorldContactListener2D;
struct Rigidbody2DPoseRecord;

class PhysicsScene2D
{
public:
    static constexpr int kDepthListCount = 64;

    PhysicsScene2D(MemLabelId label, int32_t handle);
    ~PhysicsScene2D();
    PhysicsScene2D(const PhysicsScene2D&) = delete;
    PhysicsScene2D& operator=(const PhysicsScene2D&) = delete;

    // A world with the settings' gravity ((0, 0) without settings), its contact store, listener
    // and filter, and the ground body.
    void CreateWorld();
    // Frees everything CreateWorld made; the world's bodies, fixtures and joints go with it,
    // and the rigid bodies in the depth lists forget theirs.
    void DestroyWorld();
    // No world, or a world holding only the ground body, with no fixture and no joint.
    bool IsEmpty() const;
    // Counts the step in the contact store, steps the world by time seconds, then destroys
    // what was asked to go while the world was locked.
    void Step(float time, int32_t velocityIterations, int32_t positionIterations);
    // While the world is locked (inside its step) the library refuses to destroy: the fixture or
    // body forgets its owner at once and is destroyed at the end of the step, in request order.
    // False when the world is not locked (the caller destroys it itself).
    bool DeferFixtureDestruction(b2Fixture* fixture);
    bool DeferBodyDestruction(b2Body* body);
    // The fixture, or its body, waits for the end of the step to be destroyed.
    bool IsDestructionDeferred(const b2Fixture& fixture) const;

    // Links the body at the end of the list of its transform's depth (63 for deeper ones).
    void InsertBodyAtDepth(Rigidbody2D& body);
    // Unlinks the body and empties its interpolation slot.
    void RemoveBody(Rigidbody2D& body);
    // The list of a depth: 0 for a negative one; 63, with an error, for 64 or more.
    List<Rigidbody2D>& GetDepthList(int32_t depth);

    int32_t GetHandle() const { return m_Handle; }
    MemLabelId GetMemLabel() const { return m_MemLabel; }
    b2World* GetWorld() const { return m_World; }
    b2Body* GetGroundBody() const { return m_GroundBody; }
    PhysicsContacts2D* GetContacts() const { return m_Contacts; }
    WorldContactFilter2D* GetContactFilter() const { return m_ContactFilter; }
    WorldContactListener2D* GetContactListener() const { return m_ContactListener; }

    // Set by Simulate; for the re-entry check and the interpolation between steps.
    double m_LastSimulationTime = 0.0;  // the fixed time at the start of the last step
    float m_LastStep = 0.0f;            // seconds
    bool m_Simulating = false;
    // The depth lists changed: the next step rebuilds m_InterpolationList.
    bool m_InterpolationListDirty = true;
    // The bodies interpolated between steps; a removed body leaves a null slot.
    dynamic_array<Rigidbody2DPoseRecord*> m_InterpolationList;

private:
    MemLabelId m_MemLabel;
    int32_t m_Handle;
    b2World* m_World = nullptr;
    b2Body* m_GroundBody = nullptr;
    WorldContactFilter2D* m_ContactFilter = nullptr;
    WorldContactListener2D* m_ContactListener = nullptr;
    PhysicsContacts2D* m_Contacts = nullptr;
    List<Rigidbody2D> m_DepthLists[kDepthListCount];
    struct DeferredDestruction
    {
        b2Fixture* fixture;
        b2Body* body;
    };
    dynamic_array<DeferredDestruction> m_DeferredDestructions;
};
