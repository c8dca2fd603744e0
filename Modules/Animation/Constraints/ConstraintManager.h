#pragma once
// ConstraintManager: runs every registered constraint once per frame from the player loop's
// "PreLateUpdate/ConstraintManagerUpdate" cell. Each update collects the eligible constraints,
// ranks them so that a constraint runs after every constraint that moves one of its sources or
// an ancestor of its target, evaluates each rank's group in one parallel job and writes the
// results into the transforms with their change bits. Groups run one after another: a later
// group is built from the transforms the earlier ones wrote.
//
// One instance, a runtime static made at start-up; its construction fills the player loop's
// hook and its destruction clears it. Main thread only; nothing is kept between updates.

#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/GameCode/BaseBehaviourManager.h"
#include "Runtime/Jobs/JobFence.h"

class ConstraintComponent;
class GameObject;

typedef core::hash_set<ConstraintComponent*, core::pointer_hash> ConstraintSet;

class ConstraintManager final : public BaseBehaviourManager
{
public:
    ConstraintManager();
    ~ConstraintManager() override;

    void Update() override;

private:
    JobFence m_Fence;
};

ConstraintManager& GetConstraintManager();

// The player loop's constraint cell calls the function stored here once per frame when one is.
typedef void (*ConstraintManagerHook)();
ConstraintManagerHook& GetConstraintManagerUpdateHookSlot();

// A constraint class (a registered type), evaluated and with at least one source.
bool IsEligibleConstraint(ConstraintComponent& constraint);
// The eligible constraints of an active game object, then of its children's subtrees.
void CollectSubtreeConstraints(GameObject& gameObject, ConstraintSet& set);
// The eligible constraints of an active game object, then of its ancestors.
void CollectAncestorConstraints(GameObject& gameObject, ConstraintSet& set);
// Every constraint on a resolving source (or an ancestor of one) of constraint, and, once each,
// those constraints' own dependencies.
void CollectConstraintDependencies(ConstraintComponent& constraint, ConstraintSet& set);
