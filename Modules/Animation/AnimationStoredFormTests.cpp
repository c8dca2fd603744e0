// The Animation component's stored form: version 3 through the stream and the type-checked
// reader, culling types 2 and 3 read as 1, version 2's "m_AnimateOnlyIfVisible" and the old field
// names, bools of any byte, a clip list count the bytes cannot hold, and the states made on the
// first question after a load.

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"
#include "TestSupport/ObjectModel/MadeObjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The version-2 layout under the names it had then.
struct AnimationVersion2
{
    PPtr<AnimationClip> animation;
    dynamic_array<PPtr<AnimationClip>> animations{kMemTempAlloc};
    int32_t wrapMode = 2;
    bool playAutomatically = false;
    // Read back through GetAnimatePhysics.
    bool playFixedFrameRate = true;
    // Becomes the culling type: true gives kBasedOnRenderers, false gives kAlwaysAnimate.
    bool animateIfVisible = true;

    // Stored under the name of the component it is later read into.
    static const char* GetTypeString() { return "Animation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(animation, "m_Animation");
        transfer.Transfer(animations, "m_Animations");
        transfer.Align();
        transfer.Transfer(wrapMode, "m_WrapMode");
        transfer.Transfer(playAutomatically, "m_PlayAutomatically");
        transfer.Transfer(playFixedFrameRate, "m_PlayFixedFrameRate");
        transfer.Transfer(animateIfVisible, "m_AnimateIfVisible");
        // Pads the three one-byte bools to a whole word.
        transfer.Align();
    }
};

class AnimationStoredFormTests : public ::testing::Test
{
protected:
    // Clips and components alike come from Make, so m_Made destroys whatever a test created, also
    // after a failed assertion.
    void TearDown() override { m_Made.DestroyAll(); }

    template<class T>
    T& Make()
    {
        return *m_Made.Make<T>();
    }

    AnimationClip& MakeClip(const char* name)
    {
        AnimationClip& clip = Make<AnimationClip>();
        clip.SetName(name);
        // Just legacy clips get states; the count of 2 checked after a load depends on this.
        clip.SetLegacy(true);
        return clip;
    }

    // Sets the default clip, the list, the wrap mode, both bools and the culling type, the same
    // fields ExpectSame compares. The default clip is the second of the list, so a reader that
    // took the first one would be noticed.
    Animation& Filled()
    {
        Animation& animation = Make<Animation>();
        dynamic_array<PPtr<AnimationClip>> clips(kMemTempAlloc);
        clips.push_back(PPtr<AnimationClip>(&MakeClip("Walk")));
        clips.push_back(PPtr<AnimationClip>(&MakeClip("Run")));
        animation.SetClips(clips);
        animation.SetClip(clips[1]);
        animation.SetWrapMode(4);
        animation.SetPlayAutomatically(false);
        animation.SetAnimatePhysics(true);
        animation.SetCullingType(Animation::kBasedOnRenderers);
        return animation;
    }

    static void ExpectSame(const Animation& expected, const Animation& actual)
    {
        EXPECT_EQ(expected.GetClip(), actual.GetClip());
        // A size mismatch leaves the helper here, before the loop could index past the end of a
        // shorter list.
        ASSERT_EQ(expected.GetClips().size(), actual.GetClips().size());
        for (size_t i = 0; i < expected.GetClips().size(); ++i)
            EXPECT_EQ(expected.GetClips()[i], actual.GetClips()[i]);
        EXPECT_EQ(expected.GetWrapMode(), actual.GetWrapMode());
        EXPECT_EQ(expected.GetPlayAutomatically(), actual.GetPlayAutomatically());
        EXPECT_EQ(expected.GetAnimatePhysics(), actual.GetAnimatePhysics());
        EXPECT_EQ(expected.GetCullingType(), actual.GetCullingType());
    }

    MadeObjects m_Made;
};

TEST_F(AnimationStoredFormTests, VersionThreeRoundTripsThroughBothReaders)
{
    Animation& written = Filled();
    Stored stored = StoreObject(written);
    EXPECT_EQ(3, stored.tree.Root().GetNode().m_Version);
    Animation& streamed = Make<Animation>();
    // This reader gets the bytes alone and has to know their layout, while CheckedReadInto also
    // gets the stored type tree. Both must arrive at the same component.
    DeserializeObjectFromBytes(streamed, stored.bytes, 0);
    ExpectSame(written, streamed);
    Animation& checked = Make<Animation>();
    // The result equals the stored size, so no bytes are left over.
    EXPECT_EQ(stored.bytes.size(), CheckedReadInto(checked, stored));
    ExpectSame(written, checked);
    // A freshly read component makes its states on the first question.
    EXPECT_EQ(2, checked.GetStateCount());
}

TEST_F(AnimationStoredFormTests, CullingTypesTwoAndThreeReadAsOne)
{
    for (int32_t stored : {2, 3})
    {
        Animation& written = Filled();
        Stored bytes = StoreObject(written);
        // The culling type is the last word.
        std::memcpy(bytes.bytes.data() + bytes.bytes.size() - 4, &stored, 4);
        Animation& streamed = Make<Animation>();
        DeserializeObjectFromBytes(streamed, bytes.bytes, 0);
        EXPECT_EQ(Animation::kBasedOnRenderers, streamed.GetCullingType()) << stored;
        Animation& checked = Make<Animation>();
        CheckedReadInto(checked, bytes);
        EXPECT_EQ(Animation::kBasedOnRenderers, checked.GetCullingType()) << stored;
    }
}

// Read through the checked reader alone. The old names are found in the stored type tree, which
// the plain byte reader is not given.
TEST_F(AnimationStoredFormTests, VersionTwoReadsTheOldNamesAndTheVisibilityFlag)
{
    AnimationVersion2 old;
    Stored stored = Store(old);
    Animation& read = Make<Animation>();
    CheckedReadInto(read, stored);
    EXPECT_EQ(Animation::kBasedOnRenderers, read.GetCullingType());
    // The value was stored as m_PlayFixedFrameRate, so true here shows that the old name was
    // matched.
    EXPECT_TRUE(read.GetAnimatePhysics());
    EXPECT_FALSE(read.GetPlayAutomatically());
    EXPECT_EQ(2, read.GetWrapMode());

    // The same layout with the flag off, which must select the other culling type.
    old.animateIfVisible = false;
    Stored visible = Store(old);
    Animation& always = Make<Animation>();
    CheckedReadInto(always, visible);
    EXPECT_EQ(Animation::kAlwaysAnimate, always.GetCullingType());
}

TEST_F(AnimationStoredFormTests, BoolsOfAnyByteReadAsTrue)
{
    Animation& written = Make<Animation>();
    written.SetPlayAutomatically(false);
    Stored stored = StoreObject(written);
    // The two bools and their padding sit before the culling type.
    const size_t flags = stored.bytes.size() - 8;
    // Counted from the end: 4 bytes of culling type, before them 2 of padding, before those the 2
    // bools. Finding zeros here confirms the position before it is patched.
    ASSERT_EQ(0, stored.bytes[flags]);
    ASSERT_EQ(0, stored.bytes[flags + 1]);
    // Both values have bit 0 clear, so a reader that tested a single bit would get false. One that
    // kept the raw byte would write 0x80 back where the end of the test expects 1.
    stored.bytes[flags] = 0x80;
    stored.bytes[flags + 1] = 0x02;
    Animation& streamed = Make<Animation>();
    DeserializeObjectFromBytes(streamed, stored.bytes, 0);
    EXPECT_TRUE(streamed.GetPlayAutomatically());
    EXPECT_TRUE(streamed.GetAnimatePhysics());
    Animation& checked = Make<Animation>();
    CheckedReadInto(checked, stored);
    EXPECT_TRUE(checked.GetPlayAutomatically());
    EXPECT_TRUE(checked.GetAnimatePhysics());
    // Written back as 1.
    Stored again = StoreObject(streamed);
    EXPECT_EQ(1, again.bytes[flags]);
    EXPECT_EQ(1, again.bytes[flags + 1]);
}

TEST_F(AnimationStoredFormTests, AClipListCountBeyondTheBytesIsRefused)
{
    Animation& written = Filled();
    Stored stored = StoreObject(written);
    // The behaviour part (game object reference, enabled byte, padding) and the default clip's
    // reference come first; then the list's count.
    const size_t offset = 12 + 4 + 12;
    int32_t count = 0;
    std::memcpy(&count, stored.bytes.data() + offset, 4);
    // The count sits at 12 + 4 + 12 = 28. Reading the known 2 there proves the offset before it is
    // overwritten.
    ASSERT_EQ(2, count);
    // Still positive as a signed 32-bit number, so looking for negative counts would not catch it;
    // it has to be compared with the bytes that remain.
    const uint32_t huge = 0x7FFFFFF0u;
    std::memcpy(stored.bytes.data() + offset, &huge, 4);
    Animation& back = Make<Animation>();
    TestLogCapture log;
    DeserializeObjectFromBytes(back, stored.bytes, 0);
    // The number of messages is left open; what matters is that the failure is reported and the
    // list stays empty.
    EXPECT_GE(log.Count(), 1u);
    EXPECT_TRUE(back.GetClips().empty());
}
} // namespace
