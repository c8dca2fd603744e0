// Views of engine memory: wrapped unchanged, read by element at any alignment, equal by address
// and length only, walked by a boxed enumerator that starts before the first element; the
// playable check of an exact class.
#include "Scripts/Engine/Core/NativeBuffer.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/Method.h"
#include "Scripts/Engine/Animation/AnimationTestSupport.h"
#include "Scripts/Engine/Core/Plane.h"
#include "Scripts/Engine/Core/Playables.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Trelm::Collections;
using Trelm::Collections::LowLevel::Unsafe::NativeBufferUtility;
using Trelm::Collections::LowLevel::Unsafe::UnsafeUtility;

TEST(NativeBufferTests, WrapsUnchangedAndReadsElementsAtAnyAlignment)
{
    int32_t values[] = {4, -9, 27};
    // Allocator has no named values, so a kind is written as a number; 4 shows that it is carried
    // through unchanged.
    const NativeBuffer<int32_t> view = NativeBufferUtility::WrapExisting<int32_t>(values, 3, Allocator{4});
    EXPECT_EQ(values, view.m_Buffer);
    EXPECT_EQ(3, view.GetLength());
    EXPECT_EQ(Allocator{4}, view.m_Allocator);
    // Index 2 is 2 * 4 = 8 bytes past the start, where 27 lies.
    EXPECT_EQ(27, UnsafeUtility::ReadElement<int32_t>(values, 2));

    // The array itself is aligned to 4, so bytes + 1 is certain to be misaligned for an int32_t;
    // the extra leading byte makes room for that shift.
    alignas(4) unsigned char bytes[1 + 2 * sizeof(int32_t)] = {};
    const int32_t shifted[] = {0x01020304, -2};
    std::memcpy(bytes + 1, shifted, sizeof(shifted));
    // Index 1 from bytes + 1 covers bytes 5 to 8. Reading them through an int32_t pointer would be
    // undefined; ReadElement copies bytes, so alignment does not matter.
    EXPECT_EQ(-2, UnsafeUtility::ReadElement<int32_t>(bytes + 1, 1));

    const TrelmEngine::Plane planes[] = {TrelmEngine::Plane{{0, 1, 0}, 2}, TrelmEngine::Plane{{1, 0, 0}, -3}};
    // A Plane is 16 bytes with its distance at offset 12, so this value comes from byte 28 of the
    // array.
    EXPECT_EQ(-3.0f, UnsafeUtility::ReadElement<TrelmEngine::Plane>(planes, 1).m_Distance);
}

TEST(NativeBufferTests, ViewsAreEqualByAddressAndLengthOnly)
{
    int32_t values[4] = {};
    const NativeBuffer<int32_t> view{values, 4, Allocator{0}};
    // The first three rows differ from the view in one field apiece, to show which fields count.
    // Equals compares addresses without reading elements, so the views that reach beyond the 16
    // bytes of values are harmless here. The plane view has the same address and length and fails
    // on its class alone; the boxed 4 matches the length but is no view.
    const struct
    {
        const char* what;
        Tarnix::Object* other;
        bool equal;
    } cases[] = {
        {"same memory, another allocator kind", Tarnix::Box(NativeBuffer<int32_t>{values, 4, Allocator{2}}), true},
        {"same memory, shorter", Tarnix::Box(NativeBuffer<int32_t>{values, 3, Allocator{0}}), false},
        {"other memory", Tarnix::Box(NativeBuffer<int32_t>{values + 1, 4, Allocator{0}}), false},
        {"a view of planes over the same words", Tarnix::Box(NativeBuffer<TrelmEngine::Plane>{values, 4, Allocator{0}}), false},
        {"a boxed integer", Tarnix::Box(int32_t{4}), false},
        {"null", nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.equal, view.Equals(c.other)) << c.what;
}

TEST(NativeBufferTests, TheEnumeratorStartsBeforeTheFirstElementAndBoxesEach)
{
    const TrelmEngine::Plane planes[] = {TrelmEngine::Plane{{0, 1, 0}, 2}, TrelmEngine::Plane{{1, 0, 0}, -3}};
    // The view stores a plain void pointer, so the const has to be cast away; nothing below writes
    // through it.
    const NativeBuffer<TrelmEngine::Plane> view{const_cast<TrelmEngine::Plane*>(planes), 2, Allocator{0}};
    Tarnix::Object* boxed = view.GetEnumerator();
    ASSERT_EQ(NativeBuffer<TrelmEngine::Plane>::Enumerator::StaticClass(), boxed->GetClass());
    EXPECT_EQ(NativeBuffer<TrelmEngine::Plane>::StaticClass(), boxed->GetClass()->GetDeclaringClass());
    // A reference, not a copy, so the MoveNext calls below keep advancing the same index.
    auto& enumerator = Tarnix::UnboxAs<NativeBuffer<TrelmEngine::Plane>::Enumerator>(boxed);
    EXPECT_EQ(-1, enumerator.m_Index);
    // Index -1 fails the lower bound check, so the exception comes before memory is touched.
    EXPECT_NE(nullptr, ScriptingTest::RaisedAs<Tarnix::InvalidOperationException>([&] { enumerator.GetCurrent(); })) << "not advanced yet";

    // Through the enumerable interface, as a script's loop asks.
    const Tarnix::Method* getEnumerator = Tarnix::IEnumerable::StaticClass()->FindOwnMethod("GetEnumerator", 0);
    // This is the interface's own method; invoking it on a boxed view has to arrive at the view's
    // GetEnumerator.
    ASSERT_NE(nullptr, getEnumerator);
    Tarnix::Object* viewBox = Tarnix::Box(view);
    Tarnix::Object* viaInterface = Tarnix::Invoke(getEnumerator, viewBox, nullptr, nullptr);
    ASSERT_NE(nullptr, viaInterface);
    EXPECT_EQ(boxed->GetClass(), viaInterface->GetClass());
    // A second enumerator with its own index: making it does not disturb the first one.
    EXPECT_EQ(-1, Tarnix::UnboxAs<NativeBuffer<TrelmEngine::Plane>::Enumerator>(viaInterface).m_Index);

    std::vector<float> distances;
    // The index goes from -1 to 0, 1 and then 2; MoveNext returns true twice and false once the
    // index equals the length of 2.
    while (enumerator.MoveNext())
    {
        Tarnix::Object* current = enumerator.GetCurrent();
        ASSERT_EQ(TrelmEngine::Plane::StaticClass(), current->GetClass());
        distances.push_back(Tarnix::UnboxAs<TrelmEngine::Plane>(current).m_Distance);
    }
    EXPECT_EQ((std::vector<float>{2.0f, -3.0f}), distances);
    // MoveNext increments only below the length, so the index rests at 2 and repeated calls cannot
    // run it further.
    EXPECT_FALSE(enumerator.MoveNext()) << "stays at the end";
    // Index 2 is not below the length of 2, so the upper bound check raises this time.
    EXPECT_NE(nullptr, ScriptingTest::RaisedAs<Tarnix::InvalidOperationException>([&] { enumerator.GetCurrent(); })) << "past the end";
    // Back to -1, so the next MoveNext lands on index 0 and the distance is 2 again.
    enumerator.Reset();
    ASSERT_TRUE(enumerator.MoveNext());
    EXPECT_EQ(2.0f, Tarnix::UnboxAs<TrelmEngine::Plane>(enumerator.GetCurrent()).m_Distance);
}

namespace
{
// Game.BaseBehaviour and Game.DerivedBehaviour: the classes of two test playables.
class BaseBehaviour : public TrelmEngine::Playables::PlayableBehaviour
{
    TARNIX_CLASS(BaseBehaviour, TrelmEngine::Playables::PlayableBehaviour)
};
class DerivedBehaviour : public BaseBehaviour
{
    TARNIX_CLASS(DerivedBehaviour, BaseBehaviour)
};
} // namespace

TEST(PlayableCheckTests, OnlyTheExactClassCounts)
{
    // Kept in a static so that a repeated run of the test in one process does not create the image
    // and its classes twice.
    static Tarnix::Image* const s_Image = [] {
        Tarnix::Image* image = Tarnix::Image::Create("EngineScriptsPlayableCheckTests.dll");
        // The base is registered ahead of the class that names it as its parent.
        Tarnix::ClassBuilder<BaseBehaviour>(image, "Game", "BaseBehaviour");
        Tarnix::ClassBuilder<DerivedBehaviour>(image, "Game", "DerivedBehaviour");
        return image;
    }();
    ASSERT_NE(nullptr, s_Image);
    // The playable reports the derived class, so the two refusals below are about its ancestors.
    AnimationTest::FakePlayable derived{DerivedBehaviour::StaticClass()};
    const TrelmEngine::Playables::PlayableHandle handle = AnimationTest::HandleOf(derived);
    EXPECT_TRUE(handle.IsPlayableOfType<DerivedBehaviour>());
    // An ordinary is-a test would accept this; the handle's check wants the very same class.
    EXPECT_FALSE(handle.IsPlayableOfType<BaseBehaviour>()) << "a base class";
    EXPECT_FALSE(handle.IsPlayableOfType<TrelmEngine::Playables::PlayableBehaviour>());
}
