// GC handles: strong handles keep objects, weak ones clear, stale ones are refused.
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/TarnixTestTypes.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using namespace Tarnix;

// Reads of the targets stay in here, so no stale copy lingers in the test's own frame.
__attribute__((noinline)) bool MakeHandles(uint32_t& strong, uint32_t& weak, uint32_t& weakOfStrong)
{
    Object* kept = Game::Holder::StaticClass()->NewObject();
    strong = GCHandle::NewStrong(kept);
    weakOfStrong = GCHandle::NewWeak(kept);
    weak = GCHandle::NewWeak(Game::Holder::StaticClass()->NewObject());
    return GCHandle::GetTarget(weak) != nullptr;
}

TEST(GCHandleTests, WeakHandleClearsAfterCollectionWhileStrongHandleKeeps)
{
    uint32_t strong, weak, weakOfStrong;
    EXPECT_TRUE(MakeHandles(strong, weak, weakOfStrong)) << "alive before the collection";
    TarnixTest::CollectFully();
    EXPECT_EQ(GCHandle::GetTarget(weak), nullptr);
    Object* kept = GCHandle::GetTarget(strong);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetClass(), Game::Holder::StaticClass());
    EXPECT_EQ(GCHandle::GetTarget(weakOfStrong), kept) << "a weak handle reads the object while something else keeps it";
    EXPECT_TRUE(GCHandle::IsWeak(weak));
    EXPECT_FALSE(GCHandle::IsWeak(strong));
    GCHandle::Free(strong);
    GCHandle::Free(weak);
    GCHandle::Free(weakOfStrong);
}

__attribute__((noinline)) uint32_t HideInMallocMemory(void** cell)
{
    Object* object = Game::Holder::StaticClass()->NewObject();
    *cell = object;
    return GCHandle::NewWeak(object);
}

TEST(GCHandleTests, MallocMemoryIsNoRoot)
{
    // The project's rule: a reference kept outside collector memory needs a handle.
    void** cell = static_cast<void**>(std::malloc(sizeof(void*)));
    uint32_t weak = HideInMallocMemory(cell);
    TarnixTest::CollectFully();
    EXPECT_EQ(GCHandle::GetTarget(weak), nullptr);
    GCHandle::Free(weak);
    std::free(cell);
}

TEST(GCHandleTests, FreedSlotsAreReusedWithANewGeneration)
{
    uint32_t before = GCHandle::GetCount();
    Object* object = Game::Holder::StaticClass()->NewObject();
    uint32_t first = GCHandle::NewStrong(object);
    EXPECT_EQ(GCHandle::GetCount(), before + 1);
    GCHandle::Free(first);
    EXPECT_EQ(GCHandle::GetCount(), before);
    uint32_t second = GCHandle::NewStrong(object);
    EXPECT_NE(second, first);
    EXPECT_EQ(second >> 8, first >> 8) << "the slot is reused";

    TarnixTest::LogCapture log;
    EXPECT_EQ(GCHandle::GetTarget(first), nullptr) << "stale";
    GCHandle::Free(first);
    EXPECT_TRUE(log.Contains("freeing invalid or stale GC handle"));
    EXPECT_EQ(GCHandle::GetTarget(second), object) << "the stale free left the live handle alone";
    for (uint32_t invalid : {GCHandle::kNone, 0xFFFFFFFFu, 0x7FFFFF02u})
        EXPECT_EQ(GCHandle::GetTarget(invalid), nullptr) << invalid;
    GCHandle::Free(second);
}

TEST(GCHandleTests, NullTargetsAndManyHandles)
{
    uint32_t weakNull = GCHandle::NewWeak(nullptr);
    uint32_t strongNull = GCHandle::NewStrong(nullptr);
    EXPECT_NE(weakNull, GCHandle::kNone);
    EXPECT_EQ(GCHandle::GetTarget(weakNull), nullptr);
    EXPECT_EQ(GCHandle::GetTarget(strongNull), nullptr);
    GCHandle::Free(weakNull);
    GCHandle::Free(strongNull);

    // Past one chunk of slots, each handle still answers its own object.
    std::vector<uint32_t> handles;
    std::vector<Object*> objects;
    for (int i = 0; i < 5000; ++i)
    {
        objects.push_back(String::New("x"));
        handles.push_back(GCHandle::NewStrong(objects.back()));
    }
    for (size_t i = 0; i < handles.size(); ++i)
        ASSERT_EQ(GCHandle::GetTarget(handles[i]), objects[i]);
    for (uint32_t handle : handles)
        GCHandle::Free(handle);
}
} // namespace
