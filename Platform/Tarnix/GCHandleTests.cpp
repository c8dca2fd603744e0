// GC handles: strong handles keep objects, weak ones clear, stale ones are refused.
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/TarnixTestTypes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
using namespace Tarnix;

constexpr int kWeakOnly = 64;

// The objects are made and dropped in here, so no reference to them lingers in the test's own
// frame; what the conservative stack scan still finds by chance is tolerated by the counts.
__attribute__((noinline)) void MakeHandles(uint32_t* weakOnly, uint32_t& strong, uint32_t& weakOfStrong)
{
    for (int i = 0; i < kWeakOnly; ++i)
        weakOnly[i] = GCHandle::NewWeak(Game::Holder::StaticClass()->NewObject());
    Object* kept = Game::Holder::StaticClass()->NewObject();
    strong = GCHandle::NewStrong(kept);
    weakOfStrong = GCHandle::NewWeak(kept);
}

int CountLiveTargets(const uint32_t* handles, int count)
{
    int live = 0;
    for (int i = 0; i < count; ++i)
        live += GCHandle::GetTarget(handles[i]) != nullptr;
    return live;
}

TEST(GCHandleTests, WeakHandlesClearAfterCollectionWhileAStrongHandleKeeps)
{
    uint32_t weakOnly[kWeakOnly];
    uint32_t strong, weakOfStrong;
    MakeHandles(weakOnly, strong, weakOfStrong);
    EXPECT_EQ(CountLiveTargets(weakOnly, kWeakOnly), kWeakOnly) << "alive before the collection";
    for (int i = 0; i < 3; ++i)
        TarnixTest::CollectFully();
    EXPECT_LE(CountLiveTargets(weakOnly, kWeakOnly), 4) << "a conservative scan may keep a few by chance, never most";
    Object* kept = GCHandle::GetTarget(strong);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetClass(), Game::Holder::StaticClass());
    EXPECT_EQ(GCHandle::GetTarget(weakOfStrong), kept) << "a weak handle reads the object while something else keeps it";
    EXPECT_TRUE(GCHandle::IsWeak(weakOnly[0]));
    EXPECT_FALSE(GCHandle::IsWeak(strong));
    GCHandle::Free(strong);
    GCHandle::Free(weakOfStrong);
    for (uint32_t weak : weakOnly)
        GCHandle::Free(weak);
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
    bool lastGeneration = ((first >> 2) & 0x3ff) == 0x3ff; // generation in bits 2-11: the slot retires
    EXPECT_EQ(second >> 12 == first >> 12, !lastGeneration) << "the slot (bits 12-31) is reused unless it retired";

    TarnixTest::LogCapture log;
    EXPECT_EQ(GCHandle::GetTarget(first), nullptr) << "stale";
    GCHandle::Free(first);
    EXPECT_TRUE(log.Contains("freeing invalid or stale GC handle"));
    EXPECT_EQ(GCHandle::GetTarget(second), object) << "the stale free left the live handle alone";
    for (uint32_t invalid : {GCHandle::kNone, 0xFFFFFFFFu, 0x7FFFFF02u})
        EXPECT_EQ(GCHandle::GetTarget(invalid), nullptr) << invalid;
    GCHandle::Free(second);
}

TEST(GCHandleTests, AStaleHandleNeverMatchesALaterOne)
{
    // Freed slots are reused last-in-first-out, so every round lands on the same few slots.
    Object* object = Game::Holder::StaticClass()->NewObject();
    for (bool weak : {false, true})
    {
        uint32_t stale = weak ? GCHandle::NewWeak(object) : GCHandle::NewStrong(object);
        GCHandle::Free(stale);
        int matches = 0;
        for (int round = 0; round < 20000; ++round)
        {
            uint32_t fresh = weak ? GCHandle::NewWeak(object) : GCHandle::NewStrong(object);
            ASSERT_NE(fresh, GCHandle::kNone);
            matches += fresh == stale || GCHandle::GetTarget(stale) != nullptr;
            GCHandle::Free(fresh);
        }
        EXPECT_EQ(matches, 0) << (weak ? "weak" : "strong");
    }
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

    // Past one chunk of slots, each handle still answers its own object. The objects sit in a
    // script array (a standard container is no root).
    constexpr int32_t kCount = 5000;
    std::vector<uint32_t> handles;
    ArrayOf<Object*>* objects = ArrayOf<Object*>::New(kCount);
    ASSERT_NE(objects, nullptr);
    for (int32_t i = 0; i < kCount; ++i)
    {
        (*objects)[i] = String::New("x");
        handles.push_back(GCHandle::NewStrong((*objects)[i]));
    }
    for (int32_t i = 0; i < kCount; ++i)
        ASSERT_EQ(GCHandle::GetTarget(handles[i]), (*objects)[i]);
    for (uint32_t handle : handles)
        GCHandle::Free(handle);
}
} // namespace
