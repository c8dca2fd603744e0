#pragma once
// ConstraintComponent: what the constraint manager and the record builders need of a constraint
// component, and the six kinds with the plain settings their builders copy. The classes are
// declared here but never registered with the type system, so type tests against them fail and
// the shipped manager finds no constraint; an implementation (the tests') registers them with
// concrete classes that answer the five operations.
//
// A constraint joins the constraint manager's list at execution order 0 while it is enabled
// and its game object is active. The five operations are queries the manager calls while it
// holds constraints and transforms of its update. Objects they destroy while a group's records
// are built are survived (destroyed constraints are skipped, the group is built again); while
// it ranks the constraints, and at any time, they must not destroy, re-parent or move objects.
// Main thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourListNode.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Transform;

struct ConstraintSource
{
    PPtr<Transform> sourceTransform;
    float weight;
};

// Axis masks: bit 1 x, 2 y, 4 z.
enum ConstraintAxis : uint32_t
{
    kConstraintAxisX = 1,
    kConstraintAxisY = 2,
    kConstraintAxisZ = 4,
    kConstraintAxesAll = 7
};

class ConstraintComponent : public Behaviour
{
    TRELM_DECLARE_OBJECT_CLASS(ConstraintComponent, Behaviour)
public:
    explicit ConstraintComponent(MemLabelId label);

    // The constraint's weight; the builders clamp it to [0, 1] (NaN gives 0).
    virtual float GetWeight() const = 0;
    // False: the manager skips the constraint this frame.
    virtual bool IsEvaluated() const = 0;
    // False: the builders use all axes and no offsets.
    virtual bool UsesSettings() const = 0;
    virtual const dynamic_array<ConstraintSource>& GetSources() const = 0;
    // 0 normal; 2 forces weight 1 (look-at excepted); 3 copies the offsets without settings. Any
    // mode but 0 leaves the rest values at their defaults.
    virtual int32_t GetEvaluationMode() const = 0;

    void AddToManager() override;
    void RemoveFromManager() override;

protected:
    ~ConstraintComponent() override;

private:
    BehaviourListNode m_ManagerNode;
};

class PositionConstraint : public ConstraintComponent
{
    TRELM_DECLARE_OBJECT_CLASS(PositionConstraint, ConstraintComponent)
public:
    explicit PositionConstraint(MemLabelId label) : ConstraintComponent(label) {}
    uint32_t GetTranslationAxes() const { return m_AffectAxes & 7; }

    Vector3f m_TranslationAtRest = Vector3f::zero;
    Vector3f m_TranslationOffset = Vector3f::zero;
    uint32_t m_AffectAxes = kConstraintAxesAll;

protected:
    ~PositionConstraint() override {}
};

// Euler angles in degrees.
class RotationConstraint : public ConstraintComponent
{
    TRELM_DECLARE_OBJECT_CLASS(RotationConstraint, ConstraintComponent)
public:
    explicit RotationConstraint(MemLabelId label) : ConstraintComponent(label) {}
    uint32_t GetRotationAxes() const { return m_AffectAxes & 7; }

    Vector3f m_RotationAtRest = Vector3f::zero;
    Vector3f m_RotationOffset = Vector3f::zero;
    uint32_t m_AffectAxes = kConstraintAxesAll;

protected:
    ~RotationConstraint() override {}
};

class ScaleConstraint : public ConstraintComponent
{
    TRELM_DECLARE_OBJECT_CLASS(ScaleConstraint, ConstraintComponent)
public:
    explicit ScaleConstraint(MemLabelId label) : ConstraintComponent(label) {}
    uint32_t GetScaleAxes() const { return m_AffectAxes & 7; }

    Vector3f m_ScaleAtRest = Vector3f::one;
    Vector3f m_ScaleOffset = Vector3f::one;
    uint32_t m_AffectAxes = kConstraintAxesAll;

protected:
    ~ScaleConstraint() override {}
};

// One translation and one rotation offset (degrees) per listed source, in the sources' order.
class ParentConstraint : public ConstraintComponent
{
    TRELM_DECLARE_OBJECT_CLASS(ParentConstraint, ConstraintComponent)
public:
    explicit ParentConstraint(MemLabelId label);
    uint32_t GetTranslationAxes() const { return m_AffectAxes & 7; }
    uint32_t GetRotationAxes() const { return (m_AffectAxes >> 3) & 7; }

    Vector3f m_TranslationAtRest = Vector3f::zero;
    Vector3f m_RotationAtRest = Vector3f::zero;
    dynamic_array<Vector3f> m_TranslationOffsets;
    dynamic_array<Vector3f> m_RotationOffsets;
    uint32_t m_AffectAxes = kConstraintAxesAll | (kConstraintAxesAll << 3);

protected:
    ~ParentConstraint() override {}
};

// World-up types: 0 scene up, 1 towards the world-up object, 2 the object's rotation of the
// world-up vector, 3 the world-up vector, 4 none.
class AimConstraint : public ConstraintComponent
{
    TRELM_DECLARE_OBJECT_CLASS(AimConstraint, ConstraintComponent)
public:
    explicit AimConstraint(MemLabelId label) : ConstraintComponent(label) {}
    uint32_t GetRotationAxes() const { return m_AffectAxes & 7; }

    Vector3f m_RotationAtRest = Vector3f::zero;
    Vector3f m_RotationOffset = Vector3f::zero;
    uint32_t m_AffectAxes = kConstraintAxesAll;
    Vector3f m_AimVector = Vector3f(0, 0, 1);
    Vector3f m_UpVector = Vector3f(0, 1, 0);
    Vector3f m_WorldUpVector = Vector3f(0, 1, 0);
    int32_t m_WorldUpType = 0;
    PPtr<Transform> m_WorldUpObject;

protected:
    ~AimConstraint() override {}
};

// Aims its z axis; with the up-object flag the up direction points at the world-up object.
class LookAtConstraint : public ConstraintComponent
{
    TRELM_DECLARE_OBJECT_CLASS(LookAtConstraint, ConstraintComponent)
public:
    explicit LookAtConstraint(MemLabelId label) : ConstraintComponent(label) {}

    Vector3f m_RotationAtRest = Vector3f::zero;
    Vector3f m_RotationOffset = Vector3f::zero;
    Vector3f m_UpVector = Vector3f(0, 1, 0);
    uint8_t m_UseUpObject = 0;
    PPtr<Transform> m_WorldUpObject;

protected:
    ~LookAtConstraint() override {}
};
