// RectOffset through the script API: margins, the rectangle they remove, an owned record freed
// once by the finaliser pump, a style's record that outlives its handle, and the "_trelm_self"
// refusal of a null receiver or a freed record.
#include "Runtime/IMGUI/GUIStyle.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Scripts/Engine/Core/RectOffset.h"

#include <gtest/gtest.h>

using TrelmEngine::Rect;

namespace
{

TrelmEngine::RectOffset* NewOffset(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    auto* offset = static_cast<TrelmEngine::RectOffset*>(TrelmEngine::RectOffset::StaticClass()->NewObject());
    offset->Ctor(left, right, top, bottom);
    return offset;
}

// Owned handles nothing refers to once this returns.
__attribute__((noinline)) void DropOwnedOffsets(int count)
{
    for (int i = 0; i < count; ++i)
        NewOffset(i, i, i, i);
}
} // namespace

TEST(RectOffsetExportTests, MarginsAndTheRectangleTheyRemove)
{
    TrelmEngine::RectOffset* offset = NewOffset(1, 2, 3, 4);
    EXPECT_EQ(3, offset->GetHorizontal());
    EXPECT_EQ(7, offset->GetVertical());
    const Rect inner = offset->Remove({0, 0, 10, 10});
    EXPECT_TRUE(inner.Equals(Rect{1, 3, 7, 3}));
    const Rect overdrawn = offset->Remove({0, 0, 2, 2});
    EXPECT_TRUE(overdrawn.Equals(Rect{1, 3, -1, -5})) << "nothing is clamped";
    offset->SetLeft(-5);
    EXPECT_EQ(-3, offset->GetHorizontal());
    EXPECT_EQ(-5, static_cast<RectOffset*>(offset->m_Ptr)->m_Left);
}

TEST(RectOffsetExportTests, OwnedRecordsAreFreedByThePumpAndStyleRecordsNever)
{
    // What earlier tests dropped may be queued by a collection of their own: not counted below.
    Tarnix::Finalizers::RunPending();
    DropOwnedOffsets(64);
    Scripting::CollectGarbage();
    // The collector scans the stack conservatively: most, not necessarily all, are dead.
    EXPECT_GT(Tarnix::Finalizers::RunPending(), 32);

    TrelmEngine::RectOffset* owned = NewOffset(1, 1, 1, 1);
    owned->Finalize();
    EXPECT_EQ(nullptr, owned->m_Ptr) << "freed and forgotten";
    owned->Finalize(); // a second run frees nothing (the sanitiser sees a double free)
    EXPECT_EQ(ExportTest::kSelfRefused, ExportTest::RaisedBy([&] { owned->GetLeft(); }));

    RectOffset styleRecord;
    styleRecord.m_Top = 9;
    Tarnix::Object* style = TrelmEngine::RectOffset::StaticClass()->NewObject(); // any owner object
    auto* shared = static_cast<TrelmEngine::RectOffset*>(TrelmEngine::RectOffset::StaticClass()->NewObject());
    shared->Ctor(style, &styleRecord);
    EXPECT_EQ(9, shared->GetTop());
    shared->SetBottom(4);
    shared->Finalize(); // as the pump would: the style's record is not the handle's to free
    EXPECT_EQ(&styleRecord, shared->m_Ptr);
    EXPECT_EQ(4, styleRecord.m_Bottom);
    EXPECT_EQ(13, shared->GetVertical());
}

TEST(RectOffsetExportTests, ANullReceiverIsRefused)
{
    auto* getLeft = ExportTest::Resolve<int32_t(ScriptingObjectPtr)>("TrelmEngine.RectOffset::get_left()");
    EXPECT_EQ(ExportTest::kSelfRefused, ExportTest::RaisedBy([&] { getLeft(nullptr); }));
    auto* orphan = static_cast<TrelmEngine::RectOffset*>(TrelmEngine::RectOffset::StaticClass()->NewObject());
    EXPECT_EQ(ExportTest::kSelfRefused, ExportTest::RaisedBy([&] { orphan->SetTop(1); }));
    EXPECT_EQ(ExportTest::kSelfRefused, ExportTest::RaisedBy([&] { orphan->Remove({0, 0, 1, 1}); }));
    orphan->DestroyNative(); // zero: nothing to free
}
