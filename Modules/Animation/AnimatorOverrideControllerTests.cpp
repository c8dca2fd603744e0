// The override controller: its clip lists with dead and repeated records, what it forwards to its
// base (none, or a loop of bases), the changes it passes on to its users, its clean-up, and its
// stored form through both reads, an older element layout, the remap and hostile counts.

#include "Modules/Animation/AnimatorOverrideController.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationClipTestTypes.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/orvane/ControllerConstantBuilder.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/MadeObjects.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <cstring>
#include <vector>

namespace
{
using namespace orvane;

// Objects built through Make are owned by m_Made, so a test may drop its pointers freely. MakeBase
// and MakeOverride chain into the usual setup: a playable controller, then an override over it
// with its records already applied.
class AnimatorOverrideControllerTests : public ::testing::Test
{
protected:
    // Several tests destroy some of their objects themselves, so this clean-up has to cope with
    // objects that are already gone.
    void TearDown() override { m_Made.DestroyAll(); }
    template<class T>
    T* Make()
    {
        return m_Made.Make<T>();
    }
    // A playable controller with one state over clip 0 of the given list.
    AnimatorController* MakeBase(const std::vector<AnimationClip*>& clips)
    {
        AnimatorController* controller = Make<AnimatorController>();
        controller->SetName("Base");
        ControllerDescription d;
        ControllerDescription::BlendNode leaf;
        // The state plays entry 0 alone; further clips still take their places in the controller's
        // clip list, which is what the override's lists are checked against.
        leaf.clipIndex = 0;
        ControllerDescription::State idle;
        idle.name = "Idle";
        idle.blendTrees = { { { leaf } } };
        idle.blendTreePerLayer = { 0 };
        ControllerDescription::StateMachine machine;
        machine.name = "Layer";
        machine.states = { idle };
        d.stateMachines = { machine };
        d.layers = { ControllerDescription::Layer{} };
        ControllerConstant* constant = ControllerConstantBuilder::Build(d, controller->GetRuntimeAllocator());
        dynamic_array<PPtr<AnimationClip>> list(kMemTempAlloc);
        // Order and repeats are kept: { b, a, b } gives three entries, which lets a test see one
        // record replace two uses.
        for (AnimationClip* clip : clips)
            list.emplace_back().SetInstanceID(clip->GetInstanceID());
        controller->SetAnimationClips(list);
        dynamic_array<AnimatorControllerName> names(kMemTempAlloc);
        AnimatorControllerName& name = names.emplace_back();
        // Names are looked up by hash, so the id must come from the same NameHash that
        // StringFromID is later asked with.
        name.m_ID = ControllerConstantBuilder::NameHash("Idle");
        name.m_Text = "Idle";
        controller->SetNames(names);
        controller->SetControllerConstant(constant, 0);
        controller->AwakeFromLoad(0);
        return controller;
    }
    // Each pair is { original, replacement } by instance id. Ids rather than pointers let a test
    // name a destroyed clip, no clip (0) or an id it never made. The pairs keep their order, which
    // matters when two of them name the same original.
    AnimatorOverrideController* MakeOverride(RuntimeAnimatorController* base, const std::vector<std::pair<int32_t, int32_t>>& records)
    {
        AnimatorOverrideController* over = Make<AnimatorOverrideController>();
        over->SetController(PPtr<RuntimeAnimatorController>(base != nullptr ? base->GetInstanceID() : 0));
        dynamic_array<AnimationClipOverride> clips(kMemTempAlloc);
        for (const auto& [original, replacement] : records)
        {
            AnimationClipOverride& record = clips.emplace_back();
            record.m_OriginalClip.SetInstanceID(original);
            record.m_OverrideClip.SetInstanceID(replacement);
        }
        over->SetClips(clips);
        // Awake comes last: it links the override to its base and its override clips and builds
        // the set bindings, so the controller and the records must be in place by then.
        over->AwakeFromLoad(0);
        return over;
    }
    MadeObjects m_Made;
};

std::vector<int32_t> IDs(const dynamic_array<int32_t>& ids)
{
    return std::vector<int32_t>(ids.begin(), ids.end());
}

// Reads the stored ids without resolving them, so an empty reference shows up as 0 instead of
// being skipped.
std::vector<int32_t> IDs(const dynamic_array<PPtr<AnimationClip>>& clips)
{
    std::vector<int32_t> ids;
    for (const PPtr<AnimationClip>& clip : clips)
        ids.push_back(clip.GetInstanceID());
    return ids;
}

// The clips the built set really plays, in set order. An entry without a clip gives 0, keeping
// positions comparable, while missing bindings or a missing set give an empty list.
std::vector<int32_t> BoundClips(AnimationSetBindings* bindings)
{
    std::vector<int32_t> ids;
    if (bindings != nullptr && bindings->m_AnimationSet != nullptr)
        for (uint32_t k = 0; k < bindings->m_AnimationSet->m_ClipCount; ++k)
            ids.push_back(bindings->m_AnimationSet->m_Clips[k].m_Clip != nullptr ? bindings->m_AnimationSet->m_Clips[k].m_Clip->GetInstanceID() : 0);
    return ids;
}

// Shifts each id by 1000 and notes it in call order, so a test can check both which references
// were visited and that the new value was written back: 78 becomes 1078.
class OverrideRemapRecorder : public GenerateIDFunctor
{
public:
    int32_t RemapInstanceID(int32_t instanceID, uint32_t) override
    {
        seen.push_back(instanceID);
        return instanceID + 1000;
    }
    std::vector<int32_t> seen;
};

// An element of the stored array in another field order, under the same names.
struct SwappedOverride
{
    // The fields are swapped against the real element, but the type string and field names are the
    // same, so only a read that matches by name gets both right.
    PPtr<AnimationClip> m_OverrideClip;
    PPtr<AnimationClip> m_OriginalClip;
    static const char* GetTypeString() { return "AnimationClipOverride"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(m_OverrideClip, "m_OverrideClip");
        transfer.Transfer(m_OriginalClip, "m_OriginalClip");
    }
};

// Stands in for the whole object when storing: the same field names as the controller's stored
// form, with the swapped element inside the array.
struct SwappedOverrideController
{
    core::string m_Name;
    PPtr<RuntimeAnimatorController> m_Controller;
    dynamic_array<SwappedOverride> m_Clips{ kMemTempAlloc };
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Controller, "m_Controller");
        transfer.Transfer(m_Clips, "m_Clips");
        transfer.Align();
    }
};
} // namespace

TEST_F(AnimatorOverrideControllerTests, IsClassTwoHundredTwentyOneDerivingFromTheBase)
{
    const TypeRecord* type = GetTypeManager().FindTypeByClassID(221);
    // The record is dereferenced below, so a missing registration must stop the test here.
    ASSERT_NE(nullptr, type);
    EXPECT_STREQ("AnimatorOverrideController", type->className);
    EXPECT_STREQ("Animation", type->module);
    EXPECT_TRUE(type->IsDerivedFrom(RuntimeAnimatorController::GetTypeStatic()));
}

TEST_F(AnimatorOverrideControllerTests, ARecordReplacesEveryUseOfItsClipInTheBasesOrder)
{
    AnimationClip* a = Make<AnimationClip>();
    AnimationClip* b = Make<AnimationClip>();
    AnimationClip* c = Make<AnimationClip>();
    // b is used twice, so with ids a=10, b=20, c=30 the effective list is { 30, 10, 30 }, the
    // originals are { 10, 20 } and the replacements are { 0, 30 }.
    AnimatorController* base = MakeBase({ b, a, b });
    AnimatorOverrideController* over = MakeOverride(base, { { b->GetInstanceID(), c->GetInstanceID() } });
    const int32_t ia = a->GetInstanceID(), ib = b->GetInstanceID(), ic = c->GetInstanceID();

    EXPECT_EQ((std::vector<int32_t>{ ic, ia, ic }), IDs(over->GetAnimationClipIDs()));
    // Originals are distinct and ascending by id, whatever the order in the base. Which clip gets
    // the smaller id is not assumed, hence min and max.
    EXPECT_EQ((std::vector<int32_t>{ std::min(ia, ib), std::max(ia, ib) }), IDs(over->GetOriginalClipIDs()));
    // This list runs parallel to the originals, with 0 where a clip has no replacement.
    EXPECT_EQ(ia < ib ? (std::vector<int32_t>{ 0, ic }) : (std::vector<int32_t>{ ic, 0 }), IDs(over->GetAnimationClips()));
    // The set bindings play the effective clips; the override clip is linked to hear its changes.
    EXPECT_EQ((std::vector<int32_t>{ ic, ia, ic }), BoundClips(over->GetAnimationSetBindings()));
    // c plays in two places but is linked once, from both sides.
    EXPECT_EQ(1u, over->GetClipUsers().GetCount());
    EXPECT_EQ(1u, c->GetUsers().GetCount());
    EXPECT_EQ(base->GetAsset(true), over->GetAsset(true));
    EXPECT_EQ("Idle", over->StringFromID(ControllerConstantBuilder::NameHash("Idle")));
    EXPECT_TRUE(over->IsThreadSafe());
    // Compared by address: the override hands out its base's own list, not a copy.
    EXPECT_EQ(&base->GetBehaviours(), &over->GetBehaviours());
    ASSERT_NE(nullptr, over->GetOverrideClips());
    EXPECT_EQ(1u, over->GetOverrideClips()->size());
}

TEST_F(AnimatorOverrideControllerTests, DeadAndRepeatedRecordsFallBackAsTheLookupsSay)
{
    AnimationClip* a = Make<AnimationClip>();
    AnimationClip* b = Make<AnimationClip>();
    AnimationClip* first = Make<AnimationClip>();
    AnimationClip* second = Make<AnimationClip>();
    AnimationClip* gone = Make<AnimationClip>();
    // The id is taken before the clip is destroyed, as the records need a reference that no longer
    // resolves.
    const int32_t goneID = gone->GetInstanceID();
    Object::DestroyObject(gone);
    const int32_t ia = a->GetInstanceID(), ib = b->GetInstanceID();
    // In the last case the first record for b has no override clip and still ends the search: the
    // later record with a real replacement is not consulted, so b itself plays.
    const struct
    {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> records;
        std::vector<int32_t> effective;
    } cases[] = {
        { "the first of two records for one clip wins", { { ia, first->GetInstanceID() }, { ia, second->GetInstanceID() } }, { first->GetInstanceID(), ib } },
        { "a destroyed override clip falls back to the original", { { ia, goneID } }, { ia, ib } },
        { "a record of a destroyed original is ignored", { { goneID, first->GetInstanceID() }, { ib, second->GetInstanceID() } }, { ia, second->GetInstanceID() } },
        { "a record with no override plays the original", { { ib, 0 }, { ib, first->GetInstanceID() } }, { ia, ib } },
    };
    AnimatorController* base = MakeBase({ a, b });
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh override per case over the shared base, so no records carry over from the case
        // before.
        AnimatorOverrideController* over = MakeOverride(base, c.records);
        EXPECT_EQ(c.effective, IDs(over->GetAnimationClipIDs()));
        // The set must agree with the id list, as both have to resolve dead and repeated records
        // alike.
        EXPECT_EQ(c.effective, BoundClips(over->GetAnimationSetBindings()));
    }
}

TEST_F(AnimatorOverrideControllerTests, WithoutAPlayableBaseTheListsAreEmptyAndTheRecordsDropped)
{
    AnimationClip* a = Make<AnimationClip>();
    AnimationClip* c = Make<AnimationClip>();
    const std::vector<std::pair<int32_t, int32_t>> records = { { a->GetInstanceID(), c->GetInstanceID() } };
    // Alive, but never given a controller constant, so it has clips and names to offer but nothing
    // to play.
    AnimatorController* unplayable = Make<AnimatorController>();
    AnimatorController* missing = Make<AnimatorController>();
    const int32_t missingID = missing->GetInstanceID();
    Object::DestroyObject(missing);
    AnimatorOverrideController* overMissing = Make<AnimatorOverrideController>();
    overMissing->SetController(PPtr<RuntimeAnimatorController>(missingID));
    // A destroyed base, a base without runtime data, no base.
    for (AnimatorOverrideController* over : { overMissing, MakeOverride(unplayable, records), MakeOverride(nullptr, records) })
    {
        // Each override gets one record again here, so the list checked below was not empty to
        // begin with.
        dynamic_array<AnimationClipOverride> list(kMemTempAlloc);
        list.emplace_back().m_OriginalClip.SetInstanceID(a->GetInstanceID());
        over->SetClips(list);
        // This query has to precede the check on the records. SetClips keeps a record even without
        // a base; asking for the bindings is what drops it.
        EXPECT_EQ(nullptr, over->GetAnimationSetBindings());
        EXPECT_TRUE(over->GetOverrideClips()->empty());
        EXPECT_EQ(nullptr, over->GetAsset(true));
        EXPECT_TRUE(over->GetAnimationClipIDs().empty());
        EXPECT_TRUE(over->GetAnimationClips().empty());
        EXPECT_TRUE(over->GetBehaviours().empty());
        EXPECT_EQ(nullptr, over->GetBehaviourRanges());
    }
    EXPECT_FALSE(overMissing->IsThreadSafe());
    EXPECT_EQ("", overMissing->StringFromID(ControllerConstantBuilder::NameHash("Idle")));
}

TEST_F(AnimatorOverrideControllerTests, BasesThatLoopResolveToNothing)
{
    AnimationClip* a = Make<AnimationClip>();
    AnimatorController* base = MakeBase({ a });
    AnimatorOverrideController* self = Make<AnimatorOverrideController>();
    // The shortest loop, an override that is its own base. x and y below form a loop of two, and
    // above sits outside that loop but leads into it.
    self->SetController(PPtr<RuntimeAnimatorController>(self->GetInstanceID()));
    self->AwakeFromLoad(0);
    AnimatorOverrideController* x = MakeOverride(base, {});
    AnimatorOverrideController* y = MakeOverride(x, {});
    // y over x over a real base plays; then x is pointed at y.
    EXPECT_EQ(base->GetAsset(true), y->GetAsset(true));
    // At this moment x is already the base of y, so this closes the circle x, y, x.
    x->SetController(PPtr<RuntimeAnimatorController>(y->GetInstanceID()));
    x->AwakeFromLoad(0);
    AnimatorOverrideController* above = MakeOverride(y, {});
    for (AnimatorOverrideController* over : { self, x, y, above })
    {
        EXPECT_EQ(nullptr, over->GetAsset(true));
        EXPECT_TRUE(over->GetAnimationClipIDs().empty());
        EXPECT_EQ(nullptr, over->GetAnimationSetBindings());
        EXPECT_FALSE(over->IsThreadSafe());
    }
    // Nothing is linked in a circle: a change reaches each user once and ends.
    MotionUser* user = Make<MotionUser>();
    // The user listens at the far end of the chain. Since x has left the real base, a change of a
    // has no path to it.
    DependentsList::AddMutual(above->GetUsers(), user->users);
    a->ClipWasModified(false);
    EXPECT_TRUE(user->messages.empty());
    // An override linked to itself would be its own user, and a change would then be passed round
    // without end.
    EXPECT_EQ(0u, self->GetUsers().GetCount());
}

TEST_F(AnimatorOverrideControllerTests, ChangesOfTheBaseOrOfAnOverrideClipReachTheUsersAndRebuild)
{
    AnimationClip* a = Make<AnimationClip>();
    AnimationClip* b = Make<AnimationClip>();
    AnimationClip* c = Make<AnimationClip>();
    AnimatorController* base = MakeBase({ a, b });
    AnimatorOverrideController* over = MakeOverride(base, { { a->GetInstanceID(), c->GetInstanceID() } });
    MotionUser* user = Make<MotionUser>();
    DependentsList::AddMutual(over->GetUsers(), user->users);
    // Awake has built the bindings. The checks for false below depend on this, as they mean that a
    // change dropped something.
    ASSERT_TRUE(over->HasAnimationSetBindings());

    b->ClipWasModified(false); // a base clip: through the base
    EXPECT_EQ((std::vector<std::string>{ "OnDidModifyAnimatorController" }), user->messages);
    EXPECT_FALSE(over->HasAnimationSetBindings());
    // Asking again rebuilds what the change dropped, and this also puts bindings back for the next
    // change to drop.
    EXPECT_EQ((std::vector<int32_t>{ c->GetInstanceID(), b->GetInstanceID() }), BoundClips(over->GetAnimationSetBindings()));

    c->ClipWasModified(false); // the override clip: directly
    EXPECT_EQ(2u, user->messages.size());
    EXPECT_FALSE(over->HasAnimationSetBindings());
    // Destroying the override clip counts as a change too: the users hear a third message, and the
    // rebuilt set falls back to a.
    Object::DestroyObject(c);
    EXPECT_EQ(3u, user->messages.size());
    EXPECT_EQ((std::vector<int32_t>{ a->GetInstanceID(), b->GetInstanceID() }), BoundClips(over->GetAnimationSetBindings()));

    // The base going tells the override, which tells its users; the lists are then empty.
    Object::DestroyObject(base);
    EXPECT_EQ(4u, user->messages.size());
    EXPECT_EQ(nullptr, over->GetAnimationSetBindings());
    EXPECT_TRUE(over->GetAnimationClipIDs().empty());
}

TEST_F(AnimatorOverrideControllerTests, AUserDestroyingTheOverrideOnHearingAChangeEndsCleanly)
{
    AnimationClip* a = Make<AnimationClip>();
    AnimatorController* base = MakeBase({ a });
    AnimatorOverrideController* over = MakeOverride(base, {});
    const int32_t id = over->GetInstanceID();
    MotionUser* user = Make<MotionUser>();
    DependentsList::AddMutual(over->GetUsers(), user->users);
    // The handler keeps the id and looks it up on each message, because it runs again during the
    // clean-up it starts and a kept pointer could then be stale.
    user->onMessage = [id] {
        if (Object* object = Object::IDToPointer(id))
            Object::DestroyObject(object);
    };
    // The one user is the override, which gives the zero after its destruction a meaning.
    EXPECT_EQ(1u, base->GetUsers().GetCount());
    // From here on over may not be touched, as the object goes away inside its own call. The
    // checks below use the id, the base and the user.
    over->AwakeFromLoad(0); // destroyed before it would build its bindings
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(0u, base->GetUsers().GetCount());
    EXPECT_EQ(2u, user->messages.size()); // the change, then the clean-up's
    EXPECT_EQ(0u, user->users.GetCount());
    // With both links gone, a change of the base's clip no longer arrives, and the count stays at
    // 2.
    a->ClipWasModified(false);
    EXPECT_EQ(2u, user->messages.size());
}

TEST_F(AnimatorOverrideControllerTests, TheStoredFormComesBackFromBothReadsAndTheRemapVisitsEveryReference)
{
    AnimationClip* a = Make<AnimationClip>();
    AnimationClip* c = Make<AnimationClip>();
    AnimatorController* base = MakeBase({ a });
    // 77 and 78 are bare ids that no made clip supplied. They show that a record survives storing
    // even when its original is not among the base's clips.
    AnimatorOverrideController* over = MakeOverride(base, { { a->GetInstanceID(), c->GetInstanceID() }, { 77, 78 } });
    over->SetName("Hero");
    Stored stored = StoreObject(*over);
    for (bool checked : { false, true })
    {
        SCOPED_TRACE(checked ? "checked read" : "stream read");
        AnimatorOverrideController* back = Make<AnimatorOverrideController>();
        TestLogCapture log;
        if (checked)
            EXPECT_EQ(stored.bytes.size(), CheckedReadInto(*back, stored));
        else
            DeserializeObjectFromBytes(*back, stored.bytes, 0);
        EXPECT_EQ(0u, log.Count());
        EXPECT_STREQ("Hero", back->GetName());
        EXPECT_EQ(base->GetInstanceID(), back->GetController().GetInstanceID());
        ASSERT_EQ(2u, back->GetOverrideClips()->size());
        EXPECT_EQ(c->GetInstanceID(), (*back->GetOverrideClips())[0].m_OverrideClip.GetInstanceID());
        EXPECT_EQ(77, (*back->GetOverrideClips())[1].m_OriginalClip.GetInstanceID());
        back->AwakeFromLoad(0);
        EXPECT_EQ((std::vector<int32_t>{ c->GetInstanceID() }), BoundClips(back->GetAnimationSetBindings()));
        // Storing again after awake must give the same bytes, so resolving the clips may not alter
        // the records. The four-iterator equal compares the lengths as well.
        Stored again = StoreObject(*back);
        EXPECT_TRUE(std::equal(stored.bytes.begin(), stored.bytes.end(), again.bytes.begin(), again.bytes.end()));
    }

    OverrideRemapRecorder functor;
    PPtrRemapper remapper(0, true);
    remapper.SetGenerateIDFunctor(&functor);
    over->TransferRemap(remapper);
    // The controller comes first, then each record's original before its override. The unmatched
    // pair is visited too, since a skipped reference would keep its old id.
    EXPECT_EQ((std::vector<int32_t>{ base->GetInstanceID(), a->GetInstanceID(), c->GetInstanceID(), 77, 78 }), functor.seen);
    EXPECT_EQ(base->GetInstanceID() + 1000, over->GetController().GetInstanceID());
    EXPECT_EQ(1078, (*over->GetOverrideClips())[1].m_OverrideClip.GetInstanceID());
}

TEST_F(AnimatorOverrideControllerTests, TheCheckedReadTakesElementsStoredInAnotherFieldOrderByName)
{
    SwappedOverrideController older;
    older.m_Name = "Old";
    older.m_Controller.SetInstanceID(5);
    // Stored as 7 then 6. A read by position would return the two swapped, which the last two
    // checks would catch.
    SwappedOverride& record = older.m_Clips.emplace_back();
    record.m_OriginalClip.SetInstanceID(6);
    record.m_OverrideClip.SetInstanceID(7);
    Stored stored = Store(older, "AnimatorOverrideController");
    AnimatorOverrideController* back = Make<AnimatorOverrideController>();
    TestLogCapture log;
    CheckedReadInto(*back, stored);
    EXPECT_EQ(0u, log.Errors().size());
    EXPECT_STREQ("Old", back->GetName());
    EXPECT_EQ(5, back->GetController().GetInstanceID());
    ASSERT_EQ(1u, back->GetOverrideClips()->size());
    EXPECT_EQ(6, (*back->GetOverrideClips())[0].m_OriginalClip.GetInstanceID());
    EXPECT_EQ(7, (*back->GetOverrideClips())[0].m_OverrideClip.GetInstanceID());
}

TEST_F(AnimatorOverrideControllerTests, AHostileRecordCountAllocatesNothingAndReadsNoRecords)
{
    AnimatorOverrideController* over = MakeOverride(nullptr, {});
    dynamic_array<AnimationClipOverride> list(kMemTempAlloc);
    // The override has no base, but the record is still stored, since nothing has asked for the
    // bindings yet.
    list.emplace_back().m_OriginalClip.SetInstanceID(0x5EED);
    over->SetClips(list);
    Stored stored = StoreObject(*over);
    // The count is the 32 bits before the one record's 24 bytes.
    const size_t at = stored.bytes.size() - 24 - 4;
    uint32_t count = 0;
    std::memcpy(&count, stored.bytes.data() + at, 4);
    // Confirms that the offset hits the count, so the writes below damage that field and no other.
    ASSERT_EQ(1u, count);
    // The largest signed value, a value that is -1 when read as signed, and the smallest lie: 2
    // records need 48 bytes where 24 are left.
    for (uint32_t hostile : { 0x7FFFFFFFu, 0xFFFFFFFFu, 2u })
    {
        SCOPED_TRACE(hostile);
        std::memcpy(stored.bytes.data() + at, &hostile, 4);
        for (bool checked : { false, true })
        {
            AnimatorOverrideController* back = Make<AnimatorOverrideController>();
            TestLogCapture log;
            if (checked)
                CheckedReadInto(*back, stored);
            else
                DeserializeObjectFromBytes(*back, stored.bytes, 0);
            // Even for a count of 2, where the first record is whole, the array is refused
            // entirely instead of being filled in part.
            EXPECT_TRUE(back->GetOverrideClips()->empty());
            // The stream read reports the damage; the checked read's caller sees its position.
            if (!checked)
                EXPECT_NE(0u, log.Errors().size());
            // An object left half read must still awake without trouble and have no bindings.
            back->AwakeFromLoad(0);
            EXPECT_EQ(nullptr, back->GetAnimationSetBindings());
        }
    }
}
