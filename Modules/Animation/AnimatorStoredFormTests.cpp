// The animator's stored form: version 3 through the stream and the type-checked reader with its
// bools marked not animatable, version 2's "m_AnimatePhysics" read as the update mode, and bools
// of any byte.

#include "Modules/Animation/Animator.h"

#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/Avatar.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/ObjectModel/MadeObjects.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// The version-2 layout: the physics flag where the update mode is now.
struct AnimatorVersion2
{
    // The fields and their order are the stored form itself: Transfer below writes them in this
    // sequence, so a reordering changes the bytes the test feeds to the reader.
    PPtr<RuntimeAnimatorController> controller;
    int32_t cullingMode = 1;
    bool animatePhysics = true;
    bool applyRootMotion = true;

    // The same type string as the real component, so the stored tree passes for an animator's
    // although a plain struct wrote it.
    static const char* GetTypeString() { return "Animator"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Stamps the data as version 2, below the 3 that Animator writes today; the version tells
        // a reader to expect the physics flag.
        transfer.SetVersion(2);
        transfer.Transfer(controller, "m_Controller");
        transfer.Transfer(cullingMode, "m_CullingMode");
        transfer.Transfer(animatePhysics, "m_AnimatePhysics");
        transfer.Transfer(applyRootMotion, "m_ApplyRootMotion");
        // Pads the two one-byte bools to the next word boundary.
        transfer.Align();
    }
};

class AnimatorStoredFormTests : public ::testing::Test
{
protected:
    // Objects made by a test stay alive until here, so the references it holds need no cleanup of
    // their own.
    void TearDown() override { m_Made.DestroyAll(); }

    // An animator with values worth storing. Root motion, linear blending and keep state are false
    // on a newly made animator (BoolsOfAnyByteReadAsTrue asserts their zero bytes), so setting
    // them true shows that a reader really filled them. The avatar stays unset.
    Animator& Filled()
    {
        Animator& animator = *m_Made.Make<Animator>();
        animator.SetController(m_Made.Make<AnimatorController>());
        animator.SetCullingMode(Animator::kCullCompletely);
        animator.SetUpdateMode(Animator::kUpdateUnscaledTime);
        animator.SetApplyRootMotion(true);
        animator.SetLinearVelocityBlending(true);
        animator.SetHasTransformHierarchy(false);
        animator.SetAllowConstantClipSamplingOptimization(false);
        animator.SetKeepAnimatorControllerStateOnDisable(true);
        return animator;
    }
    // Compares through the getters with non-fatal checks, so one run reports every field that
    // differs.
    static void ExpectSame(const Animator& expected, const Animator& actual)
    {
        EXPECT_EQ(expected.GetAvatar(), actual.GetAvatar());
        EXPECT_EQ(expected.GetController(), actual.GetController());
        EXPECT_EQ(expected.GetCullingMode(), actual.GetCullingMode());
        EXPECT_EQ(expected.GetUpdateMode(), actual.GetUpdateMode());
        EXPECT_EQ(expected.GetApplyRootMotion(), actual.GetApplyRootMotion());
        EXPECT_EQ(expected.GetLinearVelocityBlending(), actual.GetLinearVelocityBlending());
        EXPECT_EQ(expected.GetHasTransformHierarchy(), actual.GetHasTransformHierarchy());
        EXPECT_EQ(expected.GetAllowConstantClipSamplingOptimization(), actual.GetAllowConstantClipSamplingOptimization());
        EXPECT_EQ(expected.GetKeepAnimatorControllerStateOnDisable(), actual.GetKeepAnimatorControllerStateOnDisable());
    }

    MadeObjects m_Made;
};

TEST_F(AnimatorStoredFormTests, VersionThreeRoundTripsThroughBothReadersWithItsBoolsNotAnimatable)
{
    Animator& written = Filled();
    Stored stored = StoreObject(written);
    EXPECT_EQ(3, stored.tree.Root().GetNode().m_Version);
    int bools = 0;
    // Walks the direct children of the root only, which is where the animator's own bools lie.
    for (TypeTreeIterator field = stored.tree.Root().Children(); !field.IsNull(); field = field.Next())
    {
        if (std::string(field.Type()) != "bool")
            continue;
        ++bools;
        // Masks out the one bit, so other flags on a field do not matter; a failure prints the
        // field's name.
        EXPECT_EQ(0x800000u, field.GetNode().m_MetaFlag & 0x800000u) << field.Name();
    }
    // Without this count the loop would also pass if it met no bool at all. A bool added to the
    // stored form has to raise it.
    EXPECT_EQ(5, bools);
    Animator& streamed = *m_Made.Make<Animator>();
    // This reader gets the bytes alone, while CheckedReadInto below also gets the type tree stored
    // with them.
    DeserializeObjectFromBytes(streamed, stored.bytes, 0);
    ExpectSame(written, streamed);
    Animator& checked = *m_Made.Make<Animator>();
    CheckedReadInto(checked, stored);
    ExpectSame(written, checked);
}

TEST_F(AnimatorStoredFormTests, VersionTwoReadsThePhysicsFlagAsTheUpdateMode)
{
    // Both values are tried, since a reader that ignored the flag and always gave one mode would
    // pass with either alone.
    for (bool physics : { true, false })
    {
        AnimatorVersion2 old;
        old.animatePhysics = physics;
        Stored stored = Store(old);
        Animator& read = *m_Made.Make<Animator>();
        // Only the checked reader runs here: the bytes alone do not say that they hold the version
        // 2 layout.
        CheckedReadInto(read, stored);
        EXPECT_EQ(physics ? Animator::kUpdateAnimatePhysics : Animator::kUpdateNormal, read.GetUpdateMode()) << physics;
        // The neighbours of the converted flag must arrive unchanged: 1 and true are the defaults
        // of AnimatorVersion2.
        EXPECT_EQ(1, read.GetCullingMode());
        EXPECT_TRUE(read.GetApplyRootMotion());
    }
}

TEST_F(AnimatorStoredFormTests, BoolsOfAnyByteReadAsTrue)
{
    Animator& written = *m_Made.Make<Animator>();
    // Clears these two so that all five bools are stored as 0 before their bytes are changed.
    written.SetHasTransformHierarchy(false);
    written.SetAllowConstantClipSamplingOptimization(false);
    Stored stored = StoreObject(written);
    // Two words end the stream: (root motion, linear blending, padding), (hierarchy, constant
    // sampling, keep state, padding).
    const size_t end = stored.bytes.size();
    // The offsets left out, end - 6, end - 5 and end - 1, are the padding.
    for (size_t at : { end - 8, end - 7, end - 4, end - 3, end - 2 })
    {
        // Proves the bool was false, so a true read later can come only from the byte written
        // next.
        ASSERT_EQ(0, stored.bytes[at]);
        // 0x10 is neither 0 nor 1 and has its lowest bit clear, so comparing with 1 or testing
        // that bit would wrongly give false.
        stored.bytes[at] = 0x10;
    }
    Animator& streamed = *m_Made.Make<Animator>();
    DeserializeObjectFromBytes(streamed, stored.bytes, 0);
    Animator& checked = *m_Made.Make<Animator>();
    CheckedReadInto(checked, stored);
    for (const Animator* read : { &streamed, &checked })
    {
        EXPECT_TRUE(read->GetApplyRootMotion());
        EXPECT_TRUE(read->GetLinearVelocityBlending());
        EXPECT_TRUE(read->GetHasTransformHierarchy());
        EXPECT_TRUE(read->GetAllowConstantClipSamplingOptimization());
        EXPECT_TRUE(read->GetKeepAnimatorControllerStateOnDisable());
    }
    // Written back as 1.
    Stored again = StoreObject(streamed);
    // One bool from each word, root motion and keep state. The old end still fits because the same
    // fields are written again.
    EXPECT_EQ(1, again.bytes[end - 8]);
    EXPECT_EQ(1, again.bytes[end - 2]);
}
} // namespace
