#pragma once
// The constraints' update loops as script enumerators (Current null: the next frame). The first
// step runs when the loop starts. Each step re-checks its constraint after the call out, which
// may destroy it, and ends quietly when it is gone. Main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
struct IEnumerator;
} // namespace Tarnix

namespace Constraints
{
class ConstraintBase;
class TargetConstraintBase;

// ApplyConstraint every frame, for as long as the constraint lives.
class ConstraintLoop : public Tarnix::Object
{
    TARNIX_CLASS(ConstraintLoop, Tarnix::Object)
public:
    static Tarnix::IEnumerator* New(ConstraintBase* constraint);
    bool MoveNext();
    Tarnix::Object* GetCurrent() { return nullptr; }
    void Reset() {}

    ConstraintBase* m_Constraint;
};

// While the update mode stays EveryFrame: the no-target policy or ApplyConstraint, a frame each.
class TargetConstraintLoop : public Tarnix::Object
{
    TARNIX_CLASS(TargetConstraintLoop, Tarnix::Object)
public:
    static Tarnix::IEnumerator* New(TargetConstraintBase* constraint);
    bool MoveNext();
    Tarnix::Object* GetCurrent() { return nullptr; }
    void Reset() {}

    TargetConstraintBase* m_Constraint;
};

void RegisterConstraintLoops(Tarnix::Image* game);
} // namespace Constraints
