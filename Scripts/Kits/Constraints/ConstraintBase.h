#pragma once
// ConstraintBase: a behaviour that drives its own transform. Enabling starts the update loop
// (the coroutine "UpdateLoop", started and stopped by that name, so the most-derived override
// runs); every step calls ApplyConstraint, which each concrete constraint overrides.
// TargetConstraintBase adds a target, an update mode and a policy for frames without a target,
// one of which gives the constraint a hidden internal target that scripts move. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
struct IEnumerator;
} // namespace Tarnix

namespace Constraints
{
enum class ConstraintUpdateMode : int32_t
{
    Once = 0,
    EveryFrame = 1,
};
TARNIX_ENUM(ConstraintUpdateMode)

enum class NoTargetBehaviour : int32_t
{
    ErrorEachFrame = 0,
    Idle = 1,
    ReturnHome = 2,
    ScriptTarget = 3,
};
TARNIX_ENUM(NoTargetBehaviour)

// The coroutine by which the update loop is started and stopped.
inline constexpr char kUpdateLoop[] = "UpdateLoop";
// Appended to the constraint's object name for its internal target's name.
inline constexpr char kScriptTargetSuffix[] = "-ConstraintTarget";

class ConstraintBase : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(ConstraintBase, TrelmEngine::MonoBehaviour)
public:
    virtual void Awake();
    virtual void OnEnable();
    virtual void OnDisable();
    virtual void StartUpdating();
    virtual Tarnix::IEnumerator* UpdateLoop();
    // The base raises NotImplementedException.
    virtual void ApplyConstraint();

    // Not null and not destroyed.
    bool IsLive() { return TrelmEngine::Object::op_Implicit(this); }
    // ownTransform, taken now when Awake has not run yet (an inactive object).
    TrelmEngine::Transform* OwnTransform();

    TrelmEngine::Transform* m_OwnTransform;
};

class TargetConstraintBase : public ConstraintBase
{
    TARNIX_CLASS(TargetConstraintBase, ConstraintBase)
public:
    void Ctor();
    void StartUpdating() override;
    Tarnix::IEnumerator* UpdateLoop() override;
    void OnDestroy();

    // The internal target when whenNoTarget is ScriptTarget, else the assigned one.
    TrelmEngine::Transform* GetTarget();
    void SetTarget(TrelmEngine::Transform* target) { SetAssignedTarget(target); }
    // The internal target, created (hidden, at this object's pose) on first use.
    virtual TrelmEngine::Transform* GetScriptTarget();
    // The rest pose of a frame without a target under ReturnHome; nothing here.
    virtual void ApplyNoTargetPose() {}

    TrelmEngine::Vector3 GetTargetPosition();
    void SetTargetPosition(TrelmEngine::Vector3 position);
    TrelmEngine::Quaternion GetTargetRotation();
    void SetTargetRotation(TrelmEngine::Quaternion rotation);
    TrelmEngine::Vector3 GetTargetScale();
    void SetTargetScale(TrelmEngine::Vector3 scale);
    NoTargetBehaviour GetWhenNoTarget() { return m_WhenNoTarget; }
    void SetWhenNoTarget(NoTargetBehaviour value) { m_WhenNoTarget = value; }
    ConstraintUpdateMode GetUpdateMode() { return m_UpdateMode; }
    // Stores the mode and starts updating again under it.
    void SetUpdateMode(ConstraintUpdateMode mode);
    void ApplyNow() { ApplyConstraint(); }

    // True when there is a target to apply to; otherwise acts on whenNoTarget (logs, rests or
    // does nothing). The one policy of the loop and of a Once update.
    bool HasTargetOrActOnPolicy();

    TrelmEngine::Transform* m_AssignedTarget;
    TrelmEngine::Transform* m_ScriptTarget;
    NoTargetBehaviour m_WhenNoTarget;
    ConstraintUpdateMode m_UpdateMode;

private:
    void SetAssignedTarget(TrelmEngine::Transform* target);
};

void RegisterConstraintBase(Tarnix::Image* game);
} // namespace Constraints
