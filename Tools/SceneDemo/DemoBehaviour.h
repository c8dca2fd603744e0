#pragma once
// DemoBehaviour: the native behaviour of the scene demo. It joins all three frame managers with
// its execution order and logs its calls; its role adds one thing it does to the scene.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourListNode.h"
#include "Runtime/Math/Vector3.h"

class DemoBehaviour : public Behaviour
{
    TRELM_DECLARE_OBJECT_CLASS(DemoBehaviour, Behaviour)
public:
    enum Role
    {
        kAnnouncer,    // only logs its calls
        kSelfDisabler, // disables itself in its Update of frame m_ActionFrame
        kSpawner       // adds a new game object with an announcer in frame m_ActionFrame
    };

    explicit DemoBehaviour(MemLabelId label);

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void WillDestroyComponent() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Set before the game object is activated (registration reads the order).
    void Configure(Role role, int executionOrder, int actionFrame = 0);
    // Moves the transform by offset (local space) in every FixedUpdate.
    void SetMovePerFixedStep(const Vector3f& offset) { m_MovePerFixedStep = offset; }

private:
    void Log(const char* what);

    Role m_Role;
    int m_ExecutionOrder;
    int m_ActionFrame;
    Vector3f m_MovePerFixedStep;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
};

// Registers DemoBehaviour (before the type numbering).
void RegisterDemoTypes();
// A new game object with a transform and a DemoBehaviour, activated; returns the behaviour.
DemoBehaviour& CreateDemoObject(const char* name, DemoBehaviour::Role role, int executionOrder, int actionFrame = 0);
