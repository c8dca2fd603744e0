// The controller asset and its base: the stored form through both reads and the remap, the load
// check against hostile stored data, the clip messages, users at clean-up and the clip links.

#include "Modules/Animation/AnimatorController.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationClipTestTypes.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/orvane/ControllerConstant.h"
#include "Modules/Animation/orvane/ControllerConstantBuilder.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"
#include "TestSupport/ObjectModel/MadeObjects.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace
{
using namespace orvane;
using Description = ControllerDescription;

// Objects created through Make belong to m_Made, which TearDown empties. Some tests destroy a made
// object themselves before that, as part of what they test.
class AnimatorControllerTests : public ::testing::Test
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

// One machine: "Idle" plays clip 0, "Strafe" a freeform tree over clips 0 and 1.
Description ControllerSample()
{
    Description d;
    d.parameters = { { "X", kFloatType, 0.25f }, { "Y", kFloatType } };
    Description::BlendNode leaf;
    leaf.clipIndex = 0;
    Description::BlendNode other = leaf;
    other.clipIndex = 1;
    Description::BlendNode freeform;
    freeform.type = kBlendFreeformCartesian2D;
    freeform.parameter = "X";
    freeform.parameterY = "Y";
    // Children are positions in the node list of the same tree. The Strafe tree below is {
    // freeform, leaf, other }, so 1 is the leaf for clip 0 and 2 the leaf for clip 1.
    freeform.children = { 1, 2 };
    freeform.positions = { { 0, 1 }, { 1, 0 } };
    freeform.magnitudes = { 1, 1 };
    // One vector for each ordered pair of children, so two children need four. Entry 1 is the
    // second position minus the first, (1, 0) - (0, 1) = (1, -1); entry 2 is its opposite, and a
    // child paired with itself gives zero. The damage case that sets the count to 3 breaks this
    // size rule.
    freeform.pairVectors = { { 0, 0 }, { 1, -1 }, { -1, 1 }, { 0, 0 } };
    // Laid out like the pair vectors. Both magnitudes are 1, so their average is 1 and so is its
    // inverse; the entries that pair a child with itself stay 0.
    freeform.pairAverageInverseMagnitudes = { 0, 1, 1, 0 };
    // One list per child, naming the other children by their place among the children, not by node
    // index: child 0 lists 1 and child 1 lists 0.
    freeform.neighbors = { { 1 }, { 0 } };
    Description::State idle;
    idle.name = "Idle";
    idle.blendTrees = { { { leaf } } };
    // Holds one entry, for the sample's single layer, and selects tree 0 of this state. As the
    // state has one tree, 0 is the highest index allowed.
    idle.blendTreePerLayer = { 0 };
    Description::Transition go;
    // The index of Strafe in machine.states, which makes the order { idle, strafe } below matter.
    // With two states, 2 is the first bad destination, and the damage cases use it.
    go.destination = 1;
    go.conditions = { { kConditionGreater, "X", 0.5f } };
    idle.transitions = { go };
    Description::State strafe;
    strafe.name = "Strafe";
    strafe.blendTrees = { { { freeform, leaf, other } } };
    strafe.blendTreePerLayer = { 0 };
    Description::StateMachine machine;
    machine.name = "Base";
    machine.states = { idle, strafe };
    d.stateMachines = { machine };
    d.layers = { Description::Layer{} };
    return d;
}

// Keeps the constant reachable without const after the controller has taken it, so that a test can
// damage it in place or hand it over again with another size.
struct Built
{
    AnimatorController* controller;
    ControllerConstant* constant;
};

// clipIDs: the clip list; two behaviours over ranges of both states.
Built FillController(AnimatorController& controller, std::vector<int32_t> clipIDs, bool behaviours)
{
    controller.SetName("Hero");
    // Built in the controller's own runtime allocator, because the same controller is given the
    // constant at the end of this function.
    ControllerConstant* constant = ControllerConstantBuilder::Build(ControllerSample(), controller.GetRuntimeAllocator());
    dynamic_array<PPtr<AnimationClip>> clips(kMemTempAlloc);
    // Only the instance ID is set, so a test can pass numbers such as 11 and 12 with no clip
    // behind them, or 0 for an empty slot.
    for (int32_t id : clipIDs)
        clips.emplace_back().SetInstanceID(id);
    controller.SetAnimationClips(clips);
    dynamic_array<AnimatorControllerName> names(kMemTempAlloc);
    // The sample's parameter "Y" has no entry here. The round-trip test relies on that to see an
    // unknown name come back as an empty string.
    for (const char* text : { "Strafe", "X", "Base.Idle" })
    {
        AnimatorControllerName& name = names.emplace_back();
        name.m_ID = ControllerConstantBuilder::NameHash(text);
        name.m_Text = text;
    }
    controller.SetNames(names);
    if (behaviours)
    {
        dynamic_array<PPtr<MonoBehaviour>> list(kMemTempAlloc);
        list.emplace_back().SetInstanceID(501);
        list.emplace_back().SetInstanceID(502);
        StateMachineBehaviourDescription description;
        // Which of the two hashes is larger can't be told from the names, so min and max below put
        // the ranges in the ascending id order that CheckBehaviourRanges demands.
        const uint32_t a = ControllerConstantBuilder::NameHash("Base.Idle"), b = ControllerConstantBuilder::NameHash("Base.Strafe");
        // The fields are id, layer, first and count. This range covers index entries 0 and 1, and
        // the next one covers entry 2, which together use up the three entries pushed below.
        description.ranges.push_back({ std::min(a, b), 0, 0, 2 });
        description.ranges.push_back({ std::max(a, b), 0, 2, 1 });
        // Positions in the two-entry behaviour list, where repeats are allowed: the first range
        // leads to 502 and then 501, the second to 502 again.
        for (uint32_t index : { 1u, 0u, 1u })
            description.indices.push_back(index);
        controller.SetBehaviours(list, description);
    }
    // The 2048 is simply a size that GetControllerSize must give back after a round trip; it is
    // not measured from the constant.
    controller.SetControllerConstant(constant, 2048);
    return { &controller, constant };
}

bool SameControllerBytes(const dynamic_array<uint8_t>& a, const dynamic_array<uint8_t>& b)
{
    // With both end iterators given, std::equal also compares the lengths, so an array that is
    // merely the beginning of the other does not count as the same.
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Records the IDs it is offered in the order of the visit. Each is returned unchanged, so the
// remap leaves the controller's references as they were.
class ReferenceCounter : public GenerateIDFunctor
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

TEST_F(AnimatorControllerTests, TheBaseIsAbstractClassNinetyThreeAndTheAssetDerivesFromIt)
{
    const TypeRecord* base = GetTypeManager().FindTypeByClassID(93);
    ASSERT_NE(nullptr, base);
    EXPECT_STREQ("RuntimeAnimatorController", base->className);
    EXPECT_STREQ("Animation", base->module);
    EXPECT_TRUE(base->isAbstract);
    EXPECT_TRUE(AnimatorController::GetTypeStatic()->IsDerivedFrom(base));
}

TEST_F(AnimatorControllerTests, AControllerWithEveryPartComesBackByteForByteFromBothReads)
{
    Built built = FillController(*Make<AnimatorController>(), { 11, 12 }, true);
    // Clips 11 and 12 do not exist as objects, yet the controller is valid: the load check
    // compares clip indices with the length of the list and does not need the clips themselves.
    ASSERT_NE(nullptr, built.controller->GetAsset(true));
    // This controller carries behaviours. The test at the end of the file fills one without them
    // and expects true.
    EXPECT_FALSE(built.controller->IsThreadSafe());
    Stored stored = StoreObject(*built.controller);
    // Both passes read the same stored bytes into a new controller, so a difference between the
    // two readers shows up under its own trace name.
    for (bool checked : { false, true })
    {
        SCOPED_TRACE(checked ? "checked read" : "stream read");
        AnimatorController* back = Make<AnimatorController>();
        TestLogCapture log;
        // The checked read returns a byte count, which must equal the stored size: nothing may be
        // left over or read twice.
        if (checked)
            EXPECT_EQ(stored.bytes.size(), CheckedReadInto(*back, stored));
        else
            DeserializeObjectFromBytes(*back, stored.bytes, 0);
        EXPECT_EQ(0u, log.Count());
        const ControllerConstant* constant = back->GetAsset(true);
        ASSERT_NE(nullptr, constant);
        ASSERT_EQ(2u, constant->m_StateMachineArray[0]->m_StateConstantCount);
        // State 1 is Strafe and node 2 is its second leaf, the one place in the sample that plays
        // clip 1. Reaching it proves that the nested arrays were rebuilt in order.
        EXPECT_EQ(1u, constant->m_StateMachineArray[0]->m_StateConstantArray[1]->m_BlendTreeConstantArray[0]->m_NodeArray[2]->m_ClipIndex);
        EXPECT_EQ(2048u, back->GetControllerSize());
        EXPECT_EQ("Strafe", back->StringFromID(ControllerConstantBuilder::NameHash("Strafe")));
        EXPECT_EQ("Base.Idle", back->StringFromID(ControllerConstantBuilder::NameHash("Base.Idle")));
        // "Y" is a parameter of the sample but was not put in the name table, so the lookup
        // answers an empty string.
        EXPECT_EQ("", back->StringFromID(ControllerConstantBuilder::NameHash("Y")));
        const dynamic_array<int32_t> ids = back->GetAnimationClipIDs();
        EXPECT_EQ((std::vector<int32_t>{ 11, 12 }), std::vector<int32_t>(ids.begin(), ids.end()));
        ASSERT_EQ(2u, back->GetBehaviours().size());
        EXPECT_EQ(502, back->GetBehaviours()[1].GetInstanceID());
        ASSERT_NE(nullptr, back->GetBehaviourRanges());
        // The second range starts after the two entries of the first, so its first is 2.
        EXPECT_EQ(2u, back->GetBehaviourRanges()->ranges[1].first);
        EXPECT_FALSE(back->IsThreadSafe());
        // Storing the copy again covers fields that have no expectation of their own above: one
        // lost in reading would change the bytes.
        Stored again = StoreObject(*back);
        EXPECT_TRUE(SameControllerBytes(stored.bytes, again.bytes));
    }
}

TEST_F(AnimatorControllerTests, TheRemapVisitsTheClipsAndBehavioursButNothingInsideTheConstant)
{
    Built built = FillController(*Make<AnimatorController>(), { 11, 12 }, true);
    ReferenceCounter functor;
    PPtrRemapper remapper(0, false);
    remapper.SetGenerateIDFunctor(&functor);
    built.controller->TransferRemap(remapper);
    // The exact list proves three things at once: clips come before behaviours, no reference is
    // visited twice, and the constant offers none.
    EXPECT_EQ((std::vector<int32_t>{ 11, 12, 501, 502 }), functor.seen);
    EXPECT_NE(nullptr, built.controller->GetAsset(true));
}

TEST_F(AnimatorControllerTests, HostileStoredDataLogsOneErrorNamingTheControllerAndLeavesItNotValid)
{
    // Each case spoils one spot of an otherwise sound controller, so the error that follows can
    // come only from that spot. The bad values are mostly the first one out of range, such as
    // state 2 of two, to catch a check that is off by one.
    const struct
    {
        const char* name;
        std::function<void(Built&)> damage;
    } cases[] = {
        { "a destination beyond the states", [](Built& b) { b.constant->m_StateMachineArray[0]->m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_DestinationState = 2; } },
        { "a selector destination beyond the selectors", [](Built& b) { b.constant->m_StateMachineArray[0]->m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_DestinationState = kSelectorStateEncoding; } },
        { "a default state beyond the states", [](Built& b) { b.constant->m_StateMachineArray[0]->m_DefaultState = 2; } },
        { "a layer's state machine beyond the machines", [](Built& b) { b.constant->m_LayerArray[0]->m_StateMachineIndex = 1; } },
        { "a child index before its parent", [](Built& b) { b.constant->m_StateMachineArray[0]->m_StateConstantArray[1]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ChildIndices[1] = 0; } },
        { "a clip index beyond the list", [](Built& b) { b.constant->m_StateMachineArray[0]->m_StateConstantArray[1]->m_BlendTreeConstantArray[0]->m_NodeArray[2]->m_ClipIndex = 2; } },
        { "a pair array of the wrong size", [](Built& b) { b.constant->m_StateMachineArray[0]->m_StateConstantArray[1]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_Blend2dData->m_ChildPairVectorCount = 3; } },
        { "a blend-tree index beyond the state's trees", [](Built& b) { b.constant->m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantIndexArray[0] = 1; } },
        { "a behaviour range past the index array", [](Built& b) {
             // The description is copied, changed and set again together with the unchanged
             // behaviour list, so the ranges are the only thing that differs.
             StateMachineBehaviourDescription d = *b.controller->GetBehaviourRanges();
             // The range starts at 2, so a count of 2 ends at 4, past the three index entries.
             d.ranges[1].count = 2;
             b.controller->SetBehaviours(b.controller->GetBehaviours(), d);
         } },
        { "behaviour ranges out of order", [](Built& b) {
             StateMachineBehaviourDescription d = *b.controller->GetBehaviourRanges();
             // The larger id now comes first, so RangeBefore fails on the second range.
             std::swap(d.ranges[0], d.ranges[1]);
             b.controller->SetBehaviours(b.controller->GetBehaviours(), d);
         } },
        { "a behaviour index beyond the list", [](Built& b) {
             StateMachineBehaviourDescription d = *b.controller->GetBehaviourRanges();
             // The list holds two behaviours, which makes 2 the first index beyond it. The entry
             // changed is the one the second range covers.
             d.indices[2] = 2;
             b.controller->SetBehaviours(b.controller->GetBehaviours(), d);
         } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new controller per case, so that damage does not add up from one case to the next.
        Built built = FillController(*Make<AnimatorController>(), { 11, 12 }, true);
        {
            // Takes whatever the damage itself logs, and its scope closes before the reads, whose
            // messages are counted exactly.
            TestLogCapture quiet;
            c.damage(built);
        }
        Stored stored = StoreObject(*built.controller);
        for (bool checked : { false, true })
        {
            AnimatorController* back = Make<AnimatorController>();
            TestLogCapture log;
            if (checked)
                CheckedReadInto(*back, stored);
            else
                DeserializeObjectFromBytes(*back, stored.bytes, 0);
            // The two getters part here: GetAsset withholds refused data, while GetStoredConstant
            // still hands out what was read. Code that plays a controller has to go through the
            // first.
            EXPECT_EQ(nullptr, back->GetAsset(true));
            EXPECT_NE(nullptr, back->GetStoredConstant());
            // An ASSERT rather than an EXPECT, because the lines below take element 0 of the
            // messages and of the instance IDs.
            ASSERT_EQ(1u, log.Count());
            EXPECT_EQ(1u, log.Errors().size());
            EXPECT_NE(std::string::npos, log.Messages()[0].find("'Hero'")) << log.Messages()[0];
            // The message has to carry the ID of the controller being read, not of the one that
            // was stored.
            EXPECT_EQ(back->GetInstanceID(), log.InstanceIDs()[0]);
        }
    }
}

TEST_F(AnimatorControllerTests, StoredBytesCutAnywhereNeverReadOutOfRangeAndNeverPlay)
{
    Built built = FillController(*Make<AnimatorController>(), { 11, 12 }, true);
    Stored stored = StoreObject(*built.controller);
    // Every cut past the name.
    for (size_t cut = 8; cut < stored.bytes.size(); cut += 7)
    {
        SCOPED_TRACE(cut);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.resize_uninitialized(cut);
        // The shortened bytes get an array of exactly that length instead of a smaller count over
        // the full one, so a read past the cut really leaves the array.
        std::copy(stored.bytes.begin(), stored.bytes.begin() + cut, bytes.begin());
        AnimatorController* back = Make<AnimatorController>();
        TestLogCapture log;
        DeserializeObjectFromBytes(*back, bytes, 0);
        EXPECT_EQ(nullptr, back->GetAsset(true));
        // The reader reports the cut; the controller names itself once.
        const std::vector<std::string> errors = log.Errors();
        // A cut may bring errors from the reader as well, so the total is left open and only those
        // that name the controller are counted.
        EXPECT_EQ(1, std::count_if(errors.begin(), errors.end(), [](const std::string& e) { return e.find("'Hero'") != std::string::npos; }));
        // Destroyed in each round rather than left to TearDown, so that the controllers do not
        // pile up over the many cuts.
        Object::DestroyObject(back);
    }
}

TEST_F(AnimatorControllerTests, AHugeStoredControllerSizeReservesNoMoreThanTheBytesCanHold)
{
    Built built = FillController(*Make<AnimatorController>(), {}, false);
    built.controller->SetAnimationClips(dynamic_array<PPtr<AnimationClip>>(kMemTempAlloc));
    // Gives the size field a value that is easy to recognise, so that the search below can find
    // its four bytes in the stored data. The constant is the one the controller already holds.
    built.controller->SetControllerConstant(built.constant, 0x12345678);
    Stored stored = StoreObject(*built.controller);
    size_t offset = 0;
    const uint32_t mark = 0x12345678;
    // Steps one byte at a time, so the search does not depend on how the field is aligned.
    while (offset + 4 <= stored.bytes.size() && std::memcmp(stored.bytes.data() + offset, &mark, 4) != 0)
        ++offset;
    ASSERT_LT(offset, stored.bytes.size());
    const uint32_t huge = 0xFFFFFFF0u;
    // Only the size field is overwritten. It now claims nearly 4 GiB, while the data behind it
    // stays as short as before.
    std::memcpy(stored.bytes.data() + offset, &huge, 4);
    AnimatorController* back = Make<AnimatorController>();
    TestLogCapture log;
    DeserializeObjectFromBytes(*back, stored.bytes, 0);
    const auto* block = back->GetRuntimeAllocator().GetFirstBlock();
    ASSERT_NE(nullptr, block);
    // The limit follows the data at hand, not the number it claims: 1000 stored bytes may reserve
    // at most 4000.
    EXPECT_LE(block->capacity, 4 * stored.bytes.size());
    EXPECT_EQ(1u, log.Errors().size()); // the clip indices now reach past an empty clip list
}

TEST_F(AnimatorControllerTests, AClipThatChangesOrGoesDropsTheBindingsAndTellsTheUsers)
{
    AnimationClip* walk = Make<AnimationClip>();
    AnimationClip* run = Make<AnimationClip>();
    // Real clips are needed here, since the links and messages under test run between live
    // objects.
    Built built = FillController(*Make<AnimatorController>(), { walk->GetInstanceID(), run->GetInstanceID() }, false);
    AnimatorController& controller = *built.controller;
    MotionUser* user = Make<MotionUser>();
    // Links both sides, so the controller can reach the user and either of them can undo the link.
    DependentsList::AddMutual(controller.GetUsers(), user->users);
    controller.AwakeFromLoad(0);
    // Loading counts as a change of the controller, so this first message is already there when
    // the later ones are counted.
    EXPECT_EQ((std::vector<std::string>{ "OnDidModifyAnimatorController" }), user->messages);
    EXPECT_EQ(2u, controller.GetClipUsers().GetCount());

    AnimationSetBindings* bindings = controller.GetAnimationSetBindings();
    ASSERT_NE(nullptr, bindings);
    // The second call must answer the same pointer: the bindings are kept until a clip changes,
    // not rebuilt on each request.
    EXPECT_EQ(bindings, controller.GetAnimationSetBindings());
    // A changed clip reaches the controller through the link made while loading. The bindings go,
    // and the user gets its second message.
    walk->ClipWasModified(false);
    EXPECT_FALSE(controller.HasAnimationSetBindings());
    EXPECT_EQ(2u, user->messages.size());
    // Builds the bindings again; otherwise the next expectation would hold even if destroying a
    // clip dropped nothing.
    EXPECT_NE(nullptr, controller.GetAnimationSetBindings());
    // A clip that goes away has the same effect as one that changes, and it also takes its own
    // link with it, leaving one of two.
    Object::DestroyObject(run);
    EXPECT_FALSE(controller.HasAnimationSetBindings());
    EXPECT_EQ(3u, user->messages.size());
    EXPECT_EQ(1u, controller.GetClipUsers().GetCount());
}

TEST_F(AnimatorControllerTests, AUserDestroyingTheControllerFromAClipMessageEndsTheDelivery)
{
    AnimationClip* walk = Make<AnimationClip>();
    // The 0 fills the second slot, which the sample's clip index 1 refers to, and adds no link of
    // its own.
    Built built = FillController(*Make<AnimatorController>(), { walk->GetInstanceID(), 0 }, false);
    built.controller->RegisterClipUsers();
    MotionUser* first = Make<MotionUser>();
    MotionUser* second = Make<MotionUser>();
    DependentsList::AddMutual(built.controller->GetUsers(), first->users);
    DependentsList::AddMutual(built.controller->GetUsers(), second->users);
    // Kept because the pointer must not be used once the controller is destroyed; the ID can still
    // be looked up and then gives null.
    const int32_t id = built.controller->GetInstanceID();
    // Users are visited last first: the second destroys the controller.
    second->onMessage = [id] {
        // Looked up at the time of the message, so the handler holds no pointer that could outlive
        // the controller.
        if (Object* object = Object::IDToPointer(id))
            Object::DestroyObject(object);
    };
    walk->ClipWasModified(false);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(2u, second->messages.size()); // the change, then the clean-up's
    EXPECT_EQ(1u, first->messages.size());  // only the clean-up's
    // Destroying the controller in the middle of the delivery must still remove its link from the
    // clip that started it.
    EXPECT_EQ(0u, walk->GetUsers().GetCount());
}

TEST_F(AnimatorControllerTests, CleaningUpTellsEveryUserBeforeTheLinksGoAndThenTheListeners)
{
    AnimationClip* walk = Make<AnimationClip>();
    Built built = FillController(*Make<AnimatorController>(), { walk->GetInstanceID(), walk->GetInstanceID() }, false);
    AnimatorController* controller = built.controller;
    controller->RegisterClipUsers();
    // The same clip fills both slots, and each slot makes its own link, so the clip counts two
    // users. The clean-up has to remove both.
    EXPECT_EQ(2u, walk->GetUsers().GetCount());
    std::vector<size_t> linksSeen;
    MotionUser* users[2] = { Make<MotionUser>(), Make<MotionUser>() };
    for (MotionUser* user : users)
    {
        DependentsList::AddMutual(controller->GetUsers(), user->users);
        // Notes how many links the user has at the moment of the message. The controller is its
        // only link, so 1 means it is still attached, and 0 would mean that the link went first.
        user->onMessage = [&linksSeen, user] { linksSeen.push_back(user->users.GetCount()); };
    }
    std::vector<int32_t> heard;
    CallbackHandle listener;
    // The listener hangs on the controller's callback list rather than among its users; the
    // function appends each event number to heard.
    listener.Assign(CallbackHandle(&controller->GetCallbackHandleList(), &heard, [](void* data, int32_t event) { static_cast<std::vector<int32_t>*>(data)->push_back(event); }));

    Object::DestroyObject(controller);
    EXPECT_EQ((std::vector<size_t>{ 1, 1 }), linksSeen);
    for (MotionUser* user : users)
    {
        // One message each: the clean-up must not tell a user twice.
        EXPECT_EQ((std::vector<std::string>{ "OnDidModifyAnimatorController" }), user->messages);
        EXPECT_EQ(0u, user->users.GetCount());
    }
    EXPECT_EQ(0u, walk->GetUsers().GetCount());
    EXPECT_EQ((std::vector<int32_t>{ 1 }), heard);
    // The handle is still in scope after the controller has gone, so it has to be emptied and not
    // left pointing at it.
    EXPECT_EQ(nullptr, listener.GetTarget());
}

TEST_F(AnimatorControllerTests, RegisteringClipUsersSkipsDeadClipsAndDropsTheOldLinks)
{
    AnimationClip* walk = Make<AnimationClip>();
    AnimationClip* gone = Make<AnimationClip>();
    // Read before the clip is destroyed, as the pointer is of no use afterwards.
    const int32_t goneID = gone->GetInstanceID();
    Object::DestroyObject(gone);
    // One live clip, one empty slot and one ID whose object is gone; only the first can be linked.
    Built built = FillController(*Make<AnimatorController>(), { walk->GetInstanceID(), 0, goneID }, false);
    built.controller->RegisterClipUsers();
    // The repeated call must replace the links. If it merely added them, both counts below would
    // be 2.
    built.controller->RegisterClipUsers();
    EXPECT_EQ(1u, built.controller->GetClipUsers().GetCount());
    EXPECT_EQ(1u, walk->GetUsers().GetCount());
    EXPECT_TRUE(built.controller->IsThreadSafe());
    // A plain controller has no override clips, so null is the normal answer and callers have to
    // allow for it.
    EXPECT_EQ(nullptr, built.controller->GetOverrideClips());
}
