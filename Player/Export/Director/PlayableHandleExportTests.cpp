// The playable handle's two internal calls, resolved by their signatures as script code resolves
// them, over real handles: null, live, the lowest version bit, stale after destruction.

#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <gtest/gtest.h>

namespace
{
// These must agree with the native functions' own types. The signature string names the parameters
// but not the return type, so a mismatch there would not show in the lookup.
typedef unsigned char IsValidCall(const void*);
typedef ScriptingObjectPtr PlayableTypeCall(const void*);

TEST(PlayableHandleExportTests, HandlesAreCheckedByNodeAndVersionAndTheTypeIsThePlayables)
{
    IsValidCall* isValid = ExportTest::Resolve<IsValidCall>("TrelmEngine.Playables.PlayableHandle::IsValid_Injected(TrelmEngine.Playables.PlayableHandle&)");
    PlayableTypeCall* typeOf = ExportTest::Resolve<PlayableTypeCall>("TrelmEngine.Playables.PlayableHandle::GetPlayableType_Injected(TrelmEngine.Playables.PlayableHandle&)");
    ASSERT_NE(nullptr, isValid);
    ASSERT_NE(nullptr, typeOf);

    DirectorManager& director = GetDirectorManager();
    PlayableGraph* graph = director.CreateGraph("export");
    const PlayableHandle live = graph->CreatePlayable<Playable>(0)->GetHandle();
    const PlayableHandle lowBit{ live.node, live.version | 1u };
    // Steps back by 2 because the lowest bit is ignored. From version 11, subtracting 1 gives 10,
    // which still counts as the same; subtracting 2 gives 9, which does not.
    const PlayableHandle older{ live.node, live.version - 2 };
    const char* const invalid = "System.ArgumentException: The Playable is invalid. It has either been Disposed or was never created.";
    struct Case
    {
        const char* name;
        PlayableHandle handle;
        bool valid;
        const char* raised;
    };
    const Case cases[] = {
        { "null handle", PlayableHandle::Null(), false, "System.ArgumentNullException: The Playable is null." },
        { "same version", live, true, "" },
        { "lowest bit ignored", lowBit, true, "" },
        { "older version", older, false, invalid },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The validity call answers 0 for a bad handle and raises nothing, while the type call
        // below raises for the same handle.
        EXPECT_EQ(c.valid ? 1 : 0, isValid(&c.handle));
        ScriptingObjectPtr type = nullptr;
        EXPECT_EQ(c.raised, ExportTest::RaisedBy([&] { type = typeOf(&c.handle); }));
        // Read only for valid handles, since type stays null when the call raises.
        if (c.valid)
            EXPECT_EQ(GetCoreScriptingClasses().GetClass(CoreScriptingClassSlot::kPlayable), Scripting::GetClassFromTypeObject(type));
    }

    director.DestroyGraph(graph->GetHandle());
    // The checks below come after both the destruction and this flush. The copied handle still has
    // its old node and version, so it gets the invalid message, not the null one.
    director.FlushPendingChanges();
    EXPECT_EQ(0, isValid(&live));
    EXPECT_EQ(invalid, ExportTest::RaisedBy([&] { typeOf(&live); }));
}
} // namespace
