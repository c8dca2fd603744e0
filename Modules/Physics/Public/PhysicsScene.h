#pragma once
// PhysicsScene: one kit scene with the engine's bookkeeping around it, kept by the physics manager
// under its handle. Created from the manager's settings (the defaults without a manager), torn
// down only between steps. It keeps its bodies in 64 lists by transform depth (the write-back
// visits parents first), the interpolation records, and the step's contact and trigger reports
// with the trigger pairs that are inside each other (PhysicsSceneEvents.cpp). Main thread.
// Its character controllers live in its controller manager.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class Collider;
namespace PhysicsKit
{
class ControllerManager;
}
class PhysicsScene;
class Rigidbody;
struct InterpolationRecord;

// The kit's event callback of one scene: copies the step's reports into the scene.
class SimulationCallbackReceiver final : public PhysicsKit::SimulationEventCallback
{
public:
    explicit SimulationCallbackReceiver(PhysicsScene& scene) : m_Scene(scene) {}
    void OnContact(const PhysicsKit::ContactPairHeader& header, const PhysicsKit::ContactPair* pairs, uint32_t count) override;
    void OnTrigger(const PhysicsKit::TriggerPair* pairs, uint32_t count) override;

private:
    PhysicsScene& m_Scene;
};

// One trigger report: status 4 (entered) or 16 (left).
struct TriggerReport
{
    int32_t status;
    Collider* trigger;
    Collider* other;
    // Found again by ID before each use: a handler may have destroyed them.
    int32_t triggerID;
    int32_t otherID;
};

struct ContactPointRecord
{
    Collider* colliderA;
    Collider* colliderB;
    Vector3f point;
    // As the kit reports it for the order A, B.
    Vector3f normal;
    float separation;
};

// One shape pair's contact report; the side flag says which side a message is for (0 A, 1 B).
struct ContactRecord
{
    int32_t events;
    uint8_t sideFlag;
    Rigidbody* bodyA;
    Rigidbody* bodyB;
    Collider* colliderA;
    Collider* colliderB;
    Vector3f totalImpulse;
    // Velocity of A minus that of B (zero for a side without a dynamic actor).
    Vector3f relativeVelocity;
    std::vector<ContactPointRecord> points;
    uint64_t contactCount;
    // Found again by ID before each send (0: none).
    int32_t bodyAID, bodyBID, colliderAID, colliderBID;
};

class PhysicsScene
{
public:
    PhysicsScene();
    ~PhysicsScene();

    // Empties every field and takes the handle.
    void Construct(int32_t handle);
    // The kit scene and its companions from the manager's settings; false (nothing made) when the
    // kit is not running or refuses the scene.
    bool CreateScene();
    // Releases the kit scene and everything made with it; the handle stays.
    void Teardown();
    // No static and no dynamic actor in the kit scene (true without one).
    bool IsEmpty() const;

    int32_t GetHandle() const { return m_Handle; }
    PhysicsKit::Scene* GetKitScene() const { return m_KitScene; }
    PhysicsKit::ControllerManager* GetControllerManager() const { return m_ControllerManager; }
    PhysicsKit::Material* GetSceneMaterial() const { return m_SceneMaterial; }
    const dynamic_array<uint32_t>& GetBroadPhaseRegions() const { return m_BroadPhaseRegions; }

    // True from the start of a step until its events are delivered.
    bool IsSimulating() const { return m_Simulating; }
    void SetSimulating(bool value) { m_Simulating = value; }
    // The time manager's fixed time when the last step began (seconds), and that step's length.
    double GetLastStepTime() const { return m_LastStepTime; }
    float GetLastStepLength() const { return m_LastStepLength; }
    void SetLastStep(double time, float length)
    {
        m_LastStepTime = time;
        m_LastStepLength = length;
    }

    // ---- bodies ------------------------------------------------------------------------
    static constexpr int kDepthBuckets = 64;
    // Into the bucket of depth (clamped to 63).
    void LinkBody(ListNode<Rigidbody>& node, int depth);
    const List<Rigidbody>& GetBodies(int depth) const { return m_Bodies[depth]; }
    void LinkInterpolationRecord(InterpolationRecord& record);
    const List<InterpolationRecord>& GetInterpolationRecords() const { return m_Interpolation; }

    // ---- events (PhysicsSceneEvents.cpp) ----------------------------------------------------
    // The step's messages: triggers, trigger stays, contacts, then removals.
    void DeliverEvents();
    // The supported messages of a collider's (or a body's) game object now include
    // "OnTriggerStay": its live enter-set pairs join the stay set.
    void PromoteTriggerPairs(const Collider& collider);
    void PromoteTriggerPairs(const Rigidbody& body);
    // A collider disabled or deactivated, or a body deactivated: its pairs are marked removed
    // without an exit message.
    void DropTriggerPairs(const Collider& collider);
    void DropTriggerPairs(const Rigidbody& body);

    dynamic_array<TriggerReport>& GetTriggerReports() { return m_TriggerReports; }
    std::vector<ContactRecord>& GetContactReports() { return m_ContactReports; }
    // Shape addresses: the trigger's, the other's.
    using TriggerKey = std::pair<uintptr_t, uintptr_t>;
    struct TriggerEntry
    {
        bool removed;
        Collider* trigger;
        Collider* other;
        int32_t triggerID;
        int32_t otherID;
    };
    using TriggerSet = std::map<TriggerKey, TriggerEntry, std::less<TriggerKey>, stl_allocator<std::pair<const TriggerKey, TriggerEntry>, kMemPhysicsId>>;
    const TriggerSet& GetStaySet() const { return m_StaySet; }
    const TriggerSet& GetEnterSet() const { return m_EnterSet; }
    // A live pair of the key in either set: its colliders are taken, the entry marked removed and
    // queued. False when neither set has it live.
    bool RemoveTriggerKey(const TriggerKey& key, Collider*& trigger, Collider*& other);

private:
    using KeyList = dynamic_array<TriggerKey>;
    using TriggerIndex = std::map<const Collider*, KeyList, std::less<const Collider*>, stl_allocator<std::pair<const Collider* const, KeyList>, kMemPhysicsId>>;

    void DeliverTriggerReports();
    void DeliverTriggerStays();
    void DeliverContacts();
    void EraseRemovedEntries();
    void InsertTriggerPair(TriggerSet& set, TriggerIndex& index, const TriggerKey& key, Collider& trigger, Collider& other);
    bool MarkRemoved(TriggerSet& set, KeyList& removals, const TriggerKey& key);
    void DropColliderPairs(const Collider& collider);
    void ClearEvents();

    SimulationCallbackReceiver m_Receiver;
    dynamic_array<TriggerReport> m_TriggerReports;
    std::vector<ContactRecord> m_ContactReports;
    TriggerSet m_StaySet;
    TriggerSet m_EnterSet;
    TriggerIndex m_StayIndex;
    TriggerIndex m_EnterIndex;
    KeyList m_StayRemovals;
    KeyList m_EnterRemovals;
    List<Rigidbody> m_Bodies[kDepthBuckets];
    List<InterpolationRecord> m_Interpolation;

    int32_t m_Handle;
    PhysicsKit::Scene* m_KitScene;
    PhysicsKit::ControllerManager* m_ControllerManager = nullptr;
    PhysicsKit::Material* m_SceneMaterial;
    dynamic_array<uint32_t> m_BroadPhaseRegions;
    double m_LastStepTime;
    float m_LastStepLength;
    bool m_Simulating;
};
