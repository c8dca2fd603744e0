// An animator's bindings against scene hierarchies built here: path hashes (checked against
// zlib's CRC-32), avatar transform bindings in both modes, binding constants with their root
// ordinals, human bones left to the humanoid pose, the trim of trailing defaults (Euler angles
// in degrees), property writes telling each component once per run, exact change marking of
// transform writes, and targets destroyed between writes.

#include "Modules/Animation/AnimationBindingTestTypes.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/AnimatorBindingConstant.h"
#include "Modules/Animation/AvatarBuilder.h"
#include "Modules/Animation/AvatarTransformBindings.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/HumanoidHierarchyTestSupport.h"
#include "Modules/Animation/SceneHierarchyTestFixture.h"
#include "Modules/Animation/TransformWriteBack.h"
#include "Modules/Animation/orvane/AvatarConstant.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
using namespace orvane;

// A binding set made by hand: transform bindings (the varying ones first, then those whose
// values every clip holds), floats, discretes and object references, with the value constant in
// the set's order (floats, integers, object references, transforms).
class TestBindingSet
{
public:
    // Build publishes nothing but a count of the varying bindings, so the first m_Varying entries
    // are taken as the varying ones. Calls to this must therefore come before any call to Constant
    // on the same set.
    void Varying(const char* path, uint32_t channel) { m_Transforms.push_back(TransformBinding{ ZlibPathHash(path), channel }), ++m_Varying; }
    // The values of successive calls lie end to end in m_Values with no offset stored beside them.
    // The order of calls and the number of values passed must fit the bindings; the calls in these
    // tests pass three floats for a position, a scale or Euler angles.
    void Constant(const char* path, uint32_t channel, std::initializer_list<float> values)
    {
        m_Transforms.push_back(TransformBinding{ ZlibPathHash(path), channel });
        m_Values.insert(m_Values.end(), values);
    }
    // Tests fill these lists directly. Build hands out their data() pointers, so a list must not
    // grow or be reassigned while the built bindings are in use.
    std::vector<GenericBinding> floats, discretes, objects;

    // Returns a reference to a member whose pointers lead into this object's own vectors, so the
    // set has to outlive every use of the result. Each Build allocates a value constant that is
    // freed by a Release with the same allocator.
    const AnimationSetBindings& Build(RuntimeBaseAllocator& allocator)
    {
        // Next free ordinal in the position, quaternion and scale lists, in that order.
        uint32_t counts[3] = { 0, 0, 0 };
        const uint32_t total = uint32_t(floats.size() + discretes.size() + objects.size() + m_Transforms.size());
        // The type given here is a placeholder. The four loops below overwrite all entries, since
        // total is the sum of the same four list sizes.
        m_Constant = CreateValueArrayConstant(kFloatType, total, allocator);
        ValueConstant* v = m_Constant->m_ValueArray.Get();
        uint32_t at = 0;
        for (uint32_t i = 0; i < floats.size(); ++i)
            v[at++] = ValueConstant{ floats[i].attribute, kFloatType, i };
        for (uint32_t i = 0; i < discretes.size(); ++i)
            v[at++] = ValueConstant{ discretes[i].attribute, kIntType, i };
        // Object references share the integer list and follow the discretes in it: with two
        // discretes, the first object reference gets ordinal 2.
        for (uint32_t i = 0; i < objects.size(); ++i)
            v[at++] = ValueConstant{ objects[i].attribute, kIntType, uint32_t(discretes.size()) + i };
        for (const TransformBinding& t : m_Transforms)
        {
            // Attribute 1 goes to the position list, 3 to the scale list and any other to the
            // quaternion list, so rotation and Euler bindings draw their ordinals from one
            // counter.
            const uint32_t list = t.m_Attribute == 1 ? 0 : t.m_Attribute == 3 ? 2 : 1;
            // The ordinal counts within the value's type, not within the whole set. Position of A,
            // position of the root, rotation of the root and scale of Missing get 0, 1, 0 and 0.
            v[at++] = ValueConstant{ t.m_Path, list == 0 ? kPositionType : list == 2 ? kScaleType : kQuaternionType, counts[list]++ };
        }
        m_Set.m_Constant = m_Constant;
        m_Bindings.m_FloatBindingCount = uint32_t(floats.size());
        m_Bindings.m_FloatBindings = floats.data();
        m_Bindings.m_IntBindingCount = uint32_t(discretes.size());
        m_Bindings.m_IntBindings = discretes.data();
        m_Bindings.m_ObjectReferenceBindingCount = uint32_t(objects.size());
        m_Bindings.m_ObjectReferenceBindings = objects.data();
        m_Bindings.m_VaryingTransformCount = m_Varying;
        m_Bindings.m_TransformBindingCount = uint32_t(m_Transforms.size());
        m_Bindings.m_TransformBindings = m_Transforms.data();
        m_Bindings.m_ConstantValueCount = uint32_t(m_Values.size());
        m_Bindings.m_ConstantValues = m_Values.data();
        m_Bindings.m_AnimationSet = &m_Set;
        return m_Bindings;
    }
    // Frees the value constant alone. The binding lists stay filled, which is why tests that need
    // several different sets make a new TestBindingSet for each.
    void Release(RuntimeBaseAllocator& allocator) { DestroyValueArrayConstant(m_Constant, allocator); }

private:
    std::vector<TransformBinding> m_Transforms;
    std::vector<float> m_Values;
    uint32_t m_Varying = 0;
    ValueArrayConstant* m_Constant = nullptr;
    AnimationSet m_Set;
    AnimationSetBindings m_Bindings;
};

class AnimatorBindingTests : public SceneHierarchyTest
{
protected:
    // The cast holds because the component is created from AnimatedFields' own type.
    static AnimatedFields& AddFields(Transform& transform)
    {
        return *static_cast<AnimatedFields*>(GameObjectUtility::AddComponent(transform.GetGameObject(), AnimatedFields::GetTypeStatic()));
    }
    // Works from the path and attribute without looking at a scene, so a test can bind a path such
    // as "Missing" that no transform has. Whether the target exists is settled when the animator's
    // constant is created.
    static GenericBinding FieldBinding(const char* path, const char* attribute)
    {
        GenericBinding binding;
        GenericAnimationBindingCache::Get().CreateGenericBinding(path, AnimatedFields::GetTypeStatic(), 0, attribute, false, binding);
        return binding;
    }

    // GoogleTest builds a new fixture for each test, so this set starts empty every time.
    TestBindingSet m_Set;
};

// One hierarchy is collected three ways: against the avatar's skeleton, against its name table and
// without an avatar. The hashes must be the same in all three; the index alone differs.
TEST_F(AnimatorBindingTests, CollectedTransformsCarryPathHashesAndTheirNodeOrNamePosition)
{
    Transform& root = Make("Root");
    Make("B", &Make("A", &root));
    AvatarConstant* avatar = BuildAvatar(root, HumanDescription(), false);
    struct Row
    {
        const AvatarConstant* avatar;
        bool useSkeleton;
        // Expected index for the root, A and A/B in turn; -1 where no entry matches. In the name
        // table the root is stored under "Root" and B under "B", whose hashes are not those of ""
        // and "A/B", so those two miss.
        int32_t indices[3];
    };
    // Name ids hold the names' hashes: only "A", a child of the root, is its own path.
    const Row rows[] = { { avatar, true, { 0, 1, 2 } }, { avatar, false, { -1, 1, -1 } }, { nullptr, true, { -1, -1, -1 } } };
    for (const Row& row : rows)
    {
        dynamic_array<TransformPathEntry> entries(kMemTempAlloc);
        CollectTransformPathHashes(root, 0xFFFFFFFFu, entries, row.avatar, row.useSkeleton);
        // A fatal check, because the loop below indexes three entries.
        ASSERT_EQ(3u, entries.size());
        const char* paths[] = { "", "A", "A/B" };
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(ZlibPathHash(paths[i]), entries[i].pathHash) << paths[i];
            EXPECT_EQ(row.indices[i], entries[i].index) << paths[i] << " skeleton " << row.useSkeleton;
        }
        EXPECT_EQ(&root, entries[0].transform);
    }
    DestroyAvatarConstant(avatar, m_Allocator);
}

// The bindings are chosen so that the root's position is not the first of its type, which tells an
// ordinal within the type apart from a binding's place in the set.
TEST_F(AnimatorBindingTests, RootBindingsHaveTheirOrdinalAndAreSkippedUnderRootMotion)
{
    Transform& root = Make("Root");
    Transform& a = Make("A", &root);
    m_Set.Varying("A", kBindingPosition);
    m_Set.Varying("", kBindingPosition);
    m_Set.Varying("", kBindingRotation);
    m_Set.Varying("Missing", kBindingScale);
    AnimatorBindingConstant* constant = CreateAnimatorBindingConstant(m_Set.Build(m_Allocator), root, nullptr, false, m_Allocator);
    ASSERT_NE(nullptr, constant);
    // A took position ordinal 0, so the root's is 1. Its rotation is the first quaternion and gets
    // 0, and with no scale binding on the root that ordinal stays -1.
    EXPECT_EQ(1, constant->rootPositionOrdinal);
    EXPECT_EQ(0, constant->rootRotationOrdinal);
    EXPECT_EQ(-1, constant->rootScaleOrdinal);
    // A path without a transform keeps its binding with a null target, so the places of the other
    // bindings and their ordinals do not shift.
    EXPECT_EQ(nullptr, constant->transformBindings[3].targetObject);

    // The array is laid out from the animator's own value constant, so the ordinals checked above
    // index straight into it.
    ValueArray& values = *CreateValueArray(*constant->valueArrays.constant, m_Allocator);
    values.m_PositionValues[0] = float4{ 1, 0, 0, 0 };
    values.m_PositionValues[1] = float4{ 0, 2, 0, 0 };
    values.m_QuaternionValues[0] = float4{ 0, 0, 2, 0 }; // normalised when written
    // Naming the root as the third argument leaves its bindings unwritten, while A is still
    // written. The same values with a null there reach the root as well.
    WriteTransformBindings(*constant, values, &root, 0);
    EXPECT_EQ(Vector3f(1, 0, 0), a.GetLocalPosition());
    EXPECT_EQ(Vector3f(0, 0, 0), root.GetLocalPosition());
    WriteTransformBindings(*constant, values, nullptr, 0);
    EXPECT_EQ(Vector3f(0, 2, 0), root.GetLocalPosition());
    EXPECT_EQ(Quaternionf(0, 0, 1, 0), root.GetLocalRotation());

    // The root alone: position and rotation skipped under root motion; whether anything changed.
    values.m_PositionValues[1] = float4{ 0, 3, 0, 0 };
    // Ordinal 1 now holds a new position, yet nothing is written and the result is false. The next
    // call, without root motion, writes it and returns true.
    EXPECT_FALSE(WriteRootTransform(*constant, values, root.GetTransformAccess(), true, 0));
    EXPECT_EQ(Vector3f(0, 2, 0), root.GetLocalPosition());
    EXPECT_TRUE(WriteRootTransform(*constant, values, root.GetTransformAccess(), false, 0));
    EXPECT_EQ(Vector3f(0, 3, 0), root.GetLocalPosition());
    // The same values again count as no change. That includes the rotation, whose raw value (0, 0,
    // 2, 0) must be taken as equal to the stored unit quaternion (0, 0, 1, 0).
    EXPECT_FALSE(WriteRootTransform(*constant, values, root.GetTransformAccess(), false, 0));
    DestroyValueArray(&values, m_Allocator);
    DestroyAnimatorBindingConstant(constant, m_Allocator);
    m_Set.Release(m_Allocator);
}

TEST_F(AnimatorBindingTests, DefaultsAreTheScenesValues)
{
    Transform& root = Make("Root");
    Transform& a = Make("A", &root, Vector3f(1, 2, 3));
    a.SetLocalScale(Vector3f(4, 5, 6));
    // 0.6 and 0.8 make a unit quaternion (0.36 + 0.64 = 1), so the value can be compared component
    // by component below.
    a.SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));
    AnimatedFields& fields = AddFields(a);
    fields.speed = 2.5f;
    fields.count = 7;
    m_Set.Varying("A", kBindingScale);
    // An Euler binding has its default in the quaternion list, as the scene's rotation and not as
    // angles.
    m_Set.Varying("A", kBindingEuler);
    m_Set.Varying("A", kBindingPosition);
    m_Set.floats.push_back(FieldBinding("A", "m_Speed"));
    m_Set.discretes.push_back(FieldBinding("A", "m_Count"));
    // The second float has no target, so there is no scene value to read and its default is
    // expected to be 0. It still takes ordinal 1.
    m_Set.floats.push_back(FieldBinding("Missing", "m_Speed"));
    AnimatorBindingConstant* constant = CreateAnimatorBindingConstant(m_Set.Build(m_Allocator), root, nullptr, false, m_Allocator);
    const ValueArray& defaults = *constant->valueArrays.defaults;
    EXPECT_EQ((float4{ 4, 5, 6, 0 }), defaults.m_ScaleValues[0]);
    EXPECT_EQ((float4{ 0, 0.6f, 0, 0.8f }), defaults.m_QuaternionValues[0]);
    EXPECT_EQ((float4{ 1, 2, 3, 0 }), defaults.m_PositionValues[0]);
    EXPECT_EQ(2.5f, defaults.m_FloatValues[0]);
    EXPECT_EQ(0.0f, defaults.m_FloatValues[1]);
    EXPECT_EQ(7, defaults.m_IntValues[0]);
    EXPECT_EQ(nullptr, constant->valueArrays.nodeIndices); // no skeleton
    DestroyAnimatorBindingConstant(constant, m_Allocator);
    m_Set.Release(m_Allocator);
}

// With a human avatar, a binding to a human bone must lose its target, while bindings to the root
// and to a transform that is no human bone keep theirs. The avatar's own transform bindings are
// then checked for the opposite choice: bone bound, prop not.
TEST_F(AnimatorBindingTests, HumanBonesAreLeftToTheHumanoidPose)
{
    HumanDescription description;
    auto make = [this](const char* name, Transform* parent, Vector3f position) -> Transform& { return Make(name, parent, position); };
    Transform& root = MakeHumanoidHierarchy(make, description, false, false);
    dynamic_array<NamedTransform> named(kMemTempAlloc);
    AvatarBuilder::CollectTransforms(root, named);
    // The arm's path is looked up in the collected transforms, so the test does not depend on
    // which bones the helper puts between the hips and the arm.
    std::string armPath;
    for (const NamedTransform& t : named)
        if (t.name == "bone LeftUpperArm")
            armPath = t.path.c_str();
    // Made before the avatar is built, so that the skeleton has a node for it; propNode is looked
    // up by its path further down.
    Transform& prop = Make("prop", named[1].transform); // under the hips, no human bone
    AvatarConstant* avatar = BuildAvatar(root, description, true);
    ASSERT_NE(nullptr, avatar);

    // The quaternion ordinals are 0 for the arm and 1 for the prop; the root's position is
    // position 0.
    m_Set.Varying(armPath.c_str(), kBindingRotation);
    m_Set.Varying("bone Hips/prop", kBindingRotation);
    m_Set.Varying("", kBindingPosition);
    AnimatorBindingConstant* constant = CreateAnimatorBindingConstant(m_Set.Build(m_Allocator), root, avatar, false, m_Allocator);
    EXPECT_EQ(nullptr, constant->transformBindings[0].targetObject);
    EXPECT_EQ(&prop, constant->transformBindings[1].targetObject);
    EXPECT_EQ(&root, constant->transformBindings[2].targetObject);
    const int32_t armNode = FindSkeletonNodeById(*avatar->m_AvatarSkeleton.Get(), ZlibPathHash(armPath.c_str()));
    // The arm's node is given no rotation value, marked by ~0u, although its binding still
    // occupies quaternion 0. The prop therefore keeps ordinal 1 instead of moving up.
    EXPECT_EQ(~0u, constant->valueArrays.nodeIndices[armNode].m_QIndex);
    const int32_t propNode = FindSkeletonNodeById(*avatar->m_AvatarSkeleton.Get(), ZlibPathHash("bone Hips/prop"));
    EXPECT_EQ(1u, constant->valueArrays.nodeIndices[propNode].m_QIndex);
    EXPECT_EQ(0u, constant->valueArrays.nodeIndices[0].m_TIndex);
    DestroyAnimatorBindingConstant(constant, m_Allocator);

    // The avatar's transform bindings: the hips chain and the human bones, the prop left out.
    AvatarTransformBindings* bindings = CreateAvatarTransformBindings(root, avatar, m_Allocator);
    ASSERT_EQ(avatar->m_AvatarSkeleton->m_Count, bindings->nodeCount);
    EXPECT_EQ(&root, bindings->nodeTransforms[0]);
    // The prop has a skeleton node but no bound transform, so code that walks nodeTransforms must
    // expect null slots.
    EXPECT_EQ(nullptr, bindings->nodeTransforms[propNode]);
    EXPECT_NE(nullptr, bindings->nodeTransforms[armNode]);
    EXPECT_EQ(root.GetGameObject().GetInstanceID(), bindings->rootGameObjectID);
    // The default pose is indexed by skeleton node, like nodeTransforms. The arm's translation
    // there must equal its local position in the scene.
    const xform& arm = bindings->defaultPose->m_X[size_t(armNode)];
    const Vector3f armPosition = bindings->nodeTransforms[armNode]->GetLocalPosition();
    EXPECT_EQ(armPosition.x, arm.t.x);
    EXPECT_EQ(1.0f, arm.s.y);
    DestroyAvatarTransformBindings(bindings, m_Allocator);
    DestroyAvatarConstant(avatar, m_Allocator);
    m_Set.Release(m_Allocator);
}

// The avatar is built from an empty description, so it has no human bones. The bindings still have
// one slot per skeleton node, three here, and all of them are null.
TEST_F(AnimatorBindingTests, AGenericAvatarBindsNoNodeInHierarchyMode)
{
    Transform& root = Make("Root");
    Make("B", &Make("A", &root));
    AvatarConstant* avatar = BuildAvatar(root, HumanDescription(), false);
    AvatarTransformBindings* bindings = CreateAvatarTransformBindings(root, avatar, m_Allocator);
    ASSERT_EQ(3u, bindings->nodeCount);
    for (uint32_t n = 0; n < 3; ++n)
        EXPECT_EQ(nullptr, bindings->nodeTransforms[n]) << n;
    DestroyAvatarTransformBindings(bindings, m_Allocator);
    DestroyAvatarConstant(avatar, m_Allocator);
}

// Trimming works back from the last binding and stops at the first one whose constant differs from
// the scene. Bindings before that point stay even when they are at their defaults, and the varying
// binding on A is kept in every row.
TEST_F(AnimatorBindingTests, TrimmingDropsTrailingBindingsAtTheirDefaults)
{
    // A varying binding, then constant ones; D turned a quarter about y, compared in degrees.
    Transform& root = Make("Root");
    Make("A", &root);
    Make("B", &root, Vector3f(1, 2, 3));
    Make("C", &root);
    Transform& d = Make("D", &root);
    // A quarter turn has a half angle of 45 degrees, whose sine and cosine are both sqrt(0.5).
    d.SetLocalRotation(Quaternionf(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)));
    // 57.2957764 is 180 / pi. Taking the angle from the scene's own quaternion gives the rows a
    // value that matches D's default as closely as floats allow, and the next line makes sure that
    // it is about 90.
    const float degrees = QuaternionToEuler(d.GetLocalRotation(), kOrderZXY).y * 57.2957764f;
    ASSERT_NEAR(90.0f, degrees, 1e-3f);
    struct Row
    {
        const char* name;
        // The components that vary between rows: x of B's position (1 in the scene), x of C's
        // scale (1) and y of D's Euler angles (about 90).
        float bX, cScale, dY;
        bool trim;
        uint32_t retained;
    };
    // "B off" drops D and C and keeps A and B, giving 2. "C off" drops D alone and so keeps B as
    // well, giving 3. In the radians row, 1.57 is compared with 90 degrees, so D stays and nothing
    // before it can be dropped: 4. A difference of 0.000005 is accepted, one of 0.0001 is not.
    const Row rows[] = {
        { "all at their defaults", 1, 1, degrees, true, 1 },
        { "within 0.00001", 1.000005f, 1, degrees, true, 1 },
        { "B off", 1.0001f, 1, degrees, true, 2 },
        { "C off", 1, 1.0001f, degrees, true, 3 },
        { "D in radians", 1, 1, 1.5707964f, true, 4 },
        { "no trim", 1, 1, degrees, false, 4 },
    };
    for (const Row& row : rows)
    {
        // A new set for each row, since bindings and constant values would otherwise pile up from
        // row to row.
        TestBindingSet set;
        set.Varying("A", kBindingPosition);
        set.Constant("B", kBindingPosition, { row.bX, 2, 3 });
        set.Constant("C", kBindingScale, { row.cScale, 1, 1 });
        set.Constant("D", kBindingEuler, { 0, row.dY, 0 });
        const AnimationSetBindings& bindings = set.Build(m_Allocator);
        AnimatorBindingConstant* constant = CreateAnimatorBindingConstant(bindings, root, nullptr, row.trim, m_Allocator);
        EXPECT_EQ(row.retained, constant->transformBindingCount) << row.name;
        // The flag is expected when all three constant bindings have gone. "B off" and "C off"
        // also drop some, yet leave it false.
        EXPECT_EQ(row.trim && row.retained == 1, constant->trailingConstantsTrimmed) << row.name;
        // This set holds nothing but transform bindings, so the value constant must shrink to the
        // same count.
        EXPECT_EQ(row.retained, constant->valueArrays.constant->m_Count) << row.name;
        DestroyAnimatorBindingConstant(constant, m_Allocator);
        set.Release(m_Allocator);
    }
}

// Notifications are counted through awakeModes, which goes up by one each time a component is told
// in this test.
TEST_F(AnimatorBindingTests, ChangedPropertiesTellTheirComponentOncePerRun)
{
    Transform& root = Make("Root");
    Transform& a = Make("A", &root);
    Transform& b = Make("B", &root);
    AnimatedFields& first = AddFields(a);
    AnimatedFields& second = AddFields(b);
    // A, A, B, A: A's two leading bindings are one run, its last another.
    m_Set.floats = { FieldBinding("A", "m_Speed"), FieldBinding("A", "m_Inner.x"), FieldBinding("B", "m_Speed"), FieldBinding("A", "m_Hidden") };
    m_Set.discretes = { FieldBinding("B", "m_Count") };
    AnimatorBindingConstant* constant = CreateAnimatorBindingConstant(m_Set.Build(m_Allocator), root, nullptr, false, m_Allocator);
    EXPECT_EQ(0, constant->floatBindings[3].bindType); // not animatable
    ValueArray& values = *CreateValueArray(*constant->valueArrays.constant, m_Allocator);
    values.m_FloatValues[0] = 1;
    values.m_FloatValues[1] = 2;
    values.m_FloatValues[2] = 3;
    values.m_IntValues[0] = 9;
    WriteFloatBindings(*constant, values);
    // Two of A's fields changed, but they are neighbours in the list and make one run, so A is
    // told once. The later run on A holds just m_Hidden, which is not bound, and adds nothing.
    EXPECT_EQ(1, first.awakeModes);
    EXPECT_EQ(1, second.awakeModes);
    EXPECT_EQ(2.0f, first.inner.x);
    WriteDiscreteBindings(*constant, values);
    EXPECT_EQ(9, second.count);
    // Floats and discretes are written in separate passes, so B, already told of its float, is
    // told again of its integer.
    EXPECT_EQ(2, second.awakeModes);

    // Unchanged values tell nobody; one changed value tells its component only.
    WriteFloatBindings(*constant, values);
    WriteDiscreteBindings(*constant, values);
    EXPECT_EQ(1, first.awakeModes);
    EXPECT_EQ(2, second.awakeModes);
    // Float 1 is m_Inner.x on A. The other values still equal what the components hold, so B's
    // count stays at 2.
    values.m_FloatValues[1] = 5;
    WriteFloatBindings(*constant, values);
    EXPECT_EQ(2, first.awakeModes);
    EXPECT_EQ(2, second.awakeModes);

    // A destroyed target is forgotten: the next writes skip it.
    GameObjectUtility::DestroyObjectFully(&b.GetGameObject());
    // Destroying B clears the bindings inside the existing constant, with no rebuild. Both lists
    // are affected: the float binding loses its target and the discrete one its bind type.
    EXPECT_EQ(nullptr, constant->floatBindings[2].targetObject);
    EXPECT_EQ(0, constant->discreteBindings[0].bindType);
    // One new value is for A's speed, the other for the destroyed B. A's write and notification
    // must go through as usual.
    values.m_FloatValues[0] = 4;
    values.m_FloatValues[2] = 4;
    WriteFloatBindings(*constant, values);
    WriteDiscreteBindings(*constant, values);
    EXPECT_EQ(4.0f, first.speed);
    EXPECT_EQ(3, first.awakeModes);
    DestroyValueArray(&values, m_Allocator);
    DestroyAnimatorBindingConstant(constant, m_Allocator);
    m_Set.Release(m_Allocator);
}

// Covers a write pass whose own notifications change the bindings it is walking over.
TEST_F(AnimatorBindingTests, AComponentToldOfItsChangeMayDestroyTheNextOne)
{
    // A's notification (when the write reaches B) destroys B, the next pending object: B is not
    // told, C still is.
    Transform& root = Make("Root");
    Transform& a = Make("A", &root);
    Transform& b = Make("B", &root);
    Transform& c = Make("C", &root);
    AnimatedFields& first = AddFields(a);
    AddFields(b);
    AnimatedFields& third = AddFields(c);
    // The lambda holds a reference to b, which is dead after the first call. That is enough here,
    // because A changes once and is told once.
    first.onAnimated = [&b] { GameObjectUtility::DestroyObjectFully(&b.GetGameObject()); };
    // B has two neighbouring bindings, so the pass must drop the one it has just reached and the
    // one after it, and then go on to C.
    m_Set.floats = { FieldBinding("A", "m_Speed"), FieldBinding("B", "m_Speed"), FieldBinding("B", "m_Inner.x"), FieldBinding("C", "m_Speed") };
    AnimatorBindingConstant* constant = CreateAnimatorBindingConstant(m_Set.Build(m_Allocator), root, nullptr, false, m_Allocator);
    ValueArray& values = *CreateValueArray(*constant->valueArrays.constant, m_Allocator);
    for (uint32_t i = 0; i < 4; ++i)
        values.m_FloatValues[i] = 1;
    WriteFloatBindings(*constant, values);
    EXPECT_EQ(1, first.awakeModes);
    EXPECT_EQ(1, third.awakeModes);
    EXPECT_EQ(1.0f, third.speed);
    EXPECT_EQ(0, constant->floatBindings[2].bindType);
    DestroyValueArray(&values, m_Allocator);
    DestroyAnimatorBindingConstant(constant, m_Allocator);
    m_Set.Release(m_Allocator);
}

// Change systems of the four kinds and one extra, interested in every slot of a hierarchy.
class ChangeSystems
{
public:
    // Registers one system per kind. The order of kinds fixes the order of m_Bits, which the
    // accessors below rely on.
    ChangeSystems()
    {
        TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
        const uint32_t kinds[] = { TransformChangeDispatch::kChangeLocal, TransformChangeDispatch::kChangeTranslation, TransformChangeDispatch::kChangeRotation,
                                   TransformChangeDispatch::kChangeScale, TransformChangeDispatch::kChangeAnimation };
        for (int i = 0; i < 5; ++i)
            m_Bits[i] = dispatch.RegisterSystem((std::string("AnimatorBindingTest") + char('0' + i)).c_str(), kinds[i]);
    }
    // Gives the five bits back even when a fatal check ends the test early, so that later tests do
    // not find these systems still registered.
    ~ChangeSystems()
    {
        for (int32_t& bit : m_Bits)
            GetTransformChangeDispatch().UnregisterSystem(&bit);
    }
    // These accessors turn a bit number into a mask: bit 5 gives 32. The 64-bit literal is needed
    // because shifting a plain int by 32 or more is undefined.
    uint64_t L() const { return 1ull << m_Bits[0]; }
    uint64_t T() const { return 1ull << m_Bits[1]; }
    uint64_t R() const { return 1ull << m_Bits[2]; }
    uint64_t S() const { return 1ull << m_Bits[3]; }
    uint64_t X() const { return 1ull << m_Bits[4]; }
    // The bit number itself, since SetSystemInterested takes a bit and not a mask.
    int32_t TranslationBit() const { return m_Bits[1]; }
    // Interest belongs to a slot of a hierarchy, so each transform's hierarchy and index are
    // looked up at the time of the call.
    void InterestAll(std::initializer_list<Transform*> transforms) const
    {
        for (Transform* transform : transforms)
            for (int32_t bit : m_Bits)
                GetTransformChangeDispatch().SetSystemInterested(*transform->GetHierarchy(), transform->GetTransformAccess().index, bit, true);
    }

private:
    int32_t m_Bits[5];
};

// Compares the marks on P, on its descendants C and G, and on the untouched Root and Q after a
// single write to P.
TEST_F(AnimatorBindingTests, TransformWritesMarkExactlyWhatChanged)
{
    ChangeSystems systems;
    const uint64_t L = systems.L(), T = systems.T(), R = systems.R(), S = systems.S(), X = systems.X();
    // Root { P { C { G } }, Q }: P is written.
    Transform& root = Make("Root");
    Transform& p = Make("P", &root);
    Transform& c = Make("C", &p);
    Transform& g = Make("G", &c);
    Transform& q = Make("Q", &root);
    struct Row
    {
        const char* name;
        uint32_t channel;
        float4 value;
        // extra is passed to the write as additional bits to mark; own is expected on P, below on
        // both C and G.
        uint64_t extra, own, below;
    };
    // A scale or rotation of P also moves what hangs below it, hence T for the descendants. The
    // local bit L stays with P, because the local values of C and G do not change. The last two
    // rows pass X as extra, and since nothing changes not even that is marked.
    const Row rows[] = {
        { "scale", kBindingScale, float4{ 2, 2, 2, 0 }, 0, L | S, T | R | S },
        { "rotation", kBindingRotation, float4{ 0, 1, 0, 0 }, 0, L | R, T | R },
        { "position", kBindingPosition, float4{ 0, 3, 0, 0 }, X, L | T | X, T | X },
        { "unchanged scale", kBindingScale, float4{ 1, 1, 1, 0 }, X, 0, 0 },
        { "unchanged rotation", kBindingRotation, float4{ 0, 0, 0, 1 }, X, 0, 0 },
    };
    for (const Row& row : rows)
    {
        p.SetLocalScale(Vector3f(1, 1, 1));
        p.SetLocalRotation(Quaternionf(0, 0, 0, 1));
        p.SetLocalPosition(Vector3f(0, 3, 0));
        // The other rows start P at (0, 3, 0), the very value the position row writes. That row
        // has to start elsewhere or its write would change nothing.
        if (std::strcmp(row.name, "position") == 0)
            p.SetLocalPosition(Vector3f(0, 0, 0));
        TransformHierarchy& h = *p.GetTransformAccess().hierarchy;
        systems.InterestAll({ &root, &p, &c, &g, &q });
        // Cleared after the setters above, so that any marks they leave are not mistaken for those
        // of the write under test.
        for (Transform* t : { &root, &p, &c, &g, &q })
            h.m_Changed[t->GetTransformAccess().index] = 0;
        h.m_ChangedAny = 0;

        TestBindingSet set;
        set.Varying("P", row.channel);
        AnimatorBindingConstant* constant = CreateAnimatorBindingConstant(set.Build(m_Allocator), root, nullptr, false, m_Allocator);
        // The set has one binding, so one of the three transform lists has an element, and the
        // assignment below picks that list by the channel.
        ValueArray& values = *CreateValueArray(*constant->valueArrays.constant, m_Allocator);
        (row.channel == kBindingScale ? values.m_ScaleValues[0] : row.channel == kBindingRotation ? values.m_QuaternionValues[0] : values.m_PositionValues[0]) =
            row.value;
        WriteTransformBindings(*constant, values, nullptr, row.extra);
        // Other registered systems may have bits in the same words, so the checks look at these
        // five alone.
        const uint64_t mask = L | T | R | S | X;
        EXPECT_EQ(row.own, h.m_Changed[p.GetTransformAccess().index] & mask) << row.name;
        EXPECT_EQ(row.below, h.m_Changed[c.GetTransformAccess().index] & mask) << row.name;
        EXPECT_EQ(row.below, h.m_Changed[g.GetTransformAccess().index] & mask) << row.name;
        EXPECT_EQ(0u, h.m_Changed[q.GetTransformAccess().index] & mask) << row.name;
        EXPECT_EQ(0u, h.m_Changed[root.GetTransformAccess().index] & mask) << row.name;
        // The hierarchy's summary must be the union of all slots: L, S, T and R for the scale row.
        EXPECT_EQ(row.own | row.below, h.m_ChangedAny & mask) << row.name;
        DestroyValueArray(&values, m_Allocator);
        DestroyAnimatorBindingConstant(constant, m_Allocator);
        set.Release(m_Allocator);
    }

    // A slot that is not interested is not marked.
    TransformHierarchy& h = *p.GetTransformAccess().hierarchy;
    GetTransformChangeDispatch().SetSystemInterested(h, c.GetTransformAccess().index, systems.TranslationBit(), false);
    // C is cleared again so that a T bit found there could come from nothing but the next write.
    h.m_Changed[c.GetTransformAccess().index] = 0;
    const Vector3f moved(5, 0, 0);
    // Null rotation and scale leave those channels alone, and the result names the channels
    // written. P stands at (0, 3, 0) after the last row, so (5, 0, 0) is a real change.
    EXPECT_EQ(uint32_t(kWrotePosition), WriteLocalTransform(p.GetTransformAccess(), &moved, nullptr, nullptr, 0));
    EXPECT_EQ(0u, h.m_Changed[c.GetTransformAccess().index] & T);
    // An uninterested slot does not end the walk: G, below C, is still marked. The last row left
    // G's word at 0, so this bit comes from the write above.
    EXPECT_EQ(T, h.m_Changed[g.GetTransformAccess().index] & T);
}

// Follows a pose by node index into the bound transforms, before and after one of them is
// destroyed.
TEST_F(AnimatorBindingTests, SkeletonPosesAreWrittenIntoBoundTransformsUntilOneIsDestroyed)
{
    HumanDescription description;
    auto make = [this](const char* name, Transform* parent, Vector3f position) -> Transform& { return Make(name, parent, position); };
    Transform& root = MakeHumanoidHierarchy(make, description, false, false);
    AvatarConstant* avatar = BuildAvatar(root, description, true);
    AvatarTransformBindings* bindings = CreateAvatarTransformBindings(root, avatar, m_Allocator);
    SkeletonPose* pose = CreateSkeletonPose(*avatar->m_AvatarSkeleton.Get(), m_Allocator);
    for (uint32_t n = 0; n < pose->m_Count; ++n)
    {
        // Each node gets its own x, a quaternion of length 2 and a scale of 3, so the checks can
        // tell which node's values arrived, that rotations are normalised and that scale is not
        // written.
        pose->m_X[n].t = float3{ float(n), 0, 0, 0 };
        pose->m_X[n].q = float4{ 0, 0, 0, 2 };
        pose->m_X[n].s = float3{ 3, 3, 3, 0 };
    }
    WriteSkeletonPoseToTransforms(*bindings, *pose, 1, 0);
    EXPECT_EQ(Vector3f(0, 0, 0), root.GetLocalPosition()); // node 0 is not written
    Transform& hips = *bindings->nodeTransforms[1];
    EXPECT_EQ(Vector3f(1, 0, 0), hips.GetLocalPosition());
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), hips.GetLocalRotation());
    // The pose holds 3 here; the bone keeps its own scale of 1.
    EXPECT_EQ(Vector3f(1, 1, 1), hips.GetLocalScale());

    // A destroyed bone leaves its slot; the rest is still written.
    Transform* head = nullptr;
    uint32_t headNode = 0;
    for (uint32_t n = 0; n < bindings->nodeCount; ++n)
        if (bindings->nodeTransforms[n] != nullptr && std::strcmp(bindings->nodeTransforms[n]->GetName(), "bone Head") == 0)
            head = bindings->nodeTransforms[n], headNode = n;
    ASSERT_NE(nullptr, head);
    GameObjectUtility::DestroyObjectFully(&head->GetGameObject());
    EXPECT_EQ(nullptr, bindings->nodeTransforms[headNode]);
    // Node 1 is the hips. Its new value shows that the second write still takes place with the
    // head's slot empty.
    pose->m_X[1].t = float3{ 0, 7, 0, 0 };
    WriteSkeletonPoseToTransforms(*bindings, *pose, 1, 0);
    EXPECT_EQ(Vector3f(0, 7, 0), hips.GetLocalPosition());
    DestroySkeletonPose(pose, m_Allocator);
    DestroyAvatarTransformBindings(bindings, m_Allocator);
    DestroyAvatarConstant(avatar, m_Allocator);
}

// Here transform values go to skeleton nodes and not to scene transforms, so most of the checks
// are on node indices: Root 0, A 1, B 2 and Body 3.
TEST_F(AnimatorBindingTests, OptimizedModeFeedsTheSkeletonPoseAndKeepsExposedChildren)
{
    // The avatar's skeleton from Root { A { B }, Body }; the scene keeps Root with A and a
    // stranger. B's scale is animated, so A's exposed byte stays 0 and B's subtree has them.
    Transform& rig = Make("Root");
    Transform& rigA = Make("A", &rig, Vector3f(0, 1, 0));
    Make("B", &rigA, Vector3f(0, 0, 2));
    Make("Body", &rig);
    AvatarConstant* avatar = BuildAvatar(rig, HumanDescription(), false);
    // A second, smaller hierarchy. B and Body exist in the avatar but not here, so their paths can
    // be resolved through the skeleton alone.
    Transform& root = Make("Root");
    Transform& exposedA = Make("A", &root);
    Make("Stranger", &root);
    AvatarTransformBindings* exposed = CreateExposedTransformBindings(root, avatar, m_Allocator);
    // A is the one child matched to the avatar; the stranger has no counterpart there and is left
    // out.
    ASSERT_EQ(1u, exposed->exposedCount);
    EXPECT_EQ(&exposedA, exposed->exposed[0].transform);
    EXPECT_EQ(1, exposed->exposed[0].nameIndex);
    EXPECT_EQ(0u, exposed->nodeCount);

    // Ordinals by type: scale 0 is B, position 0 is A, rotation 0 is the root and position 1 is B.
    // The node index checks below follow from this.
    m_Set.Varying("A/B", kBindingScale);
    m_Set.Varying("A", kBindingPosition);
    m_Set.Varying("", kBindingRotation);
    m_Set.Varying("A/B", kBindingPosition);
    m_Set.floats.push_back(FieldBinding("A", "m_Speed"));
    // The speed is set before the constant is created, because float defaults are read from the
    // component at that moment.
    AddFields(exposedA).speed = 6;
    AnimatorBindingConstant* constant = CreateOptimizedAnimatorBindingConstant(m_Set.Build(m_Allocator), root, avatar, *exposed, false, m_Allocator);
    ASSERT_NE(nullptr, constant);
    // No binding targets a transform. Animated values find their way through nodeIndices, where
    // ~0u stands for a node without a value, as for Body.
    EXPECT_EQ(0u, constant->transformBindingCount);
    EXPECT_EQ(0, constant->exposedScale[0]);
    EXPECT_EQ(0, constant->rootRotationOrdinal);
    const TQSIndex* indices = constant->valueArrays.nodeIndices;
    EXPECT_EQ(0u, indices[2].m_SIndex);
    EXPECT_EQ(1u, indices[2].m_TIndex);
    EXPECT_EQ(0u, indices[1].m_TIndex);
    EXPECT_EQ(0u, indices[0].m_QIndex);
    EXPECT_EQ(~0u, indices[3].m_TIndex);
    // Defaults from the avatar's default pose; the float from the exposed component.
    EXPECT_EQ(2.0f, constant->valueArrays.defaults->m_PositionValues[1].z);
    EXPECT_EQ(1.0f, constant->valueArrays.defaults->m_PositionValues[0].y);
    EXPECT_EQ(6.0f, constant->valueArrays.defaults->m_FloatValues[0]);
    DestroyAnimatorBindingConstant(constant, m_Allocator);
    m_Set.Release(m_Allocator);

    // A scale binding on A marks A exposed as scaled.
    TestBindingSet scaled;
    scaled.Varying("A", kBindingScale);
    AnimatorBindingConstant* withScale = CreateOptimizedAnimatorBindingConstant(scaled.Build(m_Allocator), root, avatar, *exposed, false, m_Allocator);
    EXPECT_EQ(1, withScale->exposedScale[0]);
    DestroyAnimatorBindingConstant(withScale, m_Allocator);
    scaled.Release(m_Allocator);
    DestroyAvatarTransformBindings(exposed, m_Allocator);
    DestroyAvatarConstant(avatar, m_Allocator);
}
} // namespace
