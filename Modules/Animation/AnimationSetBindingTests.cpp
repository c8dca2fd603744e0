// The animation set binding over clips made in the object model: transform channels constant in
// every clip (within 1e-6) after the varying ones with their values listed, sampled or differing
// ones varying; rotation and Euler curves of one path in one quaternion slot; the slot kinds with
// object references after the integers, no slot for muscle curves, the value constant's order
// and the gravity weight; scripts of one class as one binding; clips left out (none, no runtime
// data, more curves than a slot map addresses, bindings beyond the curves); and every allocation
// freed by the destruction.

#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/AnimationBindingTestTypes.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Modules/Animation/orvane/RecordingAllocatorTestSupport.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace orvane;

// Repeated here because the binding code keeps its own constants in an unnamed namespace.
constexpr uint32_t kPosition = 1, kRotation = 2, kScale = 3, kEuler = 4;
// What matters to these tests is that it differs from Transform's class ID, so that each such
// binding counts as one curve.
constexpr int32_t kComponentClassID = 212;

GenericBinding TransformChannel(uint32_t path, uint32_t attribute, uint8_t order = 0)
{
    GenericBinding binding;
    binding.path = path;
    binding.attribute = attribute;
    binding.typeID = Transform::GetTypeStatic()->classID;
    // For an Euler channel customType carries the rotation order; the other channels leave it at
    // 0.
    binding.customType = order;
    return binding;
}

GenericBinding Property(uint32_t attribute, uint8_t pptr = 0, uint8_t discrete = 0, int32_t script = 0)
{
    GenericBinding binding;
    // The path is the same for all properties, so they differ only by attribute, flags and script.
    binding.path = 5;
    binding.attribute = attribute;
    binding.typeID = kComponentClassID;
    binding.isPPtrCurve = pptr;
    binding.isDiscreteCurve = discrete;
    binding.script.SetInstanceID(script);
    return binding;
}

uint32_t NameHash(const char* name)
{
    // Has to hash as the build does for the gravity weight, or the slot would not be found.
    return CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), name, std::strlen(name)));
}

class AnimationSetBindingTests : public ::testing::Test
{
protected:
    ~AnimationSetBindingTests() override
    {
        // The bindings go first, while the clips they point into still exist. The live count is
        // checked right after that, so it covers what the build allocated.
        DestroyAnimationSetBindings(m_Bindings, m_Allocator);
        EXPECT_EQ(0, m_Allocator.live);
        // Objects are kept by ID and looked up again, so one that is already gone is skipped.
        for (int32_t id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                Object::DestroyObject(object);
    }

    // A clip whose first sampled curves are streamed and the rest constant (the given values).
    AnimationClip* MakeClip(const char* name, uint32_t sampled, std::vector<float> constants, std::vector<GenericBinding> bindings)
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        m_Made.push_back(clip->GetInstanceID());
        clip->SetName(name);
        ClipMuscleConstant& constant = *clip->CreateMuscleClip(512);
        // The curve data comes from the clip's own allocator, which keeps it out of the live count
        // of m_Allocator.
        RuntimeBaseAllocator& allocator = clip->GetRuntimeAllocator();
        Clip* curves = new (allocator.Allocate(sizeof(Clip), 8)) Clip();
        constant.m_Clip.Set(curves);
        // The count is enough, since the build reads how many curves are streamed and not their
        // samples.
        curves->m_StreamedClip.curveCount = sampled;
        // Without constants the data pointer stays as the clip was made.
        if (!constants.empty())
        {
            float* values = static_cast<float*>(allocator.Allocate(constants.size() * sizeof(float), 4));
            std::copy(constants.begin(), constants.end(), values);
            curves->m_ConstantClip.data.Set(values);
            curves->m_ConstantClip.dataSize = uint32_t(constants.size());
        }
        for (const GenericBinding& binding : bindings)
            clip->GetBindingConstant().genericBindings.push_back(binding);
        return clip;
    }

    // Call it once per test: a second call would overwrite m_Bindings and the first result would
    // not be freed. A failed ASSERT leaves this helper, not the test that called it.
    void Build(std::vector<AnimationClip*> clips)
    {
        m_Bindings = CreateAnimationSetBindings(clips.data(), uint32_t(clips.size()), m_Allocator);
        ASSERT_NE(nullptr, m_Bindings);
        m_Set = m_Bindings->m_AnimationSet;
    }

    std::vector<float> ConstantValues() const
    {
        return std::vector<float>(m_Bindings->m_ConstantValues, m_Bindings->m_ConstantValues + m_Bindings->m_ConstantValueCount);
    }
    std::vector<std::pair<uint32_t, uint32_t>> Transforms() const
    {
        // Pairs of path and attribute in list order, so a single comparison checks both content
        // and order.
        std::vector<std::pair<uint32_t, uint32_t>> list;
        for (uint32_t i = 0; i < m_Bindings->m_TransformBindingCount; ++i)
            list.push_back({ m_Bindings->m_TransformBindings[i].m_Path, m_Bindings->m_TransformBindings[i].m_Attribute });
        return list;
    }

    RecordingAllocator m_Allocator;
    AnimationSetBindings* m_Bindings = nullptr;
    AnimationSet* m_Set = nullptr;
    std::vector<int32_t> m_Made;
};

TEST_F(AnimationSetBindingTests, ConstantTransformChannelsFollowTheVaryingOnesWithTheirValues)
{
    // Path 1 sampled in A; 2 equal in both within 1e-6; 3 differs by 1e-3; 4 a constant rotation in A.
    AnimationClip* a = MakeClip("A", 3, { 2, 2, 2, 3, 3, 3, 0, 0, 0, 1 },
                                { TransformChannel(1, kPosition), TransformChannel(2, kPosition), TransformChannel(3, kPosition), TransformChannel(4, kRotation) });
    // Lists the paths in another order than A, so equal slots get different curve numbers. Path 1
    // is constant here but sampled in A, which makes it varying.
    AnimationClip* b = MakeClip("B", 0, { 2.0000005f, 2, 2, 3.001f, 3, 3, 1, 1, 1 },
                                { TransformChannel(2, kPosition), TransformChannel(3, kPosition), TransformChannel(1, kPosition) });
    Build({ a, b });

    // Varying positions 1 and 3 come by path, followed by the constant ones, position before
    // rotation.
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{ { 1, kPosition }, { 3, kPosition }, { 2, kPosition }, { 4, kRotation } }), Transforms());
    EXPECT_EQ(2u, m_Bindings->m_VaryingTransformCount);
    // Path 2 lists the values of A, the first clip that has it, and not B's 2.0000005. Path 4 is
    // missing from B and still counts as constant.
    EXPECT_EQ((std::vector<float>{ 2, 2, 2, 0, 0, 0, 1 }), ConstantValues());

    // Slots by the same order: positions 1, 3, 2 and the rotation; each clip's maps name its curves.
    const AnimationSetClip& clipA = m_Set->m_Clips[0];
    const AnimationSetClip& clipB = m_Set->m_Clips[1];
    // A holds paths 1, 2, 3 at curves 0, 3, 6, so the slots for 1, 3, 2 read 0, 6, 3. B holds 2,
    // 3, 1 at those curves and gives 6, 3, 0.
    EXPECT_EQ((std::vector<int16_t>{ 0, 6, 3 }), std::vector<int16_t>(clipA.m_PositionMap, clipA.m_PositionMap + 3));
    EXPECT_EQ((std::vector<int16_t>{ 6, 3, 0 }), std::vector<int16_t>(clipB.m_PositionMap, clipB.m_PositionMap + 3));
    EXPECT_EQ(9, clipA.m_QuaternionMap[0]);
    // B has no curve for path 4, so the slot keeps the fill value.
    EXPECT_EQ(-1, clipB.m_QuaternionMap[0]);
    // The end of each clip's last varying curve.
    EXPECT_EQ(9, clipA.m_CurveCount);
    // In B the varying path 1 is the last binding and ends at 9. In A the constant rotation at
    // curves 9 to 12 is not counted.
    EXPECT_EQ(9, clipB.m_CurveCount);

    const ValueArrayConstant& constant = *m_Set->m_Constant;
    // Three position slots and one rotation slot; constant channels have slots too.
    ASSERT_EQ(4u, constant.m_Count);
    EXPECT_EQ(1u, constant.m_ValueArray[0].m_ID);
    EXPECT_EQ(uint32_t(kPositionType), constant.m_ValueArray[2].m_Type);
    EXPECT_EQ(2u, constant.m_ValueArray[2].m_Index);
    EXPECT_EQ(uint32_t(kQuaternionType), constant.m_ValueArray[3].m_Type);
    EXPECT_EQ(4, m_Set->m_IntegerFour);
    EXPECT_EQ(-1, m_Set->m_GravityWeightIndex);
    EXPECT_EQ(0, m_Set->m_HasRootMotion);
}

TEST_F(AnimationSetBindingTests, RotationAndEulerCurvesOfOnePathShareOneQuaternionSlot)
{
    AnimationClip* a = MakeClip("A", 4, {}, { TransformChannel(7, kRotation) });
    // The scale takes curves 0 to 2, so the Euler channel begins at curve 3. Its rotation order is
    // 2.
    AnimationClip* b = MakeClip("B", 6, {}, { TransformChannel(8, kScale), TransformChannel(7, kEuler, 2) });
    Build({ a, b });
    // One scale slot and one quaternion slot, although three bindings were given.
    ASSERT_EQ(2u, m_Set->m_Constant->m_Count);
    const AnimationSetClip& clipA = m_Set->m_Clips[0];
    const AnimationSetClip& clipB = m_Set->m_Clips[1];
    EXPECT_EQ(0, clipA.m_QuaternionMap[0]);
    EXPECT_EQ(-1, clipA.m_EulerMap[0]);
    // B feeds the shared slot through its Euler map, so its quaternion map stays empty there, the
    // reverse of A.
    EXPECT_EQ(-1, clipB.m_QuaternionMap[0]);
    EXPECT_EQ(3, clipB.m_EulerMap[0]);
    EXPECT_EQ(2, clipB.m_RotationOrders[0]);
    EXPECT_EQ(0, clipB.m_ScaleMap[0]);
    EXPECT_EQ(-1, clipA.m_ScaleMap[0]);
}

TEST_F(AnimationSetBindingTests, SlotKindsListsAndTheValueConstant)
{
    // Takes curve 4 but must get no slot, which shows that the curve numbers of later bindings
    // still count it.
    GenericBinding muscle = Property(60);
    muscle.typeID = GenericAnimationBindingCache::kAnimatorClassID;
    muscle.customType = GenericAnimationBindingCache::kMuscleCustomType;
    // All constant curves: properties are never constant.
    AnimationClip* a = MakeClip("A", 0, { 1, 2, 3, 4, 5, 6, 7 },
                                { Property(30, 1), Property(20), Property(NameHash("GravityWeight")), Property(40, 0, 1), muscle, Property(10, 1),
                                  Property(50, 0, 1) });
    a->GetBindingConstant().pptrCurveMapping.emplace_back().SetInstanceID(900);
    // Slot 3 lies among the first 14, so this one index is enough to mark root motion.
    a->GetRuntimeAsset()->m_IndexArray[3] = 4;
    Build({ a });

    // Of the seven bindings, 20 and the gravity weight are floats, 40 and 50 integers, 10 and 30
    // object references; the muscle is in none of the lists.
    EXPECT_EQ(2u, m_Bindings->m_FloatBindingCount);
    EXPECT_EQ(2u, m_Bindings->m_IntBindingCount);
    EXPECT_EQ(2u, m_Bindings->m_ObjectReferenceBindingCount);
    EXPECT_EQ(0u, m_Bindings->m_TransformBindingCount);
    EXPECT_EQ(0u, m_Bindings->m_ConstantValueCount);
    // Other bindings by type, the object-reference flag, custom type, path, script, attribute.
    EXPECT_EQ(20u, m_Bindings->m_FloatBindings[0].attribute);
    EXPECT_EQ(40u, m_Bindings->m_IntBindings[0].attribute);
    EXPECT_EQ(10u, m_Bindings->m_ObjectReferenceBindings[0].attribute);

    const ValueArrayConstant& constant = *m_Set->m_Constant;
    // Each row is ID, type and index. The object references share kIntType and continue at index
    // 2, after the two integers.
    const uint32_t expected[][3] = { { 20, kFloatType, 0 }, { NameHash("GravityWeight"), kFloatType, 1 }, { 40, kIntType, 0 },
                                     { 50, kIntType, 1 },   { 10, kIntType, 2 },                          { 30, kIntType, 3 } };
    ASSERT_EQ(6u, constant.m_Count);
    for (uint32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(expected[i][0], constant.m_ValueArray[i].m_ID) << i;
        EXPECT_EQ(expected[i][1], constant.m_ValueArray[i].m_Type) << i;
        EXPECT_EQ(expected[i][2], constant.m_ValueArray[i].m_Index) << i;
    }
    EXPECT_EQ(1, m_Set->m_GravityWeightIndex);
    // Follows from the index assigned above, not from one of the bindings.
    EXPECT_EQ(1, m_Set->m_HasRootMotion);

    const AnimationSetClip& clip = m_Set->m_Clips[0];
    // The slots are 40, 50, 10, 30, whose bindings stand at curves 3, 6, 5 and 0 of the clip.
    EXPECT_EQ((std::vector<int16_t>{ 3, 6, 5, 0 }), std::vector<int16_t>(clip.m_IntMap, clip.m_IntMap + 4));
    EXPECT_EQ((std::vector<int16_t>{ 0, 0, 1, 1 }), std::vector<int16_t>(clip.m_ObjectReferenceFlags, clip.m_ObjectReferenceFlags + 4));
    EXPECT_EQ((std::vector<int16_t>{ 1, 2 }), std::vector<int16_t>(clip.m_FloatMap, clip.m_FloatMap + 2));
    EXPECT_EQ(1u, clip.m_ObjectReferenceMappingCount);
    // Properties count as varying, so all 7 curves are evaluated; the index of 4 assigned above
    // would ask for only 5.
    EXPECT_EQ(7, clip.m_CurveCount);
}

TEST_F(AnimationSetBindingTests, ScriptsOfOneClassShareASlot)
{
    using AnimationBindingTest::AnimatedScript;
    // Two script objects with different instance IDs but the same class, so only the comparison by
    // class can join them.
    MonoScript* first = CreateMonoScriptForClass(AnimatedScript::StaticClass());
    MonoScript* second = CreateMonoScriptForClass(AnimatedScript::StaticClass());
    ASSERT_TRUE(first != nullptr && second != nullptr);
    m_Made.push_back(first->GetInstanceID());
    m_Made.push_back(second->GetInstanceID());
    // Made outside a loaded game image: their class is given, not looked up.
    first->SetScriptClass(AnimatedScript::StaticClass());
    second->SetScriptClass(AnimatedScript::StaticClass());
    ASSERT_NE(nullptr, first->GetClass());
    AnimationClip* a = MakeClip("A", 1, {}, { Property(70, 0, 0, first->GetInstanceID()) });
    // Property 71 comes first, so B's curve for the shared property 70 is 1 and cannot be confused
    // with A's curve 0.
    AnimationClip* b = MakeClip("B", 2, {}, { Property(71, 0, 0, second->GetInstanceID()), Property(70, 0, 0, second->GetInstanceID()) });
    // A reference to something that is no script matches only its own ID.
    AnimationClip* c = MakeClip("C", 1, {}, { Property(70, 0, 0, a->GetInstanceID()) });
    Build({ a, b, c });
    // Property 70 of the shared class, property 71 of that class, and C's property 70 with its own
    // reference.
    EXPECT_EQ(3u, m_Bindings->m_FloatBindingCount);
    const int16_t* mapA = m_Set->m_Clips[0].m_FloatMap;
    // The slot is searched for through A's curve 0, because the order among scripts depends on
    // their instance IDs.
    const int slot = int(std::find(mapA, mapA + 3, 0) - mapA);
    // Stops the test if nothing was found, since the slot indexes the other maps below.
    ASSERT_LT(slot, 3);
    EXPECT_EQ(1, m_Set->m_Clips[1].m_FloatMap[slot]);
    EXPECT_EQ(-1, m_Set->m_Clips[2].m_FloatMap[slot]);
}

TEST_F(AnimationSetBindingTests, ClipsLeftOutGetNoMapsAndOneWarningEach)
{
    AnimationClip* bare = CreateObjectFromCode<AnimationClip>();
    m_Made.push_back(bare->GetInstanceID());
    // One binding more than a slot map can address.
    std::vector<GenericBinding> many(32768, Property(1));
    // Distinct attributes make them distinct bindings, as real curves would be.
    for (uint32_t i = 0; i < many.size(); ++i)
        many[i].attribute = 1000 + i;
    // Holds as many curves as it binds, so the limit alone rules it out.
    AnimationClip* huge = MakeClip("Huge", 32768, {}, many);
    // A position needs 3 curves and this clip has 2.
    AnimationClip* short_ = MakeClip("Short", 2, {}, { TransformChannel(1, kPosition) });
    AnimationClip* fine = MakeClip("Fine", 3, {}, { TransformChannel(1, kPosition) });
    // Starts after the clips are made, so the count below covers the build's messages and not
    // those of the setup.
    TestLogCapture log;
    Build({ nullptr, bare, huge, short_, fine });

    // The null clip and the one without runtime data are left out silently.
    ASSERT_EQ(2u, log.Count());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("'Huge' has 32768 curves"));
    EXPECT_NE(std::string::npos, log.Messages()[1].find("'Short' binds 3 curves but holds 2"));
    EXPECT_EQ(5u, m_Set->m_ClipCount);
    EXPECT_EQ(nullptr, m_Set->m_Clips[0].m_Clip);
    // A clip that is left out is still named in its entry.
    EXPECT_EQ(bare, m_Set->m_Clips[1].m_Clip);
    // The first four entries are the ones left out; the fifth has maps.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(nullptr, m_Set->m_Clips[i].m_PositionMap) << i;
    EXPECT_EQ(0u, m_Bindings->m_FloatBindingCount);
    EXPECT_EQ(1u, m_Bindings->m_TransformBindingCount);
    // Short binds the same channel but adds nothing, so the slot is fed by Fine's curve 0.
    EXPECT_EQ(0, m_Set->m_Clips[4].m_PositionMap[0]);

    // By instance ID: one that does not resolve is a null clip.
    AnimationSetBindings* byID = nullptr;
    // Covers an ID that resolves, the zero ID and an ID with no object behind it.
    const int32_t ids[] = { fine->GetInstanceID(), 0, 123456789 };
    byID = CreateAnimationSetBindingsFromPPtrs(ids, 3, m_Allocator);
    EXPECT_EQ(fine, byID->m_AnimationSet->m_Clips[0].m_Clip);
    EXPECT_EQ(nullptr, byID->m_AnimationSet->m_Clips[2].m_Clip);
    // Freed by hand, because the fixture destroys only m_Bindings while its live count covers
    // these allocations too.
    DestroyAnimationSetBindings(byID, m_Allocator);

    // With a count of 0 the null clip pointer is never read, and a complete but empty record comes
    // back.
    AnimationSetBindings* empty = CreateAnimationSetBindings(nullptr, 0, m_Allocator);
    EXPECT_EQ(0u, empty->m_AnimationSet->m_ClipCount);
    EXPECT_EQ(nullptr, empty->m_AnimationSet->m_Clips);
    EXPECT_EQ(0u, empty->m_AnimationSet->m_Constant->m_Count);
    DestroyAnimationSetBindings(empty, m_Allocator);
    DestroyAnimationSetBindings(nullptr, m_Allocator);
}
} // namespace
