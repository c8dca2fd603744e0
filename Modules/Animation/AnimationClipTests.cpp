// The clip object and its stored form: round trips through both reads and the remap, compressed
// rotations, older layouts, hostile stored data, the range, names, users and listeners.

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationClipTestTypes.h"
#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"
#include "TestSupport/ObjectModel/TypeTreeTestSupport.h"
#include "TestSupport/ObjectModel/MadeObjects.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{
using orvane::ClipMuscleConstant;

// Objects made through Make are kept in m_Made and destroyed in TearDown, which runs after the
// test body has returned. Locals of a test, such as its CallbackHandle, are therefore gone before
// the objects that are still alive.
class AnimationClipTests : public ::testing::Test
{
protected:
    void TearDown() override { m_Made.DestroyAll(); }
    template<class T>
    T* Make()
    {
        return m_Made.Make<T>();
    }
    MadeObjects m_Made;
};

// The memory comes from the clip's runtime allocator and is not freed here. Pointer and count are
// set together, because the constant's check compares the counts. T must be plain data, as the
// values are assigned into memory on which no constructor has run.
template<class T>
T* AllocateArray(AnimationClip& clip, orvane::OffsetPtr<T>& data, uint32_t& count, std::initializer_list<T> values)
{
    T* memory = static_cast<T*>(clip.GetRuntimeAllocator().Allocate(sizeof(T) * values.size(), alignof(T)));
    std::copy(values.begin(), values.end(), memory);
    data.Set(memory);
    count = uint32_t(values.size());
    return memory;
}

// The streamed store is an array of uint32_t that mixes times and values with counts and indices,
// so floats go in by their bits. A plain conversion would turn 0.5f into 0.
uint32_t FloatWord(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, 4);
    return word;
}

// A constant with all three stores: one streamed curve with one real key, two dense frames of
// one curve, one constant; slots 14 and 20 bound; start and stop values for the three curves.
ClipMuscleConstant& FillConstant(AnimationClip& clip)
{
    ClipMuscleConstant& constant = *clip.CreateMuscleClip(512);
    auto* store = static_cast<orvane::Clip*>(clip.GetRuntimeAllocator().Allocate(sizeof(orvane::Clip), 8));
    // Allocate returns raw memory, so placement new runs the constructor and gives the store its
    // initial state before single members are filled in.
    new (store) orvane::Clip();
    constant.m_Clip.Set(store);
    const float a = 1.5f;
    // A frame is a time and a key count, then five words for a key: the curve index and four
    // floats. The frames start at word 0 (-FLT_MAX), word 7 (0.5) and word 14 (+infinity, no
    // keys), 16 words in all. The damage cases below rely on this layout: word 7 is the second
    // frame's time and word 9 its curve index.
    AllocateArray<uint32_t>(clip, store->m_StreamedClip.data, store->m_StreamedClip.dataSize,
        { FloatWord(-FLT_MAX), 1, 0, 0, 0, 0, FloatWord(a), FloatWord(0.5f), 1, 0, 0, 0, 0, FloatWord(2.0f), FloatWord(INFINITY), 0 });
    store->m_StreamedClip.curveCount = 1;
    store->m_DenseClip.m_FrameCount = 2;
    store->m_DenseClip.m_CurveCount = 1;
    store->m_DenseClip.m_SampleRate = 30;
    store->m_DenseClip.m_BeginTime = 0.25f;
    // The sample count has to be frames times curves, here 2 * 1 = 2.
    AllocateArray<float>(clip, store->m_DenseClip.m_SampleArray, store->m_DenseClip.m_SampleArraySize, { 3.0f, 4.0f });
    AllocateArray<float>(clip, store->m_ConstantClip.data, store->m_ConstantClip.dataSize, { 7.0f });
    // With one curve in each store the valid curve numbers are 0 to 2, so slot 14 takes the lowest
    // and slot 20 the highest.
    constant.m_IndexArray[14] = 0;
    constant.m_IndexArray[20] = 2;
    // Both value arrays need one element for each of the three curves, whichever store the curve
    // is in.
    AllocateArray<orvane::ValueDelta>(clip, constant.m_ValueArrayDelta, constant.m_ValueArrayDeltaSize, { { 1, 2 }, { 3, 4 }, { 5, 6 } });
    AllocateArray<float>(clip, constant.m_ValueArrayReferencePose, constant.m_ValueArrayReferencePoseSize, { 0.1f, 0.2f, 0.3f });
    constant.m_StartTime = 0.25f;
    constant.m_StopTime = 2.0f;
    constant.m_LoopTime = true;
    constant.m_AverageSpeed = orvane::float3{ 3, 0, 4, 0 };
    constant.m_AverageAngularSpeed = 2.0f;
    // Single values go deep into the nested arrays, element 19 being the last of a hand's 20, so
    // that a round trip which shifted or shortened an array would show up in the byte comparison.
    constant.m_DeltaPose.m_DoFArray[54] = 0.5f;
    constant.m_DeltaPose.m_TDoFArray[20] = orvane::float3{ 1, 2, 3, 0 };
    constant.m_DeltaPose.m_GoalArray[3].m_WeightR = 0.75f;
    constant.m_DeltaPose.m_RightHandPose.m_DoFArray[19] = 0.25f;
    return constant;
}

// The keys differ in time only. The rotation is already of unit length (0.6 * 0.6 + 0.8 * 0.8 =
// 1).
AnimationCurveQuat RotationCurve(std::initializer_list<float> times)
{
    AnimationCurveQuat curve;
    for (float time : times)
    {
        KeyframeTpl<Quaternionf> key(time, Quaternionf(0, 0.6f, 0, 0.8f));
        key.inSlope = key.outSlope = Quaternionf(0.25f, -0.5f, 0.125f, 1.0f);
        curve.AddKey(key);
    }
    return curve;
}

// Puts something in each curve list, the events, the bindings and the constant. The instance IDs
// 33, 44, 55, 66 and 77 are all different, so the remap test can tell from an ID which reference
// was visited; changing one here changes the list expected there.
void FillClip(AnimationClip& clip)
{
    // The constant first: making one drops the runtime data, bindings included.
    FillConstant(clip);
    clip.SetName("Walk");
    clip.AddRotationCurve(RotationCurve({ 0.0f, 0.5f, 1.0f }), "Hips");
    AnimationCurveVec3 vector;
    vector.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(1, 2, 3)));
    vector.AddKey(KeyframeTpl<Vector3f>(2.0f, Vector3f(4, 5, 6)));
    clip.AddEulerCurve(vector, "Hips/Spine");
    clip.AddPositionCurve(vector, "");
    clip.AddScaleCurve(vector, "Hips/Spine/Chest");
    AnimationCurve value;
    value.AddKey(Keyframe(0.0f, 1.0f));
    value.AddKey(Keyframe(1.0f, 0.0f));
    clip.AddFloatCurve(value, "Hips", GameObject::GetTypeStatic(), "m_IsActive", 0);
    clip.AddFloatCurve(value, "", TypeOfClassID(876543), "unknown", 33);
    dynamic_array<PPtrKeyframe> keys(kMemTempAlloc);
    keys.push_back(PPtrKeyframe{ 0.0f, PPtr<Object>() });
    keys.push_back(PPtrKeyframe{ 1.0f, PPtr<Object>() });
    keys[1].value.SetInstanceID(44);
    clip.AddPPtrCurve(keys, "Sprite", GameObject::GetTypeStatic(), "m_Sprite", 0);
    AnimationEvent event;
    event.time = 0.5f;
    event.functionName = "Step";
    event.objectReferenceParameter.SetInstanceID(55);
    clip.AddEvent(event);
    clip.SetSampleRate(30);
    clip.SetWrapMode(2);
    clip.SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    GenericBinding binding;
    binding.path = 99;
    binding.script.SetInstanceID(66);
    clip.GetBindingConstant().genericBindings.push_back(binding);
    clip.GetBindingConstant().pptrCurveMapping.emplace_back().SetInstanceID(77);
}

bool SameBytes(const dynamic_array<uint8_t>& a, const dynamic_array<uint8_t>& b)
{
    // The form of std::equal with four iterators compares the lengths too, so an array that is
    // only the beginning of the other does not count as equal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Pre-order: the stored tree's node of that name and type.
TypeTreeNode* FindNode(TypeTree& tree, const char* name, const char* type)
{
    size_t index = 0;
    TypeTreeNode* found = nullptr;
    std::function<void(TypeTreeIterator)> walk = [&](TypeTreeIterator node) {
        for (; !node.IsNull() && found == nullptr; node = node.Next())
        {
            // Both name and type have to match, since a field name alone may occur in more than
            // one place of the tree.
            if (std::strcmp(node.Name(), name) == 0 && std::strcmp(node.Type(), type) == 0)
                found = &tree.Nodes()[index];
            // The index goes up before the children are walked, so the root is 0 and its first
            // child 1, the same order in which Nodes() holds them. Counting after the children
            // would pair a node with the wrong entry.
            ++index;
            walk(node.Children());
        }
    };
    walk(tree.Root());
    // The result points into the tree's own node array, so a version written through it is what a
    // later checked read sees. It is null when nothing matched.
    return found;
}

// Hands each ID back unchanged, so the remap leaves the clip's references as they were. The IDs
// are kept in the order of the visits, with null references as 0 and repeats included.
class CountingFunctor : public GenerateIDFunctor
{
public:
    int32_t RemapInstanceID(int32_t instanceID, uint32_t) override
    {
        seen.push_back(instanceID);
        return instanceID;
    }
    std::vector<int32_t> seen;
};
} // namespace

TEST_F(AnimationClipTests, AClipWithEveryPartComesBackByteForByteFromBothReads)
{
    AnimationClip* clip = Make<AnimationClip>();
    FillClip(*clip);
    Stored stored = StoreObject(*clip);
    for (bool checked : { false, true })
    {
        SCOPED_TRACE(checked ? "checked read" : "stream read");
        AnimationClip* back = Make<AnimationClip>();
        // The checked read is given the stored type tree along with the bytes and returns how many
        // bytes it used. Anything less than the full size would mean that fields were skipped.
        if (checked)
            EXPECT_EQ(stored.bytes.size(), CheckedReadInto(*back, stored));
        else
            DeserializeObjectFromBytes(*back, stored.bytes, 0);
        ASSERT_NE(nullptr, back->GetMuscleClip());
        // A null result means that the check found nothing wrong; the failing cases are in a later
        // test.
        EXPECT_EQ(nullptr, orvane::CheckClipMuscleConstant(*back->GetMuscleClip()));
        EXPECT_EQ(3u, back->GetMuscleClip()->m_Clip->GetCurveCount());
        // The class ID 876543 has to come back as the same number, since the float curve stores
        // its type by it.
        EXPECT_EQ(876543, back->GetFloatCurves()[1].type->classID);
        Stored again = StoreObject(*back);
        EXPECT_TRUE(SameBytes(stored.bytes, again.bytes));
    }
}

TEST_F(AnimationClipTests, TheRemapVisitsEveryReferenceButNoneInsideTheConstant)
{
    AnimationClip* clip = Make<AnimationClip>();
    FillClip(*clip);
    // Read against FillClip, the expected list is: 0 and 33 for the scripts of the two float
    // curves, 0 and 44 for the two sprite keys, 0 for the sprite curve's script, 66 for the
    // binding, 77 for the mapping and 55 for the event. The event comes last although FillClip
    // adds it before the binding, so the order is that of the transfer.
    CountingFunctor functor;
    PPtrRemapper remapper(0, false);
    remapper.SetGenerateIDFunctor(&functor);
    clip->TransferRemap(remapper);
    // Float scripts, object-reference keys and script, binding script, mapping, event.
    EXPECT_EQ((std::vector<int32_t>{ 0, 33, 0, 44, 0, 66, 77, 55 }), functor.seen);
}

TEST_F(AnimationClipTests, CompressedRotationsComeBackQuantisedAndTheOmitOptionStoresNone)
{
    AnimationClip* clip = Make<AnimationClip>();
    clip->AddRotationCurve(RotationCurve({ 0.005f, 0.5f, 1.0f }), "Hips");
    clip->SetCompressed(true);
    Stored stored = StoreObject(*clip);
    AnimationClip* back = Make<AnimationClip>();
    DeserializeObjectFromBytes(*back, stored.bytes, 0);
    ASSERT_EQ(1u, back->GetRotationCurves().size());
    const AnimationCurveQuat& curve = back->GetRotationCurves()[0].curve;
    ASSERT_EQ(3, curve.GetKeyCount());
    // Compressed key times are held more coarsely than 0.005, so the first key lands on 0 while
    // the key at 0.5 keeps its time.
    EXPECT_EQ(0.0f, curve.GetKey(0).time);
    EXPECT_FLOAT_EQ(0.5f, curve.GetKey(1).time);
    // RotationCurve sets neither a rotation order nor weights, so 4 and one third are values the
    // curve carries without help from the test.
    EXPECT_EQ(4, curve.GetRotationOrder());
    EXPECT_FLOAT_EQ(1.0f / 3.0f, curve.GetKey(1).inWeight.x);

    // With the omit option neither list holds anything, and nothing comes back.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(*clip, bytes, kOmitCompressedAnimationCurves);
    EXPECT_LT(bytes.size(), stored.bytes.size());
    AnimationClip* omitted = Make<AnimationClip>();
    DeserializeObjectFromBytes(*omitted, bytes, kOmitCompressedAnimationCurves);
    EXPECT_TRUE(omitted->GetRotationCurves().empty());
}

TEST_F(AnimationClipTests, OlderClipVersionsConvertTheLegacyFlagAndTheRootMotionNames)
{
    AnimationCurve value;
    value.AddKey(Keyframe(0.0f, 1.0f));
    // The rows separate two conversions. Versions 5 and 4 make the clip legacy and version 6 does
    // not. Only version 4 turns "MotionT.x" into "RootT.x", and the last row shows that it leaves
    // the name alone when the clip also has the animator curve "Spine Front-Back".
    const struct
    {
        int version;
        const char* human;  // a further animator curve, or null
        bool legacy;
        const char* motion; // the "MotionT.x" curve's name after the read
    } cases[] = {
        { 6, nullptr, false, "MotionT.x" },
        { 5, nullptr, true, "MotionT.x" },
        { 4, nullptr, true, "RootT.x" },
        { 4, "Spine Front-Back", true, "MotionT.x" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        AnimationClip* clip = Make<AnimationClip>();
        clip->AddFloatCurve(value, "", TypeOfClassID(95), "MotionT.x", 0);
        if (c.human != nullptr)
            clip->AddFloatCurve(value, "", TypeOfClassID(95), c.human, 0);
        Stored stored = StoreObject(*clip);
        // Node 0 is the root, the clip itself. The bytes stay in the current layout and only the
        // version claimed by the tree changes, which is why this goes through the checked read:
        // the stream read is not handed the tree.
        stored.tree.Nodes()[0].m_Version = uint16_t(c.version);
        AnimationClip* back = Make<AnimationClip>();
        CheckedReadInto(*back, stored);
        EXPECT_EQ(c.legacy, back->IsLegacy());
        EXPECT_EQ(c.motion, back->GetFloatCurves()[0].attribute);
    }
}

TEST_F(AnimationClipTests, OlderConstantVersionsLoopByTheirBlendAndShiftTheirSlots)
{
    AnimationClip* clip = Make<AnimationClip>();
    ClipMuscleConstant& constant = *clip->CreateMuscleClip(0);
    // The two flags are given opposite values so that the result shows which of them the read used
    // for m_LoopTime.
    constant.m_LoopBlend = true;
    constant.m_LoopTime = false;
    // No store is given to this constant, so there is no curve a slot could name. An entry of -1
    // is still accepted by the check, while 0 or more would be out of range.
    for (int slot : { 48, 49, 50 })
        constant.m_IndexArray[slot] = -1;
    Stored stored = StoreObject(*clip);
    TypeTreeNode* node = FindNode(stored.tree, "m_MuscleClip", "ClipMuscleConstant");
    ASSERT_NE(nullptr, node);

    node->m_Version = 1;
    AnimationClip* first = Make<AnimationClip>();
    CheckedReadInto(*first, stored);
    ASSERT_NE(nullptr, first->GetMuscleClip());
    EXPECT_TRUE(first->GetMuscleClip()->m_LoopTime);

    // The same bytes are read again with the node at version 3. Now the stored m_LoopTime is taken
    // as it is, so the true seen above came from the version 1 conversion and not from the data.
    node->m_Version = 3;
    AnimationClip* current = Make<AnimationClip>();
    CheckedReadInto(*current, stored);
    EXPECT_FALSE(current->GetMuscleClip()->m_LoopTime);
}

TEST_F(AnimationClipTests, AVersionTwoConstantsSlotsFrom48MoveUpByThree)
{
    // Slots name curves below S + D + C = 200 here (200 constant curves).
    AnimationClip* clip = Make<AnimationClip>();
    ClipMuscleConstant& constant = *clip->CreateMuscleClip(0);
    auto* store = static_cast<orvane::Clip*>(clip->GetRuntimeAllocator().Allocate(sizeof(orvane::Clip), 8));
    new (store) orvane::Clip();
    constant.m_Clip.Set(store);
    float* values = static_cast<float*>(clip->GetRuntimeAllocator().Allocate(200 * sizeof(float), 4));
    std::fill(values, values + 200, 0.0f);
    store->m_ConstantClip.data.Set(values);
    // The 200 curves exist so that the entries used here, 10 to 12 and 99, are valid curve
    // numbers. With fewer than 100 the constant would fail its check and be dropped before the
    // slots could be looked at.
    store->m_ConstantClip.dataSize = 200;
    const int32_t stored48[] = { 10, 11, 12 };
    std::copy(stored48, stored48 + 3, constant.m_IndexArray + 48);
    constant.m_IndexArray[196] = 99;
    Stored stored = StoreObject(*clip);
    FindNode(stored.tree, "m_MuscleClip", "ClipMuscleConstant")->m_Version = 2;
    AnimationClip* back = Make<AnimationClip>();
    CheckedReadInto(*back, stored);
    ASSERT_NE(nullptr, back->GetMuscleClip());
    const int32_t* slots = back->GetMuscleClip()->m_IndexArray;
    // Entries 48 to 50 move to 51 to 53 while 48 to 50 still hold what was read, hence 10, 11, 12
    // twice. The entry stored at 196 is found at 199.
    EXPECT_EQ((std::vector<int32_t>{ 10, 11, 12, 10, 11, 12 }), std::vector<int32_t>(slots + 48, slots + 54));
    EXPECT_EQ(99, slots[199]);
}

TEST_F(AnimationClipTests, AConstantThatFailsItsCheckIsDroppedWithItsErrorAndTheCurvesStay)
{
    // Each row breaks one rule of the constant made by FillConstant, which has one curve in each
    // store. Taking two words off the stream removes the closing +infinity frame. Index 1 is out
    // of range with a single streamed curve, as is slot entry 3 with three curves in total. The
    // row without frames also sets the sample count to 0, so that 0 frames * 1 curve agrees with
    // it and only a separate rule can refuse it.
    const struct
    {
        const char* name;
        void (*damage)(ClipMuscleConstant&);
    } cases[] = {
        { "no +infinity frame", [](ClipMuscleConstant& c) { c.m_Clip->m_StreamedClip.dataSize -= 2; } },
        { "curve index S", [](ClipMuscleConstant& c) { c.m_Clip->m_StreamedClip.data[9] = 1; } },
        { "frames out of order", [](ClipMuscleConstant& c) { c.m_Clip->m_StreamedClip.data[7] = FloatWord(-INFINITY); } },
        { "sample count off by one", [](ClipMuscleConstant& c) { c.m_Clip->m_DenseClip.m_FrameCount = 3; } },
        { "dense curves without frames", [](ClipMuscleConstant& c) { c.m_Clip->m_DenseClip.m_FrameCount = 0; c.m_Clip->m_DenseClip.m_SampleArraySize = 0; } },
        { "index entry S + D + C", [](ClipMuscleConstant& c) { c.m_IndexArray[30] = 3; } },
        { "index entry below -1", [](ClipMuscleConstant& c) { c.m_IndexArray[30] = -2; } },
        { "delta array of the wrong count", [](ClipMuscleConstant& c) { c.m_ValueArrayDeltaSize = 2; } },
        { "reference pose of the wrong count", [](ClipMuscleConstant& c) { c.m_ValueArrayReferencePoseSize = 1; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationClip* clip = Make<AnimationClip>();
        FillClip(*clip);
        // The damage is done to the clip in memory after it was filled, and storing writes it out
        // as it stands, so the fault is first met by the read.
        c.damage(*clip->GetMuscleClip());
        Stored stored = StoreObject(*clip);
        // Registered, or as the loading thread reads a scene's objects: made with their IDs and
        // registered only once read. Either way nothing of the constant stays and the fields
        // after it are read.
        for (bool pending : { false, true })
            for (bool checked : { false, true })
            {
                SCOPED_TRACE(std::string(pending ? "loading thread, " : "registered, ") + (checked ? "type-checked read" : "binary read"));
                // The pending objects all use the fixed ID 987650, one after another, and are not
                // tracked by the fixture.
                AnimationClip* back = pending ? static_cast<AnimationClip*>(Object::CreateByType(AnimationClip::GetTypeStatic(),
                                                    AnimationClip::GetTypeStatic(), 987650, kMemBaseObject, kCreateObjectFromNonMainThread))
                                              : Make<AnimationClip>();
                ASSERT_NE(nullptr, back);
                TestLogCapture log;
                if (checked)
                    CheckedReadInto(*back, stored);
                else
                    DeserializeObjectFromBytes(*back, stored.bytes, 0);
                EXPECT_EQ(nullptr, back->GetMuscleClip());
                // The size has to go with the pointer; a size left behind would describe a
                // constant that no longer exists.
                EXPECT_EQ(0u, back->GetMuscleClipSize());
                EXPECT_EQ(nullptr, back->GetRuntimeAsset());
                EXPECT_EQ(1u, back->GetRotationCurves().size());
                EXPECT_EQ(1u, back->GetEvents().size());
                EXPECT_EQ(1u, back->GetBindingConstant().pptrCurveMapping.size());
                ASSERT_EQ(1u, log.Count());
                // The new object was never named by the test, so 'Walk' can only come from the
                // stored bytes. The name must therefore have been read before the constant's error
                // is logged.
                EXPECT_NE(std::string::npos, log.Messages()[0].find("'Walk'"));
                if (pending)
                {
                    // This object is not in m_Made, so it is destroyed here, after being
                    // registered as a loaded object would be. Leaving it alive would make the next
                    // pending pass create a second object with the same ID.
                    Object::RegisterInstanceID(back);
                    Object::DestroyObject(back);
                }
            }
    }
}

// Dropping a failed constant sends kCallbackDataChanging while the read is still under way, and a
// listener may destroy the clip at that point. The read has to stop there: going on to the fields
// after the constant would write into a destroyed object.
TEST_F(AnimationClipTests, AListenerDestroyingTheClipAsAFailedConstantGoesEndsTheRead)
{
    AnimationClip* clip = Make<AnimationClip>();
    FillClip(*clip);
    clip->GetMuscleClip()->m_IndexArray[30] = 3;
    Stored stored = StoreObject(*clip);
    for (bool checked : { false, true })
    {
        SCOPED_TRACE(checked ? "type-checked read" : "binary read");
        AnimationClip* back = Make<AnimationClip>();
        int32_t id = back->GetInstanceID();
        CallbackHandle listener;
        // The listener holds an ID and not a pointer, and looks the clip up on each event, so it
        // destroys nothing once the clip is gone. The ID is a local that outlives the listener,
        // because it is declared first.
        listener.Assign(CallbackHandle(&back->GetCallbackHandleList(), &id, [](void* data, int32_t event) {
            if (event != kCallbackDataChanging)
                return;
            if (Object* object = Object::IDToPointer(*static_cast<int32_t*>(data)))
                Object::DestroyObject(object);
        }));
        TestLogCapture log;
        if (checked)
            CheckedReadInto(*back, stored);
        else
            DeserializeObjectFromBytes(*back, stored.bytes, 0);
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
        // The handle was in a list owned by the clip. A null target shows that it was detached
        // when the clip went, so its own destructor has no dead list to deal with.
        EXPECT_EQ(nullptr, listener.GetTarget());
        EXPECT_EQ(1u, log.Count()) << "the constant's error only";
    }
}

TEST_F(AnimationClipTests, AHugeStoredConstantSizeReservesNoMoreThanTheBytesCanHold)
{
    AnimationClip* clip = Make<AnimationClip>();
    clip->CreateMuscleClip(0);
    Stored stored = StoreObject(*clip);
    // "m_MuscleClipSize" is the word before the constant's stream.
    AnimationClip* probe = Make<AnimationClip>();
    // The size passed in is stored as given, so its bytes mark where the field is. Both clips are
    // otherwise fresh ones with a constant, so the offset found in the probe's bytes also holds
    // for the first clip's.
    probe->CreateMuscleClip(0x12345678);
    Stored marked = StoreObject(*probe);
    size_t offset = 0;
    const uint32_t mark = 0x12345678;
    while (offset + 4 <= marked.bytes.size() && std::memcmp(marked.bytes.data() + offset, &mark, 4) != 0)
        ++offset;
    ASSERT_LT(offset, marked.bytes.size());
    const uint32_t huge = 0xFFFFFFF0u;
    std::memcpy(stored.bytes.data() + offset, &huge, 4);
    AnimationClip* back = Make<AnimationClip>();
    DeserializeObjectFromBytes(*back, stored.bytes, 0);
    const auto* block = back->GetRuntimeAllocator().GetFirstBlock();
    ASSERT_NE(nullptr, block);
    // The block must be bounded by the bytes there are to read, here at most four times their
    // number, and not by the stored 0xFFFFFFF0. The constant itself still loads, so a wrong size
    // is no reason to drop it.
    EXPECT_LE(block->capacity, 4 * stored.bytes.size());
    EXPECT_NE(nullptr, back->GetMuscleClip());
}

TEST_F(AnimationClipTests, HugeStoredCountsOfTheClipsListsAreRefusedBeforeAllocating)
{
    // Each list's first element starts with a mark; its count is the word before it.
    const uint32_t mark = 0x12345678;
    const struct
    {
        const char* name;
        // The lambdas capture nothing so that they convert to plain function pointers; the mark is
        // therefore passed in as an argument.
        void (*fill)(AnimationClip&, uint32_t);
    } cases[] = {
        { "events", [](AnimationClip& clip, uint32_t m) {
              AnimationEvent event;
              std::memcpy(&event.time, &m, 4);
              clip.AddEvent(event);
          } },
        { "bindings", [](AnimationClip& clip, uint32_t m) { clip.GetBindingConstant().genericBindings.emplace_back().path = m; } },
        { "stream words", [](AnimationClip& clip, uint32_t m) {
              ClipMuscleConstant& constant = *clip.CreateMuscleClip(64);
              auto* store = static_cast<orvane::Clip*>(clip.GetRuntimeAllocator().Allocate(sizeof(orvane::Clip), 8));
              new (store) orvane::Clip();
              constant.m_Clip.Set(store);
              AllocateArray<uint32_t>(clip, store->m_StreamedClip.data, store->m_StreamedClip.dataSize, { m, FloatWord(INFINITY), 0 });
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationClip* clip = Make<AnimationClip>();
        c.fill(*clip, mark);
        Stored stored = StoreObject(*clip);
        // Starting at 4 leaves room for the count word in front of the mark, so offset - 4 below
        // cannot wrap around.
        size_t offset = 4;
        while (offset + 4 <= stored.bytes.size() && std::memcmp(stored.bytes.data() + offset, &mark, 4) != 0)
            ++offset;
        ASSERT_LT(offset + 4, stored.bytes.size());
        // An element holds at least the four bytes of the mark, so this count asks for more than 8
        // GB. The read has to compare the count with the bytes left before it allocates.
        const uint32_t huge = 0x7FFFFFF0u;
        std::memcpy(stored.bytes.data() + offset - 4, &huge, 4);
        AnimationClip* back = Make<AnimationClip>();
        TestLogCapture log;
        DeserializeObjectFromBytes(*back, stored.bytes, 0);
        EXPECT_GE(log.Count(), 1u) << "the failed read is reported";
        EXPECT_TRUE(back->GetEvents().empty());
        EXPECT_TRUE(back->GetBindingConstant().genericBindings.empty());
    }
}

TEST_F(AnimationClipTests, AStoredBoolOfAnyByteReadsTrueAndIsWrittenBackAsOne)
{
    AnimationClip* clip = Make<AnimationClip>();
    Stored stored = StoreObject(*clip);
    // "m_Legacy" follows the name (an empty string: its length word).
    ASSERT_EQ(0, stored.bytes[4]);
    // A C++ bool whose byte is 2 is undefined behaviour, so the read must compare the byte with
    // zero and not copy it into the bool. Storing the clip again shows the difference: a copied
    // byte would come out as 2.
    stored.bytes[4] = 0x02;
    AnimationClip* back = Make<AnimationClip>();
    DeserializeObjectFromBytes(*back, stored.bytes, 0);
    EXPECT_TRUE(back->IsLegacy());
    Stored again = StoreObject(*back);
    EXPECT_EQ(1, again.bytes[4]);
}

namespace
{
// The float behind the hand shows whether the read left the hand at the right byte.
struct HandHolder
{
    orvane::HandPose hand;
    float after = 0;
    static const char* GetTypeString() { return "HandHolder"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(hand, "hand");
        transfer.Transfer(after, "after");
    }
};
} // namespace

TEST_F(AnimationClipTests, AFixedArrayStoredOverItsCapacityKeepsTheCapacityAndTheNextFieldIsRight)
{
    HandHolder written;
    for (int i = 0; i < orvane::kHandDoFCount; ++i)
        written.hand.m_DoFArray[i] = float(i + 1);
    written.hand.m_Grab = 0.5f;
    written.after = 9.0f;
    Stored stored = Store(written);
    // The finger count follows the grab transform (10 floats); one more finger value stored.
    const size_t countAt = 40;
    uint32_t count;
    std::memcpy(&count, stored.bytes.data() + countAt, 4);
    ASSERT_EQ(20u, count);
    count = 21;
    std::memcpy(stored.bytes.data() + countAt, &count, 4);
    const float extra = 123.0f;
    const uint8_t* extraBytes = reinterpret_cast<const uint8_t*>(&extra);
    // The count is at byte 40 and the 20 values fill bytes 44 to 123, so the extra one goes in at
    // 40 + 4 + 80 = 124. The read must step over it after filling the array: if it did not, m_Grab
    // would come back as 123 and each later field would be four bytes off.
    stored.bytes.insert(stored.bytes.begin() + countAt + 4 + 80, extraBytes, extraBytes + 4);
    HandHolder back;
    StreamReadValue(stored, back);
    EXPECT_EQ(20.0f, back.hand.m_DoFArray[19]);
    EXPECT_EQ(0.5f, back.hand.m_Grab);
    EXPECT_EQ(9.0f, back.after);
}

TEST_F(AnimationClipTests, TheRangeComesFromTheConstantCurvesFramesAndFiniteEvents)
{
    AnimationCurve keys;
    // The first key is at 0.5 and not at 0, so a range taken from the keys (0.5 to 2) differs from
    // the default (0 to 1) and from the constant's (0 to 5).
    keys.AddKey(Keyframe(0.5f, 0.0f));
    keys.AddKey(Keyframe(2.0f, 1.0f));
    dynamic_array<PPtrKeyframe> frames(kMemTempAlloc);
    frames.push_back(PPtrKeyframe{ 0.0f, PPtr<Object>() });
    frames.push_back(PPtrKeyframe{ 1.0f, PPtr<Object>() });
    const struct
    {
        const char* name;
        // Curve and frames are parameters because a lambda with captures would not convert to this
        // function pointer.
        void (*fill)(AnimationClip&, const AnimationCurve&, const dynamic_array<PPtrKeyframe>&);
        float start, stop;
    } cases[] = {
        { "nothing", [](AnimationClip&, const AnimationCurve&, const dynamic_array<PPtrKeyframe>&) {}, 0.0f, 1.0f },
        { "one curve", [](AnimationClip& c, const AnimationCurve& k, const dynamic_array<PPtrKeyframe>&) { c.AddFloatCurve(k, "", nullptr, "a", 0); }, 0.5f, 2.0f },
        { "legacy ignores the constant",
          [](AnimationClip& c, const AnimationCurve& k, const dynamic_array<PPtrKeyframe>&) {
              c.CreateMuscleClip(0)->m_StopTime = 5.0f;
              c.SetLegacy(true);
              c.AddFloatCurve(k, "", nullptr, "a", 0);
          },
          0.5f, 2.0f },
        { "the constant",
          [](AnimationClip& c, const AnimationCurve& k, const dynamic_array<PPtrKeyframe>&) {
              c.CreateMuscleClip(0)->m_StopTime = 5.0f;
              c.AddFloatCurve(k, "", nullptr, "a", 0);
          },
          0.0f, 5.0f },
        { "object frames at 30 per second",
          [](AnimationClip& c, const AnimationCurve&, const dynamic_array<PPtrKeyframe>& f) {
              // An object reference holds for a whole sample, so the stop is the last frame's time
              // plus one sample: 1 + 1/30, about 1.033.
              c.SetSampleRate(30);
              c.AddPPtrCurve(f, "", nullptr, "m_Sprite", 0);
          },
          0.0f, 1.0f + 1.0f / 30.0f },
        { "events at NaN and infinity",
          [](AnimationClip& c, const AnimationCurve& k, const dynamic_array<PPtrKeyframe>&) {
              AnimationEvent e;
              // An event time that is not finite has to be left out. If -infinity were taken into
              // the minimum, the start would be -infinity and not the curve's 0.5.
              e.time = -INFINITY;
              c.AddEvent(e);
              e.time = NAN;
              c.AddEvent(e);
              c.AddFloatCurve(k, "", nullptr, "a", 0);
          },
          0.5f, 2.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationClip* clip = Make<AnimationClip>();
        c.fill(*clip, keys, frames);
        clip->ClipWasModified(false);
        const std::pair<float, float> range = clip->GetRange();
        EXPECT_FLOAT_EQ(c.start, range.first);
        EXPECT_FLOAT_EQ(c.stop, range.second);
    }
}

TEST_F(AnimationClipTests, UsersHearLoadsChangesRenamesAndTheEndListenersTheirTwoEvents)
{
    AnimationClip* clip = Make<AnimationClip>();
    clip->SetName("Run");
    MotionUser* user = Make<MotionUser>();
    clip->RegisterUser(user->users);
    std::vector<int32_t> heard;
    CallbackHandle listener;
    listener.Assign(CallbackHandle(&clip->GetCallbackHandleList(), &heard, [](void* data, int32_t event) { static_cast<std::vector<int32_t>*>(data)->push_back(event); }));

    // Four calls follow but three messages are expected: setting the name "Run" again changes
    // nothing and sends none. The listener hears a single event over the same calls, so loading
    // and renaming do not each raise one.
    clip->AwakeFromLoad(0);
    clip->SetName("Run");
    clip->SetName("Sprint");
    clip->ClipWasModified(true);
    EXPECT_EQ((std::vector<std::string>{ "OnDidModifyMotion", "OnDidModifyMotion", "OnDidModifyMotion" }), user->messages);
    EXPECT_EQ((std::vector<int32_t>{ 0 }), heard);

    const dynamic_array<int32_t> ids = clip->GetAnimationClipIDs();
    ASSERT_EQ(1u, ids.size());
    EXPECT_EQ(clip->GetInstanceID(), ids[0]);

    // The user outlives the clip and gets the deletion message while the clip is going away, and
    // the listener gets its second event, 1, before its handle is detached.
    Object::DestroyObject(clip);
    EXPECT_EQ("OnDidDeleteMotion", user->messages.back());
    EXPECT_EQ((std::vector<int32_t>{ 0, 1 }), heard);
    EXPECT_EQ(nullptr, listener.GetTarget());
}

TEST_F(AnimationClipTests, AUserDestroyingTheClipFromItsMessageEndsTheChange)
{
    AnimationClip* clip = Make<AnimationClip>();
    MotionUser* user = Make<MotionUser>();
    clip->RegisterUser(user->users);
    const int32_t id = clip->GetInstanceID();
    // The callback runs for the deletion message too, inside the destruction it started itself.
    // Looking the clip up by ID is what keeps it from destroying the clip a second time.
    user->onMessage = [id] {
        if (Object* object = Object::IDToPointer(id))
            Object::DestroyObject(object);
    };
    clip->ClipWasModified(false);
    EXPECT_EQ((std::vector<std::string>{ "OnDidModifyMotion", "OnDidDeleteMotion" }), user->messages);
}

TEST_F(AnimationClipTests, AListenerDestroyingTheClipAsItsDataChangesEndsTheCall)
{
    // Each of these calls announces the change to the listeners before it goes on. Once a listener
    // has destroyed the clip, the call has to return without touching it, and CreateMuscleClip
    // returns null so that its caller has nothing to write to.
    const std::pair<const char*, void (*)(AnimationClip&)> calls[] = {
        { "ClipWasModified", [](AnimationClip& clip) { clip.ClipWasModified(true); } },
        { "ClearCurves", [](AnimationClip& clip) { clip.ClearCurves(); } },
        { "CreateMuscleClip", [](AnimationClip& clip) { EXPECT_EQ(nullptr, clip.CreateMuscleClip(64)); } },
    };
    for (const auto& call : calls)
    {
        AnimationClip* clip = Make<AnimationClip>();
        // Made before the listener is attached, so this first change is not the one that destroys
        // the clip, and each call then has an existing constant to deal with.
        ASSERT_NE(nullptr, clip->CreateMuscleClip(64));
        MotionUser* user = Make<MotionUser>();
        clip->RegisterUser(user->users);
        int32_t id = clip->GetInstanceID();
        CallbackHandle listener;
        listener.Assign(CallbackHandle(&clip->GetCallbackHandleList(), &id, [](void* data, int32_t event) {
            if (event != kCallbackDataChanging)
                return;
            if (Object* object = Object::IDToPointer(*static_cast<int32_t*>(data)))
                Object::DestroyObject(object);
        }));
        call.second(*clip);
        EXPECT_EQ(nullptr, Object::IDToPointer(id)) << call.first;
        EXPECT_EQ(nullptr, listener.GetTarget()) << call.first;
        // Only the deletion is recorded. An OnDidModifyMotion here would mean that the call went
        // on to tell its users about a clip that was already destroyed.
        EXPECT_EQ((std::vector<std::string>{ "OnDidDeleteMotion" }), user->messages) << call.first;
    }
}

TEST_F(AnimationClipTests, ResetKeepsCurvesAndNegativeKeyTimesAreReportedOncePerCompression)
{
    AnimationClip* clip = Make<AnimationClip>();
    clip->SetName("Back");
    clip->SetWrapMode(2);
    // The empty curve checks that compression copes with no keys and still gives one entry for
    // each curve, so three come out.
    clip->AddRotationCurve(AnimationCurveQuat(), "Empty");
    clip->AddRotationCurve(RotationCurve({ -1.0f, 0.0f }), "A");
    clip->AddRotationCurve(RotationCurve({ -1.0f, 0.0f }), "B");
    clip->Reset();
    EXPECT_EQ(0, clip->GetWrapMode());
    EXPECT_EQ(3u, clip->GetRotationCurves().size());
    TestLogCapture log;
    dynamic_array<CompressedAnimationCurve> compressed(kMemTempAlloc);
    clip->CompressRotationCurves(compressed);
    EXPECT_EQ(3u, compressed.size());
    // Curves "A" and "B" both start at -1, yet one message is expected: the report is made once
    // for the clip and not for each curve.
    ASSERT_EQ(1u, log.Count());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("Animation Clip Back contains negative time keys"));
    // Only the kLog bit is tested, so the message may carry other mode bits as well.
    EXPECT_EQ(LogMode::kLog, log.Modes()[0] & LogMode::kLog);
}

TEST_F(AnimationClipTests, AMalformedCompressedCurveIsDroppedWithAWarningAndTheOthersLoad)
{
    AnimationClip* clip = Make<AnimationClip>();
    clip->SetName("Bad");
    dynamic_array<CompressedAnimationCurve> compressed(kMemTempAlloc);
    compressed.resize_initialized(2);
    compressed[0].CompressQuatCurve("Good", RotationCurve({ 0.0f, 1.0f }));
    compressed[1].CompressQuatCurve("Broken", RotationCurve({ 0.0f, 1.0f }));
    // The curve has two keys, but its value count now says 1. Decompressing must notice the
    // mismatch before it unpacks, or it would look for values the data does not claim to have.
    compressed[1].m_Values.m_NumItems = 1;
    TestLogCapture log;
    clip->DecompressRotationCurves(compressed);
    // Only the broken curve is dropped, and the warning names its path so that the curve can be
    // found in the clip.
    ASSERT_EQ(1u, clip->GetRotationCurves().size());
    EXPECT_EQ("Good", clip->GetRotationCurves()[0].path);
    ASSERT_EQ(1u, log.Count());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("'Broken'"));
}
