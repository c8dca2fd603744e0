/*
 * Turns the registered constraints into an ordered series of solver jobs. An update gathers the
 * eligible constraints from the behaviour lists, ranks them by their place on their object, the
 * constraints below them and the constraints that depend on them, then sorts and splits them into
 * groups of equal rank. A group is built into records, solved and written back before the next one
 * is built, so the order of those steps decides which transforms a record sees. Builds can call
 * out and destroy objects, which is why members carry instance IDs and a group may be built more
 * than once.
 */
#include "Modules/Animation/Constraints/ConstraintManager.h"

#include "Modules/Animation/Constraints/ConstraintComponent.h"
#include "Modules/Animation/Constraints/ConstraintSolveJob.h"
#include "Modules/Animation/Constraints/ConstraintWriteBack.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>

namespace
{
RuntimeStatic<ConstraintManager> s_Manager(kMemAnimation);
// Null until a manager is constructed and again after it is destroyed, so whoever reads the slot
// must test it before calling.
ConstraintManagerHook s_UpdateHook = nullptr;

void ConstraintManagerUpdateHook()
{
    s_Manager->Update();
}

struct CollectedConstraint
{
    // Starts at 0 and only grows while ranking; a larger value runs earlier.
    int32_t order;
    ConstraintComponent* constraint;
    int32_t instanceID; // re-checked before each build
};

// Constraints of equal order. They are solved in one job, so none of them sees another's result
// from the same update.
struct ConstraintGroup
{
    int32_t order;
    dynamic_array<CollectedConstraint> members;
};

struct ObjectCount
{
    GameObject* gameObject;
    // Mutable because elements of the set are const. Hash and equality look at the object pointer
    // alone, so counting in place does not disturb the entry's position.
    mutable int32_t count;
};
struct ObjectCountHash
{
    uint32_t operator()(const ObjectCount& entry) const { return core::pointer_hash()(entry.gameObject); }
    uint32_t operator()(const GameObject* gameObject) const { return core::pointer_hash()(gameObject); }
};
struct ObjectCountEqual
{
    bool operator()(const ObjectCount& a, const ObjectCount& b) const { return a.gameObject == b.gameObject; }
    bool operator()(const ObjectCount& a, const GameObject* b) const { return a.gameObject == b; }
};

ConstraintComponent* AsConstraint(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(ConstraintComponent::GetTypeStatic()) ? static_cast<ConstraintComponent*>(object) : nullptr;
}

void InsertEligibleConstraints(GameObject& gameObject, ConstraintSet& set)
{
    if (!gameObject.IsActive())
        return;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (ConstraintComponent* constraint = AsConstraint(gameObject.GetComponentPtrAtIndex(i)); constraint != nullptr && IsEligibleConstraint(*constraint))
            set.insert(constraint);
}

// Step 2: the eligible behaviours in bucket order, each bucket's in list order.
void CollectEligible(BehaviourListNode& live, dynamic_array<CollectedConstraint>& collected)
{
    VisitBehaviourList(live, [&collected](Behaviour* behaviour) {
        // The instance ID is taken now, while the constraint is known to exist; later the pointer
        // may dangle and only the ID can tell.
        if (ConstraintComponent* constraint = AsConstraint(behaviour); constraint != nullptr && IsEligibleConstraint(*constraint))
            collected.push_back(CollectedConstraint{ 0, constraint, constraint->GetInstanceID() });
    });
}

// Steps 3 to 5: same-object, hierarchy and dependency ranks.
void RankConstraints(dynamic_array<CollectedConstraint>& collected)
{
    core::hash_set<ObjectCount, ObjectCountHash, ObjectCountEqual> perObject(kMemTempAlloc);
    perObject.reserve(collected.size());
    // Walks backwards so that the first constraint listed on an object ends with the highest
    // count: three on one object get 3, 2 and 1, and run in list order.
    for (size_t i = collected.size(); i-- > 0;)
    {
        // The insert yields the existing entry when the object was met before, so its count
        // carries on instead of restarting at 0.
        const ObjectCount& entry = *perObject.insert(ObjectCount{ collected[i].constraint->GetGameObjectPtr(), 0 }).first;
        collected[i].order = ++entry.count;
    }

    dynamic_array<int32_t> baseOrders(collected.size(), kMemTempAlloc);
    // Adds the number of eligible constraints on objects below this one. A parent with one
    // constraint over a child with two gets 1 + 2 = 3, while the child's keep 2 and 1, so the
    // parent's runs first.
    for (size_t i = 0; i < collected.size(); ++i)
    {
        ConstraintSet subtree(kMemTempAlloc);
        GameObject& gameObject = collected[i].constraint->GetGameObject();
        CollectSubtreeConstraints(gameObject, subtree);
        for (ConstraintComponent* member : subtree)
            if (member->GetGameObjectPtr() != &gameObject)
                ++collected[i].order;
        // Kept apart from order because the next loop raises orders while it reads these; adding
        // the running values would make ranks depend on the order of the list.
        baseOrders[i] = collected[i].order;
    }

    // Each constraint lifts everything it depends on by its own base order. If A follows B and B
    // follows C, all with base 1, A lifts B and C to 2 and B lifts C to 3, giving the run order C,
    // B, A.
    for (size_t i = 0; i < collected.size(); ++i)
    {
        ConstraintSet dependencies(kMemTempAlloc);
        CollectConstraintDependencies(*collected[i].constraint, dependencies);
        for (ConstraintComponent* dependency : dependencies)
        {
            auto first = std::find_if(collected.begin(), collected.end(), [dependency](const CollectedConstraint& c) { return c.constraint == dependency; });
            // A dependency that was not collected this update has no entry to raise and is
            // ignored.
            if (first != collected.end())
                first->order += baseOrders[i];
        }
    }
}

// Steps 6 and 7: largest order first, one group per order.
void GroupConstraints(dynamic_array<CollectedConstraint>& collected, dynamic_array<ConstraintGroup>& groups)
{
    // The sort is not stable, so members of equal order may change places. Groups appear in
    // descending order because entries arrive that way: orders 1, 3, 2, 3 give the groups 3, 2 and
    // 1, the first with two members.
    std::sort(collected.begin(), collected.end(), [](const CollectedConstraint& a, const CollectedConstraint& b) { return a.order > b.order; });
    for (const CollectedConstraint& entry : collected)
    {
        auto group = std::find_if(groups.begin(), groups.end(), [&entry](const ConstraintGroup& g) { return g.order == entry.order; });
        if (group == groups.end())
        {
            groups.push_back(ConstraintGroup{ entry.order, dynamic_array<CollectedConstraint>(kMemTempAlloc) });
            // The append may have moved the array, so the iterator is taken anew.
            group = groups.end() - 1;
        }
        group->members.push_back(entry);
    }
}

typedef ConstraintJobRecord& (*RecordBuilder)(ConstraintJobRecord&, ConstraintComponent&);

// The kinds in the order their records are built.
struct KindBuilder
{
    const TypeRecord* type;
    RecordBuilder build;
};

void BuildRecords(const dynamic_array<CollectedConstraint>& members, ConstraintJobRecord& scratch, dynamic_array<ConstraintJobRecord>& records)
{
    const KindBuilder kinds[] = {
        { PositionConstraint::GetTypeStatic(), &BuildPositionConstraintRecord }, { RotationConstraint::GetTypeStatic(), &BuildRotationConstraintRecord },
        { ScaleConstraint::GetTypeStatic(), &BuildScaleConstraintRecord },       { AimConstraint::GetTypeStatic(), &BuildAimConstraintRecord },
        { ParentConstraint::GetTypeStatic(), &BuildParentConstraintRecord },     { LookAtConstraint::GetTypeStatic(), &BuildLookAtConstraintRecord },
    };
    records.reserve(members.size());
    for (const CollectedConstraint& member : members)
    {
        // A build calls out: a constraint destroyed by an earlier one is skipped.
        for (const KindBuilder& kind : kinds)
        {
            // Looks the ID up and compares pointers without dereferencing the member. It is
            // repeated for every kind because the build of a matching kind can destroy its own
            // constraint, and the type test that follows would then read freed memory.
            if (Object::IDToPointer(member.instanceID) != member.constraint)
                break;
            // The scratch record is refilled for the next match, so a deep copy has to be stored.
            if (member.constraint->IsDerivedFrom(kind.type))
                CopyConstraintJobRecord(records, kind.build(scratch, *member.constraint));
        }
    }
}

// A build that destroyed anything may have taken a transform an earlier record of the group
// holds: the group is built again from what is left, until a pass destroys nothing (at most
// three passes; false then, and the group is not evaluated this frame).
bool BuildGroupRecords(const dynamic_array<CollectedConstraint>& members, dynamic_array<ConstraintJobRecord>& records)
{
    const int kPasses = 3;
    for (int pass = 0; pass < kPasses; ++pass)
    {
        // The count covers every unregistered object, not only constraints, so losing a source or
        // target transform also triggers another pass.
        const uint64_t unregistrations = Object::GetUnregistrationCount();
        records.clear();
        ConstraintJobRecord scratch;
        BuildRecords(members, scratch, records);
        if (Object::GetUnregistrationCount() == unregistrations)
            return true;
    }
    // Drops the records of the last pass, which may still refer to destroyed transforms.
    records.clear();
    return false;
}

} // namespace

ConstraintManager::ConstraintManager()
{
    s_UpdateHook = &ConstraintManagerUpdateHook;
}

ConstraintManager::~ConstraintManager()
{
    s_UpdateHook = nullptr;
}

ConstraintManager& GetConstraintManager()
{
    return *s_Manager;
}

ConstraintManagerHook& GetConstraintManagerUpdateHookSlot()
{
    return s_UpdateHook;
}

// Only the presence of source entries is tested, not whether they resolve: a constraint whose
// single source is null is still eligible and goes on to be built.
bool IsEligibleConstraint(ConstraintComponent& constraint)
{
    return constraint.IsDerivedFrom(ConstraintComponent::GetTypeStatic()) && constraint.IsEvaluated() && !constraint.GetSources().empty();
}

void CollectSubtreeConstraints(GameObject& gameObject, ConstraintSet& set)
{
    // Depth first without recursion, so any depth of hierarchy is walked.
    dynamic_array<Transform*> pending(kMemTempAlloc);
    pending.push_back(gameObject.GetTransformPtr());
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        // An inactive object ends the walk here, so nothing below it is visited.
        if (transform == nullptr || !transform->GetGameObject().IsActive())
            continue;
        InsertEligibleConstraints(transform->GetGameObject(), set);
        // Children are pushed last to first, so the first child is popped and visited first.
        for (size_t i = transform->GetChildrenCount(); i-- > 0;)
            pending.push_back(&transform->GetChild(i));
    }
}

void CollectAncestorConstraints(GameObject& gameObject, ConstraintSet& set)
{
    // The walk does not stop at an inactive object; that object adds nothing and its ancestors are
    // still examined.
    for (Transform* transform = gameObject.GetTransformPtr(); transform != nullptr; transform = transform->GetParent())
        InsertEligibleConstraints(transform->GetGameObject(), set);
}

void CollectConstraintDependencies(ConstraintComponent& constraint, ConstraintSet& set)
{
    // The constraints still to expand; each enters once, when it first joins the set, so a cycle
    // of dependencies ends.
    dynamic_array<ConstraintComponent*> pending(kMemTempAlloc);
    // The starting constraint is not put into the set, but a cycle leading back to it will add it,
    // so a constraint can be its own dependency.
    pending.push_back(&constraint);
    while (!pending.empty())
    {
        ConstraintComponent* current = pending.back();
        pending.pop_back();
        for (const ConstraintSource& source : current->GetSources())
        {
            Transform* transform = source.sourceTransform.Get();
            if (transform == nullptr || transform->GetGameObjectPtr() == nullptr)
                continue;
            ConstraintSet found(kMemTempAlloc);
            CollectAncestorConstraints(transform->GetGameObject(), found);
            // Insertion succeeds only the first time a constraint is found, which limits the
            // expansion to one turn per constraint.
            for (ConstraintComponent* dependency : found)
                if (set.insert(dependency).second)
                    pending.push_back(dependency);
        }
    }
}

void ConstraintManager::Update()
{
    IntegrateLists();
    dynamic_array<CollectedConstraint> collected(kMemTempAlloc);
    for (auto& entry : m_Lists)
        CollectEligible(entry.second.live, collected);
    if (collected.empty())
        return;

    RankConstraints(collected);
    dynamic_array<ConstraintGroup> groups(kMemTempAlloc);
    GroupConstraints(collected, groups);

    for (const ConstraintGroup& group : groups)
    {
        ConstraintJobData data;
        // A group that gives no usable records is passed over; the groups after it still run.
        if (!BuildGroupRecords(group.members, data.records) || data.records.empty())
            continue;
        // One result and one flag word per record, at the same index. Flags start at 0, which the
        // write-back takes as nothing to write.
        data.results.resize_initialized(data.records.size(), ConstraintResultTRS());
        data.resultFlags.resize_initialized(data.records.size(), 0);
        const int batchCount = ConfigureBatchRanges(data.batches, int(data.records.size()), 1);
        ScheduleJobForEach(m_Fence, &ConstraintSolveJob, &data, batchCount, nullptr);
        // The job works on data, a local of this iteration, so it must have finished before the
        // results are read and before data is destroyed.
        if (!m_Fence.IsNull())
        {
            SyncFence(m_Fence);
            m_Fence.Clear();
        }
        WriteConstraintResults(data);
    }
}
