// The manager's update over test constraints: which constraints it collects, the order and
// grouping its ranks give (list order on one object, ancestors first, sources' constraints
// first, equal ranks in one job), constraints destroyed by another's call out, and the
// write-back's change marking through the transform change dispatch.

#include "Modules/Animation/Constraints/ConstraintManager.h"
#include "Modules/Animation/Constraints/ConstraintSolveJob.h"
#include "Modules/Animation/Constraints/ConstraintTestScene.h"
#include "Modules/Animation/Constraints/ConstraintWriteBack.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

#include <string>
#include <vector>

namespace
{
// Uses the weight getter as a probe: it is called while a record is being built, so a callback
// there shows the build order and the scene's state at that moment.
class ConstraintManagerTests : public ConstraintScene
{
protected:
    // "<label>" for a build, with what the observed transform's x is at that moment.
    template<class T>
    void LogBuilds(T& constraint, const char* label, Transform& observed)
    {
        // The position is cut to a whole number, so the scenes use whole x values to keep entries
        // exact, such as "second@5".
        constraint.slots.onGetWeight = [this, label, &observed] { log.push_back(std::string(label) + "@" + std::to_string(int(observed.GetPosition().x))); };
    }

    std::vector<std::string> log;
};

// Both constraints sit on A with nothing below and no constrained sources, so the backwards count
// alone decides: the first gets 2, the second 1, and they land in separate groups.
TEST_F(ConstraintManagerTests, TwoConstraintsOnOneObjectRunInListOrderInTwoGroups)
{
    Transform& a = Make("A");
    Transform& s = Make("S", nullptr, Vector3f(5, 0, 0));
    Transform& r = Make("R", nullptr, Vector3f::zero, AxisAngle(Vector3f(0, 1, 0), 90));
    TestPositionConstraint& first = AddConstraint<TestPositionConstraint>(a);
    first.AddSource(&s, 1.0f);
    TestRotationConstraint& second = AddConstraint<TestRotationConstraint>(a);
    second.AddSource(&r, 1.0f);
    LogBuilds(first, "first", a);
    LogBuilds(second, "second", a);

    GetConstraintManager().Update();
    // The second is built after the first one's group wrote A.
    EXPECT_EQ((std::vector<std::string>{ "first@0", "second@5" }), log);
    EXPECT_EQ(Vector3f(5, 0, 0), a.GetLocalPosition());
    const Quaternionf q = a.GetLocalRotation();
    // Compares by the absolute dot product because q and -q are the same rotation. The x and z
    // terms are left out since the expected turn about y has zeros there.
    EXPECT_NEAR(1.0f, std::fabs(q.y * AxisAngle(Vector3f(0, 1, 0), 90).y + q.w * AxisAngle(Vector3f(0, 1, 0), 90).w), 1e-5f);
}

// The parent's order is 1 for itself plus 1 for the constrained child, against the child's 1, so
// the list order is overruled.
TEST_F(ConstraintManagerTests, AnAncestorsConstraintRunsBeforeItsDescendants)
{
    Transform& parent = Make("Parent");
    Transform& child = Make("Child", &parent);
    Transform& high = Make("High", nullptr, Vector3f(10, 0, 0));
    Transform& side = Make("Side", nullptr, Vector3f(3, 0, 0));
    // The child's first in the list.
    TestPositionConstraint& childConstraint = AddConstraint<TestPositionConstraint>(child);
    childConstraint.AddSource(&side, 1.0f);
    TestPositionConstraint& parentConstraint = AddConstraint<TestPositionConstraint>(parent);
    parentConstraint.AddSource(&high, 1.0f);
    LogBuilds(childConstraint, "child", parent);
    LogBuilds(parentConstraint, "parent", parent);

    GetConstraintManager().Update();
    // The child's build sees the parent already at 10, which proves the parent's group was written
    // before the child's was built.
    EXPECT_EQ((std::vector<std::string>{ "parent@0", "child@10" }), log);
    // World x 3 under a parent at 10 is local 3 - 10 = -7. Had the child run first, it would have
    // taken local 3 and been carried on to world 13.
    EXPECT_EQ(Vector3f(-7, 0, 0), child.GetLocalPosition());
    EXPECT_EQ(Vector3f(3, 0, 0), child.GetPosition());
}

// All three constraints start at base order 1. The follower's sources lead to the other two, so
// each of those is lifted to 2 and the follower is left for the last group.
TEST_F(ConstraintManagerTests, AConstraintOnASourceOrItsAncestorRunsFirst)
{
    // follower follows source, a child of carrier; carrier and the direct source carry
    // constraints of their own, listed after the follower's.
    Transform& follower = Make("Follower");
    Transform& carrier = Make("Carrier");
    // Has no constraint of its own; the dependency is found only by walking up to the carrier, and
    // the local offset of 1 puts it at 20 + 1 = 21 afterwards.
    Transform& source = Make("Source", &carrier, Vector3f(1, 0, 0));
    Transform& far = Make("Far", nullptr, Vector3f(20, 0, 0));
    Transform& direct = Make("Direct");
    Transform& other = Make("Other", nullptr, Vector3f(0, 0, 4));
    TestPositionConstraint& follows = AddConstraint<TestPositionConstraint>(follower);
    follows.AddSource(&source, 1.0f);
    follows.AddSource(&direct, 1.0f);
    TestPositionConstraint& carries = AddConstraint<TestPositionConstraint>(carrier);
    carries.AddSource(&far, 1.0f);
    TestPositionConstraint& moves = AddConstraint<TestPositionConstraint>(direct);
    moves.AddSource(&other, 1.0f);

    GetConstraintManager().Update();
    // The mean of (21, 0, 0) and (0, 0, 4): both sources were moved first.
    EXPECT_EQ(Vector3f(10.5f, 0, 2), follower.GetPosition());

    // A cycle of dependencies still ends, each written once.
    Transform& x = Make("X", nullptr, Vector3f(1, 0, 0));
    Transform& y = Make("Y", nullptr, Vector3f(2, 0, 0));
    // X and Y each reach the other and then themselves, so both gain 1 twice and end at 3, in one
    // group. Rotation constraints are used so that no position checked here can change.
    AddConstraint<TestRotationConstraint>(x).AddSource(&y, 1.0f);
    AddConstraint<TestRotationConstraint>(y).AddSource(&x, 1.0f);
    GetConstraintManager().Update();
    EXPECT_EQ(Vector3f(10.5f, 0, 2), follower.GetPosition());
}

// Neither object lies below or feeds the other, so both constraints have order 1.
TEST_F(ConstraintManagerTests, EqualOrdersShareOneJobBuiltFromTheSameState)
{
    Transform& a = Make("A");
    Transform& b = Make("B");
    Transform& s = Make("S", nullptr, Vector3f(4, 0, 0));
    Transform& t = Make("T", nullptr, Vector3f(6, 0, 0));
    TestPositionConstraint& onA = AddConstraint<TestPositionConstraint>(a);
    onA.AddSource(&s, 1.0f);
    TestPositionConstraint& onB = AddConstraint<TestPositionConstraint>(b);
    onB.AddSource(&t, 1.0f);
    // Each build observes the other's object. Were they in separate groups, the later build would
    // log 4 or 6 in place of 0.
    LogBuilds(onA, "a", b);
    LogBuilds(onB, "b", a);

    GetConstraintManager().Update();
    // Neither build saw the other's write.
    EXPECT_EQ((std::vector<std::string>{ "a@0", "b@0" }), log);
    EXPECT_EQ(Vector3f(4, 0, 0), a.GetPosition());
    EXPECT_EQ(Vector3f(6, 0, 0), b.GetPosition());
}

// Each object breaks a different condition, except the last, which shows that an unresolved source
// does not prevent evaluation.
TEST_F(ConstraintManagerTests, OnlyEvaluatedConstraintsWithSourcesOnActiveObjectsRun)
{
    Transform& s = Make("S", nullptr, Vector3f(4, 0, 0));
    Transform& notEvaluated = Make("NotEvaluated");
    Transform& noSources = Make("NoSources");
    Transform& inactive = Make("Inactive");
    Transform& missing = Make("Missing", nullptr, Vector3f(1, 1, 1));
    TestPositionConstraint& skipped = AddConstraint<TestPositionConstraint>(notEvaluated);
    skipped.AddSource(&s, 1.0f);
    // Drives the answer of IsEvaluated while the source list stays valid, so only that condition
    // fails.
    skipped.slots.evaluated = false;
    // A rest position far from zero, so an evaluation by mistake would be visible as a move to (9,
    // 9, 9).
    AddConstraint<TestPositionConstraint>(noSources).m_TranslationAtRest = Vector3f(9, 9, 9);
    AddConstraint<TestPositionConstraint>(inactive).AddSource(&s, 1.0f);
    inactive.GetGameObject().SetActive(false);
    // Listed but never resolving: evaluated through the rest path.
    TestPositionConstraint& atRest = AddConstraint<TestPositionConstraint>(missing);
    atRest.AddSource(nullptr, 1.0f);

    GetConstraintManager().Update();
    EXPECT_EQ(Vector3f::zero, notEvaluated.GetPosition());
    EXPECT_EQ(Vector3f::zero, noSources.GetPosition());
    EXPECT_EQ(Vector3f::zero, inactive.GetLocalPosition());
    // Started at (1, 1, 1), so zero can only come from being evaluated; the untouched objects
    // above simply stayed at zero.
    EXPECT_EQ(Vector3f::zero, missing.GetPosition());
}

// The first pass over A's group destroys two objects and is therefore repeated; in the second the
// callback finds nothing left to destroy and the pass is accepted.
TEST_F(ConstraintManagerTests, AConstraintDestroyedByAnothersCallIsSkipped)
{
    // A and D rank 2 (each has a constrained child), the children 1: A's build destroys D, the
    // next member of its group, and C, A's child in the later group.
    Transform& s = Make("S", nullptr, Vector3f(4, 0, 0));
    Transform& a = Make("A");
    Transform& c = Make("C", &a);
    Transform& d = Make("D");
    Transform& f = Make("F", &d);
    TestPositionConstraint& onA = AddConstraint<TestPositionConstraint>(a);
    for (Transform* t : { &a, &c, &d, &f })
        (t == &a ? onA : AddConstraint<TestPositionConstraint>(*t)).AddSource(&s, 1.0f);
    // IDs are captured instead of references because the callback runs again after the objects are
    // gone, and a lookup by ID then gives null.
    const int32_t cID = c.GetGameObject().GetInstanceID();
    const int32_t dID = d.GetGameObject().GetInstanceID();
    onA.slots.onGetWeight = [cID, dID] {
        for (int32_t id : { dID, cID })
            if (Object* object = Object::IDToPointer(id))
                GameObjectUtility::DestroyObjectFully(object);
    };

    GetConstraintManager().Update();
    EXPECT_EQ(nullptr, Object::IDToPointer(cID));
    EXPECT_EQ(nullptr, Object::IDToPointer(dID));
    // A still gets its result, although the group it belongs to lost a member while being built.
    EXPECT_EQ(Vector3f(4, 0, 0), a.GetPosition());
}

// B's constraint itself survives; what goes stale is the transform held in its finished record,
// which the check of members by ID could not notice.
TEST_F(ConstraintManagerTests, ABuildThatDestroysAnEarlierRecordsSourceRebuildsItsGroup)
{
    // B and A rank alike (one job); B is built first and holds S, which A's build destroys.
    Transform& s = Make("S", nullptr, Vector3f(4, 0, 0));
    Transform& t = Make("T", nullptr, Vector3f(6, 0, 0));
    Transform& b = Make("B", nullptr, Vector3f(1, 1, 1));
    Transform& a = Make("A");
    AddConstraint<TestPositionConstraint>(b).AddSource(&s, 1.0f);
    TestPositionConstraint& onA = AddConstraint<TestPositionConstraint>(a);
    onA.AddSource(&t, 1.0f);
    const int32_t sID = s.GetGameObject().GetInstanceID();
    int builds = 0;
    onA.slots.onGetWeight = [sID, &builds] {
        ++builds;
        if (Object* object = Object::IDToPointer(sID))
            GameObjectUtility::DestroyObjectFully(object);
    };
    GetConstraintManager().Update();
    // One build in the pass that destroys S and one in the pass that destroys nothing. The count
    // also relies on the weight being read once per build.
    EXPECT_EQ(2, builds);
    // B's only source is gone: the rest position. A follows T.
    EXPECT_EQ(Vector3f::zero, b.GetPosition());
    EXPECT_EQ(Vector3f(6, 0, 0), a.GetPosition());

    // A build that destroys something each time leaves its group unevaluated after three passes.
    a.SetLocalPosition(Vector3f::zero);
    // Creates and destroys an unrelated object, so the unregistration count moves on every pass
    // while the scene itself stays the same.
    onA.slots.onGetWeight = [&builds] {
        ++builds;
        GameObjectUtility::DestroyObjectFully(CreateObjectFromCode<GameObject>());
    };
    builds = 0;
    GetConstraintManager().Update();
    EXPECT_EQ(3, builds);
    // T is still at 6, so staying at zero shows that the group was neither solved nor written.
    EXPECT_EQ(Vector3f::zero, a.GetPosition());
}

// The write-back's marking through four change systems, one per kind of change.
class ConstraintWriteBackTests : public ConstraintScene
{
protected:
    // The four systems are registered once for the whole suite, and each returned value is the
    // index of that system's bit in a slot's change mask.
    static void SetUpTestSuite()
    {
        TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
        s_T = dispatch.RegisterSystem("ConstraintTestTranslation", TransformChangeDispatch::kChangeTranslation);
        s_R = dispatch.RegisterSystem("ConstraintTestRotation", TransformChangeDispatch::kChangeRotation);
        s_S = dispatch.RegisterSystem("ConstraintTestScale", TransformChangeDispatch::kChangeScale);
        s_L = dispatch.RegisterSystem("ConstraintTestLocal", TransformChangeDispatch::kChangeLocal);
    }
    static void TearDownTestSuite()
    {
        for (int32_t* bit : { &s_T, &s_R, &s_S, &s_L })
            GetTransformChangeDispatch().UnregisterSystem(bit);
    }

    // Root, child, grandchild; every slot interested in the four systems but the grandchild,
    // which takes no interest in rotations. Bits raised by the set-up are cleared.
    void SetUp() override
    {
        root = &Make("Root");
        child = &Make("Child", root);
        grandchild = &Make("Grandchild", child);
        TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
        // The three transforms form one tree and share this hierarchy, so every test reads its
        // change bits through this pointer.
        hierarchy = root->GetTransformAccess().hierarchy;
        // The grandchild's missing interest in rotation lets the tests tell a change that did not
        // happen from one that no system asked for.
        for (Transform* t : { root, child, grandchild })
            for (int32_t bit : { s_T, s_R, s_S, s_L })
                dispatch.SetSystemInterested(*hierarchy, t->GetTransformAccess().index, bit, !(t == grandchild && bit == s_R));
        ClearChanges();
    }

    // Clears the slots' bits and the hierarchy's combined mask, then takes the hierarchy off the
    // queue. Without that last step a row that changes nothing would still find it queued.
    void ClearChanges()
    {
        for (Transform* t : { root, child, grandchild })
            hierarchy->m_Changed[t->GetTransformAccess().index] = 0;
        hierarchy->m_ChangedAny = 0;
        GetTransformChangeDispatch().DequeueHierarchy(*hierarchy);
    }

    // Raised bits as "TRSL" letters.
    std::string Raised(Transform& t) const
    {
        const uint64_t bits = hierarchy->m_Changed[t.GetTransformAccessUnsynced().index];
        std::string letters;
        const char names[] = "TRSL";
        int32_t systems[] = { s_T, s_R, s_S, s_L };
        // Letters are added in the fixed order of names, so translation and local bits always read
        // "TL", whichever was raised first.
        for (int i = 0; i < 4; ++i)
            if (bits & (uint64_t(1) << systems[i]))
                letters += names[i];
        return letters;
    }

    // data holding one record for each target, with the given results.
    static void AddResult(ConstraintJobData& data, Transform& target, const ConstraintResultTRS& result, int32_t flags)
    {
        // The three arrays are matched by index, so they must grow together.
        data.records.push_back(ConstraintJobRecord());
        data.records.back().target = target.GetTransformAccess();
        data.results.push_back(result);
        data.resultFlags.push_back(flags);
    }

    static int32_t s_T, s_R, s_S, s_L;
    Transform* root = nullptr;
    Transform* child = nullptr;
    Transform* grandchild = nullptr;
    TransformHierarchy* hierarchy = nullptr;
};
int32_t ConstraintWriteBackTests::s_T = -1;
int32_t ConstraintWriteBackTests::s_R = -1;
int32_t ConstraintWriteBackTests::s_S = -1;
int32_t ConstraintWriteBackTests::s_L = -1;

// Local bits belong to the target only, since descendants keep their local values. A turn of the
// root moves and turns the child, "TR", and a scale affects all three world channels, "TRS"; the
// grandchild gives the same without R.
TEST_F(ConstraintWriteBackTests, AChangedChannelMarksTheTargetAndItsDescendantsByInterest)
{
    ConstraintResultTRS moved;
    moved.position = orvane::float4{ 1, 0, 0, 0 };
    ConstraintResultTRS turned;
    // Already of unit length, 0.36 + 0.64 = 1, so normalising leaves it as it is.
    turned.rotation = orvane::float4{ 0, 0.6f, 0, 0.8f };
    ConstraintResultTRS scaled;
    scaled.scale = orvane::float4{ 2, 2, 2, 0 };
    // Default results equal the reset root, so this row sets all three flags and still expects no
    // mark: values are compared, not just flags.
    const ConstraintResultTRS unchanged;
    const struct
    {
        const char* name;
        ConstraintResultTRS result;
        int32_t flags;
        const char *own, *child, *grandchild;
    } rows[] = {
        { "position", moved, kConstraintResultPosition, "TL", "T", "T" },
        { "rotation", turned, kConstraintResultRotation, "RL", "TR", "T" },
        { "scale", scaled, kConstraintResultScale, "SL", "TRS", "TS" },
        { "equal values", unchanged, kConstraintResultPosition | kConstraintResultRotation | kConstraintResultScale, "", "", "" },
        { "no flags", moved, 0, "", "", "" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The setters raise change bits of their own, so the clearing has to come after them.
        root->SetLocalPosition(Vector3f::zero);
        root->SetLocalRotation(Quaternionf::identity);
        root->SetLocalScale(Vector3f::one);
        ClearChanges();
        ConstraintJobData data;
        AddResult(data, *root, row.result, row.flags);
        WriteConstraintResults(data);
        EXPECT_EQ(row.own, Raised(*root));
        EXPECT_EQ(row.child, Raised(*child));
        EXPECT_EQ(row.grandchild, Raised(*grandchild));
        const bool queued = hierarchy->m_QueueSlot >= 0;
        // The hierarchy must be queued exactly when the target itself was marked.
        EXPECT_EQ(std::string(row.own).empty(), !queued);
    }
    // The last row wrote nothing after the scale was reset to one, so the slot is back to having
    // no scale; the write of (2, 2, 2) below must reclassify it.
    EXPECT_EQ(kScaleNone, hierarchy->m_ScaleKind[root->GetTransformAccess().index]);
    ConstraintJobData data;
    AddResult(data, *root, scaled, kConstraintResultScale);
    WriteConstraintResults(data);
    EXPECT_EQ(kScaleUniform, hierarchy->m_ScaleKind[root->GetTransformAccess().index]);
}

// Both records for the child are applied in index order, so x ends at 2, not 1.
TEST_F(ConstraintWriteBackTests, TheLaterRecordWinsAndRotationsAreNormalised)
{
    ConstraintJobData data;
    ConstraintResultTRS first, second;
    first.position = orvane::float4{ 1, 0, 0, 0 };
    second.position = orvane::float4{ 2, 0, 0, 0 };
    // Length 2, stored as (0, 0, 1, 0).
    second.rotation = orvane::float4{ 0, 0, 2, 0 };
    AddResult(data, *child, first, kConstraintResultPosition);
    AddResult(data, *child, second, kConstraintResultPosition | kConstraintResultRotation);
    ConstraintResultTRS degenerate;
    // A NaN component cannot be normalised; identity is expected in its place, so the NaN never
    // reaches the hierarchy.
    degenerate.rotation = orvane::float4{ std::nanf(""), 0, 0, 1 };
    AddResult(data, *grandchild, degenerate, kConstraintResultRotation);
    WriteConstraintResults(data);
    EXPECT_EQ(Vector3f(2, 0, 0), child->GetLocalPosition());
    EXPECT_EQ(Quaternionf(0, 0, 1, 0), child->GetLocalRotation());
    EXPECT_EQ(Quaternionf::identity, grandchild->GetLocalRotation());
}
} // namespace
