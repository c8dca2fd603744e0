#pragma once
// Mover: the native behaviour of the first scene. Every Update it moves its transform by its
// velocity (units per second, local space) and logs where it went; every FixedUpdate it counts
// a step. Its fields are stored in the scene file.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourListNode.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeDeclaration.h"

class Mover : public Behaviour
{
    TRELM_DECLARE_OBJECT_CLASS(Mover, Behaviour)
    TRELM_DECLARE_SERIALIZE(Mover)
public:
    explicit Mover(MemLabelId label);

    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void SetVelocity(const Vector3f& velocity) { m_Velocity = velocity; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    int GetFixedSteps() const { return m_FixedSteps; }

private:
    Vector3f m_Velocity;
    int m_FixedSteps;
    double m_LastFrameTime;   // seconds, -1 before the first Update
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
};

// Registers Mover (before the type numbering), in the data writer and in the player alike.
void RegisterFirstSceneTypes();
