// The record builders: what each evaluation mode and the settings flag take from the
// component, the weight clamp, the live sources with their offsets, and the record's copy.

#include "Modules/Animation/Constraints/ConstraintJobRecord.h"
#include "Modules/Animation/Constraints/ConstraintSolveJob.h"
#include "Modules/Animation/Constraints/ConstraintTestScene.h"

#include <limits>

namespace
{
class ConstraintRecordTests : public ConstraintScene
{
protected:
    // The source stands one unit along x from the target's default place; both are the transforms
    // that the tests below hang their constraints and sources on.
    void SetUp() override
    {
        target = &Make("Target");
        source = &Make("Source", nullptr, Vector3f(1, 0, 0));
    }

    // One constraint of each kind on its own game object, one source each, every setting away
    // from its default.
    struct Kinds
    {
        // The order of these members is also the order of Slots and of BuildAll's output. The
        // tests index by it: 3 is the parent, 4 the aim and 5 the look-at constraint, so a
        // reordering must touch all three.
        TestPositionConstraint* position;
        TestRotationConstraint* rotation;
        TestScaleConstraint* scale;
        TestParentConstraint* parent;
        TestAimConstraint* aim;
        TestLookAtConstraint* lookAt;
    };
    // Each call makes new game objects and components, so a test that calls it once per table row
    // starts every row from the same settings and carries nothing over from the row before.
    Kinds MakeKinds()
    {
        Kinds k{ &AddConstraint<TestPositionConstraint>(Make("P")), &AddConstraint<TestRotationConstraint>(Make("R")), &AddConstraint<TestScaleConstraint>(Make("S")),
                 &AddConstraint<TestParentConstraint>(Make("Pa")),  &AddConstraint<TestAimConstraint>(Make("A")),      &AddConstraint<TestLookAtConstraint>(Make("L")) };
        // Each field group gets numbers of its own, so a builder that copied the offset where the
        // rest value belongs would fail the comparison instead of passing by chance.
        k.position->m_TranslationAtRest = k.parent->m_TranslationAtRest = Vector3f(1, 2, 3);
        k.position->m_TranslationOffset = Vector3f(4, 5, 6);
        k.rotation->m_RotationAtRest = k.parent->m_RotationAtRest = k.aim->m_RotationAtRest = k.lookAt->m_RotationAtRest = Vector3f(10, 20, 30);
        k.rotation->m_RotationOffset = k.aim->m_RotationOffset = k.lookAt->m_RotationOffset = Vector3f(40, 50, 60);
        k.scale->m_ScaleAtRest = Vector3f(2, 2, 2);
        k.scale->m_ScaleOffset = Vector3f(3, 3, 3);
        // One axis alone differs from the all-axes mask that records get when settings do not
        // apply, so the two outcomes can be told apart.
        k.position->m_AffectAxes = k.rotation->m_AffectAxes = k.scale->m_AffectAxes = k.aim->m_AffectAxes = kConstraintAxisY;
        // The parent packs two masks into one value: translation axes in the low three bits,
        // rotation axes in the three above. Here translation drives X and rotation Z, and the
        // record must hold them unpacked, the rotation mask shifted back down.
        k.parent->m_AffectAxes = kConstraintAxisX | (kConstraintAxisZ << 3);
        k.parent->m_TranslationOffsets.push_back(Vector3f(7, 8, 9));
        k.parent->m_RotationOffsets.push_back(Vector3f(0, 90, 0));
        // The constraint weight 0.25 lies inside the clamp's range and so comes through unchanged,
        // while differing from the 1 that mode 2 forces. The source weight 0.5 is a separate
        // value.
        for (ConstraintTestSlots* slots : Slots(k))
        {
            slots->weight = 0.25f;
            slots->sources.push_back(ConstraintSource{ PPtr<Transform>(source), 0.5f });
        }
        return k;
    }
    static std::vector<ConstraintTestSlots*> Slots(const Kinds& k)
    {
        return { &k.position->slots, &k.rotation->slots, &k.scale->slots, &k.parent->slots, &k.aim->slots, &k.lookAt->slots };
    }
    // The six records, in the order of Kinds.
    void BuildAll(const Kinds& k, ConstraintJobRecord (&out)[6])
    {
        BuildPositionConstraintRecord(out[0], *k.position);
        BuildRotationConstraintRecord(out[1], *k.rotation);
        BuildScaleConstraintRecord(out[2], *k.scale);
        BuildParentConstraintRecord(out[3], *k.parent);
        BuildAimConstraintRecord(out[4], *k.aim);
        BuildLookAtConstraintRecord(out[5], *k.lookAt);
    }

    Transform* target = nullptr;
    Transform* source = nullptr;
};

TEST_F(ConstraintRecordTests, ModesAndTheSettingsFlagChooseWhatIsCopied)
{
    const Vector3f zero = Vector3f::zero, one = Vector3f::one;
    // Per row and kind: rest, offset and the driven axes as the record must hold them.
    const struct
    {
        const char* name;
        int32_t mode;
        bool usesSettings;
        // True means the record must hold the component's value, false the default: zero for
        // translation and angles, one for scale, and all three axes for a mask.
        bool rest, offsets, axes;
        // The look-at constraint has its own column because it keeps the component's weight even
        // in mode 2, where the others get 1.
        float weight, lookAtWeight;
    } rows[] = {
        { "settings", 0, true, true, true, true, 0.25f, 0.25f },
        { "no settings", 0, false, true, false, false, 0.25f, 0.25f },
        { "mode 1", 1, true, false, false, false, 0.25f, 0.25f },
        { "mode 2 forces the weight", 2, true, false, false, false, 1.0f, 0.25f },
        { "mode 3 copies the offsets", 3, false, false, true, false, 0.25f, 0.25f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const Kinds k = MakeKinds();
        for (ConstraintTestSlots* slots : Slots(k))
        {
            slots->mode = row.mode;
            slots->usesSettings = row.usesSettings;
        }
        ConstraintJobRecord r[6];
        BuildAll(k, r);
        // Aim and look-at share kind 6, as the look-at builder records itself as an aim
        // constraint.
        const int32_t kinds[] = { 1, 2, 3, 4, 6, 6 };
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_EQ(kinds[i], r[i].kind) << i;
            EXPECT_EQ(i == 5 ? row.lookAtWeight : row.weight, r[i].weight) << i;
        }
        EXPECT_EQ(row.rest ? Vector3f(1, 2, 3) : zero, r[0].restTranslation);
        EXPECT_EQ(row.offsets ? Vector3f(4, 5, 6) : zero, r[0].translationOffset);
        EXPECT_EQ(row.axes ? kConstraintAxisY : kConstraintAxesAll, r[0].translationAxes);
        EXPECT_EQ(row.rest ? Vector3f(10, 20, 30) : zero, r[1].restRotation);
        EXPECT_EQ(row.offsets ? Vector3f(40, 50, 60) : zero, r[1].rotationOffset);
        EXPECT_EQ(row.rest ? Vector3f(2, 2, 2) : one, r[2].restScale);
        EXPECT_EQ(row.offsets ? Vector3f(3, 3, 3) : one, r[2].scaleOffset);
        EXPECT_EQ(row.axes ? kConstraintAxisY : kConstraintAxesAll, r[2].scaleAxes);
        // The parent takes its per-source offsets always, and no single offsets.
        EXPECT_EQ(row.rest ? Vector3f(1, 2, 3) : zero, r[3].restTranslation);
        // No row condition here: the source's offsets must arrive in all five rows, even in those
        // where offsets is false.
        EXPECT_EQ(Vector3f(7, 8, 9), r[3].sourceTranslationOffsets[0]);
        EXPECT_EQ(Vector3f(0, 90, 0), r[3].sourceRotationOffsets[0]);
        EXPECT_EQ(zero, r[3].translationOffset);
        // Zero, where the scale constraint's record defaults to one: the parent builder overwrites
        // the default.
        EXPECT_EQ(zero, r[3].scaleOffset);
        EXPECT_EQ(row.axes ? kConstraintAxisX : kConstraintAxesAll, r[3].translationAxes);
        EXPECT_EQ(row.axes ? kConstraintAxisZ : kConstraintAxesAll, r[3].rotationAxes);
        EXPECT_EQ(row.rest ? Vector3f(10, 20, 30) : zero, r[4].restRotation);
        EXPECT_EQ(row.offsets ? Vector3f(40, 50, 60) : zero, r[4].rotationOffset);
        // Look-at: rest only when settings apply, all axes always.
        EXPECT_EQ(row.rest && row.usesSettings ? Vector3f(10, 20, 30) : zero, r[5].restRotation);
        EXPECT_EQ(row.offsets ? Vector3f(40, 50, 60) : zero, r[5].rotationOffset);
        EXPECT_EQ(kConstraintAxesAll, r[5].rotationAxes);
        // The channels a kind does not drive keep mask 0.
        EXPECT_EQ(0u, r[0].rotationAxes | r[0].scaleAxes | r[1].translationAxes | r[2].rotationAxes | r[3].scaleAxes);
    }
}

// The inputs lie inside the range, above it, below it and outside any order. All components stay
// in the scene's default mode, so nothing but the clamp shapes the first five weights.
TEST_F(ConstraintRecordTests, WeightsClampWithNaNAsZeroExceptTheLookAtsOwn)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float weight, clamped;
    } rows[] = { { 0.5f, 0.5f }, { 2.0f, 1.0f }, { -1.0f, 0.0f }, { nan, 0.0f } };
    for (const auto& row : rows)
    {
        const Kinds k = MakeKinds();
        for (ConstraintTestSlots* slots : Slots(k))
            slots->weight = row.weight;
        ConstraintJobRecord r[6];
        BuildAll(k, r);
        // Stops before index 5, the look-at record, whose weight is not clamped and is checked on
        // its own below.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(row.clamped, r[i].weight) << row.weight << " kind " << i;
        // NaN compares unequal to itself, so the row with NaN needs the second half of the
        // condition; plain equality covers the other three rows.
        EXPECT_TRUE(r[5].weight == row.weight || (std::isnan(row.weight) && std::isnan(r[5].weight)));
    }
}

// Three sources are listed and the middle one is null. The third must land at index 1 of the
// record and still bring the offset from index 2 of the component's lists: 3, not 2. Reading
// offsets by the count of live sources would give 2 and fail here.
TEST_F(ConstraintRecordTests, MissingSourcesAreSkippedWithTheirOffsets)
{
    Transform& third = Make("Third", nullptr, Vector3f(0, 0, 5));
    TestParentConstraint& parent = AddConstraint<TestParentConstraint>(*target);
    parent.AddSource(source, 0.2f);
    parent.AddSource(nullptr, 0.3f);
    parent.AddSource(&third, std::numeric_limits<float>::quiet_NaN());
    // The offset lists have an entry for the null source too, since they are matched to the
    // component's source list and not to the live sources.
    for (float offset : { 1.0f, 2.0f, 3.0f })
    {
        parent.m_TranslationOffsets.push_back(Vector3f(offset, 0, 0));
        parent.m_RotationOffsets.push_back(Vector3f(0, offset, 0));
    }
    ConstraintJobRecord record;
    BuildParentConstraintRecord(record, parent);
    ASSERT_EQ(2u, record.sources.size());
    // Index and hierarchy are compared together because a slot index has a meaning only within its
    // own hierarchy.
    EXPECT_EQ(third.GetTransformAccessUnsynced().index, record.sources[1].index);
    EXPECT_EQ(third.GetTransformAccessUnsynced().hierarchy, record.sources[1].hierarchy);
    EXPECT_EQ(Vector3f(3, 0, 0), record.sourceTranslationOffsets[1]);
    EXPECT_EQ(Vector3f(0, 3, 0), record.sourceRotationOffsets[1]);
    // A NaN weight counts as 0, so it cannot carry NaN into the target.
    EXPECT_EQ(0.0f, record.sourceWeights[1]);
    EXPECT_EQ(target->GetTransformAccessUnsynced().hierarchy, record.target.hierarchy);

    // With every source missing the record takes the rest path.
    TestPositionConstraint& position = AddConstraint<TestPositionConstraint>(*target);
    position.AddSource(nullptr, 1.0f);
    position.m_TranslationAtRest = Vector3f(1, 2, 3);
    // Reuses the record that still holds the parent constraint's two sources, so the empty check
    // below also shows that a build clears what an earlier one left.
    BuildPositionConstraintRecord(record, position);
    EXPECT_TRUE(record.sources.empty());
    ConstraintResultTRS result;
    int32_t flags = 0;
    // With no sources the solver takes the rest translation as it is, applying neither weight nor
    // axis mask, and sets the position flag alone. The fourth component is 0 because the vector
    // conversion fills it so.
    SolveConstraintRecord(record, result, flags);
    EXPECT_EQ(kConstraintResultPosition, flags);
    EXPECT_EQ((orvane::float4{ 1, 2, 3, 0 }), result.position);
}

// One scratch record is built and copied five times, then changed. Had a copy shared the scratch's
// arrays, the later changes would show through as a weight of 9 or a missing source.
TEST_F(ConstraintRecordTests, ACopyOwnsItsArrays)
{
    TestPositionConstraint& position = AddConstraint<TestPositionConstraint>(*target);
    position.AddSource(source, 0.5f);
    ConstraintJobRecord scratch;
    dynamic_array<ConstraintJobRecord> records(kMemDynamicArray);
    for (int i = 0; i < 5; ++i) // grows past its first capacity
        CopyConstraintJobRecord(records, BuildPositionConstraintRecord(scratch, position));
    // Changes one array in place and empties another, so both kinds of sharing would be noticed in
    // the loop below.
    scratch.sourceWeights[0] = 9.0f;
    scratch.sources.clear();
    for (const ConstraintJobRecord& copy : records)
    {
        ASSERT_EQ(1u, copy.sources.size());
        EXPECT_EQ(0.5f, copy.sourceWeights[0]);
        // Different buffers, not just equal contents: the copy must have allocated its own.
        EXPECT_NE(scratch.sourceWeights.data(), copy.sourceWeights.data());
        // The copy's arrays must carry the general dynamic array label, checked after the outer
        // array has grown and moved its records.
        EXPECT_EQ(kMemDynamicArray.identifier, copy.sources.get_memory_label().identifier);
    }
}
} // namespace
