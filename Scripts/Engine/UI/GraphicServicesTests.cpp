// The services graphics build on: a mesh effect over a graphic's generated vertices and over the
// obsolete mesh form (its builder given back when the effect raises), the stored text font
// settings and their after-read clamps, and the font texture tracker with its event listening
// exactly while it tracks texts.
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/TextRendering/Font.h"
#include "Scripts/Engine/UI/CanvasRebuildRegistry.h"
#include "Scripts/Engine/UI/FontTextureTracker.h"
#include "Scripts/Engine/UI/GraphicTestFixture.h"
#include "Scripts/Engine/UI/GraphicTestScripts.h"
#include "Scripts/Engine/UI/SharedListPool.h"
#include "Scripts/Engine/UI/TextFontSettings.h"
#include "Scripts/Engine/UI/VertexHelper.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;
using CanvasUITest::FontUser;
using CanvasUITest::ShiftEffect;
using CanvasUITest::TestGraphic;
using Strings = std::vector<std::string>;

// Gives the tests fonts that are tracked like the other assets, and a teardown that also empties
// the font's rebuilt event.
class GraphicServicesTests : public CanvasUITest::GraphicFixture
{
protected:
    void TearDown() override
    {
        // The event is a static field, so a handler left by a test that stopped halfway would
        // outlive that test.
        TE::Font::s_FontTextureRebuilt = nullptr;
        GraphicFixture::TearDown();
    }
    TE::Font* NewFont()
    {
        auto* font = static_cast<TE::Font*>(TE::Font::StaticClass()->NewObject());
        font->Ctor();
        return static_cast<TE::Font*>(TrackAsset(font));
    }
};

TEST_F(GraphicServicesTests, AMeshEffectEditsTheGeneratedQuadAndDirtiesItsGraphic)
{
    TestGraphic* graphic = NewGraphic(NewCanvas()->GetGameObject(), 4.0f, 4.0f);
    // Drains what the graphic queued when it was enabled. Without this the next check could not
    // tell the effect's dirtying from the graphic's own.
    CanvasRebuildRegistry::RunRebuilds();
    auto* effect = graphic->GetGameObject()->AddComponent<ShiftEffect>();
    EXPECT_TRUE(Queued(graphic)) << "enabling the effect dirties the vertices";
    EXPECT_EQ(graphic, effect->GetGraphic());
    CanvasRebuildRegistry::RunRebuilds();
    EXPECT_EQ((Strings{"shift 4"}), ScriptKitTest::Take());
    // A width of 4 centred on the rect puts the first corner at x = -2, and the effect's shift of
    // 1 leaves it at -1.
    EXPECT_EQ(-1.0f, Graphic::WorkerMesh()->GetVertices()->Data()[0].x) << "-2 moved by 1";
    effect->SetEnabled(false);
    EXPECT_TRUE(Queued(graphic)) << "and disabling it";
}

TEST_F(GraphicServicesTests, TheObsoleteMeshFormWritesBackAndGivesItsBuilderBackWhenTheEffectRaises)
{
    auto* effect = NewWrapped("effect")->AddComponent<ShiftEffect>();
    auto* mesh = static_cast<TE::Mesh*>(TrackAsset(TE::Mesh::New()));
    VertexHelper* source = VertexHelper::New();
    source->AddVertex({1.0f, 2.0f, 0.0f}, TE::Color32{}, {0.0f, 0.0f});
    source->FillMesh(mesh);
    // Released before the effect runs, so this helper's lists are not counted as borrowed further
    // down.
    source->Release();
    effect->ModifyMesh(mesh);
    EXPECT_EQ(2.0f, mesh->GetVertices()->Data()[0].x);

    // Counted after a call that succeeded, so the lists it used are already idle. The raising call
    // has to give back as many as it borrows to end at the same number.
    const int32_t pooled = SharedListPool<TE::Vector3>::Pool()->GetInactiveCount();
    effect->raise = true;
    EXPECT_NE("", ScriptKitTest::Raised([&] { effect->ModifyMesh(mesh); }));
    EXPECT_EQ(pooled, SharedListPool<TE::Vector3>::Pool()->GetInactiveCount()) << "the lists went back";
    EXPECT_EQ(2.0f, mesh->GetVertices()->Data()[0].x) << "nothing written";
}

TEST_F(GraphicServicesTests, FontSettingsHaveTheirDefaultsAndAreClampedAfterReading)
{
    TextFontSettings* defaults = TextFontSettings::DefaultSettings();
    EXPECT_EQ(14, defaults->GetFontSize());
    EXPECT_EQ(10, defaults->GetMinSize());
    EXPECT_EQ(40, defaults->GetMaxSize());
    EXPECT_TRUE(defaults->GetRichText());
    EXPECT_EQ(1.0f, defaults->GetLineSpacing());
    EXPECT_FALSE(defaults->GetBestFit());
    struct Case
    {
        int32_t size, min, max;
        int32_t clampedSize, clampedMin, clampedMax;
    };
    // In the first row the size 500 falls to 300, and the largest, 40, is then raised to that 300.
    // In the second the smallest comes down from 20 to the size 14 and the largest goes up from 10
    // to 14. In the third both negatives become 0 and the largest is cut from 500 to 300. The last
    // row is in range and stays as it is.
    const Case cases[] = {
        {500, 10, 40, 300, 10, 300},  // the size first; the largest never below it
        {14, 20, 10, 14, 14, 14},
        {-3, -1, 500, 0, 0, 300},
        {14, 10, 40, 14, 10, 40},
    };
    for (const Case& c : cases)
    {
        TextFontSettings* settings = TextFontSettings::New();
        settings->SetFontSize(c.size);
        settings->SetMinSize(c.min);
        settings->SetMaxSize(c.max);
        // Called by hand in place of a real read, after all three values are in, because the
        // limits are checked against the size.
        settings->OnAfterDeserialize();
        EXPECT_EQ(c.clampedSize, settings->GetFontSize()) << c.size;
        EXPECT_EQ(c.clampedMin, settings->GetMinSize()) << c.size;
        EXPECT_EQ(c.clampedMax, settings->GetMaxSize()) << c.size;
    }
}

TEST_F(GraphicServicesTests, TheTrackerListensExactlyWhileItTracksTexts)
{
    TE::Font* font = NewFont();
    TE::Font* other = NewFont();
    // Two texts share the first font and one has the second, so counting fonts and counting texts
    // give different numbers.
    FontUser* a = FontUser::New("a", font);
    FontUser* b = FontUser::New("b", font);
    FontUser* c = FontUser::New("c", other);
    FontUser* fontless = FontUser::New("none", nullptr);

    // A text without a font is passed over: no entry is made and nothing subscribes.
    FontTextureTracker::RegisterText(fontless);
    EXPECT_EQ(0, FontTextureTracker::TrackedFontCount());
    EXPECT_EQ(nullptr, TE::Font::s_FontTextureRebuilt);
    FontTextureTracker::RegisterText(a);
    FontTextureTracker::RegisterText(a);
    FontTextureTracker::RegisterText(b);
    FontTextureTracker::RegisterText(c);
    EXPECT_NE(nullptr, TE::Font::s_FontTextureRebuilt);
    EXPECT_EQ(2, FontTextureTracker::TextsOf(font)->Count()) << "a text twice is one entry";

    // The font's rebuilt event reaches its texts, in order; one untracking another meanwhile.
    a->untrack = b;
    // The first text untracks the second during this event, yet the second is still told, because
    // it was tracked when the event began. Only the next event leaves it out. The first text then
    // untracks it again, which changes nothing.
    TE::Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_EQ((Strings{"rebuilt a", "rebuilt b"}), ScriptKitTest::Take());
    TE::Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_EQ((Strings{"rebuilt a"}), ScriptKitTest::Take());

    FontTextureTracker::UnregisterText(fontless);
    // The second text already went during the event, so this is the last one of the first font.
    // That font's entry goes, and the other font alone keeps the tracker subscribed.
    FontTextureTracker::UnregisterText(a);
    EXPECT_EQ(1, FontTextureTracker::TrackedFontCount()) << "an emptied font goes";
    EXPECT_NE(nullptr, TE::Font::s_FontTextureRebuilt);
    FontTextureTracker::UnregisterText(c);
    EXPECT_EQ(0, FontTextureTracker::TrackedFontCount());
    EXPECT_EQ(nullptr, TE::Font::s_FontTextureRebuilt) << "the last text unsubscribes";
    FontTextureTracker::RegisterText(c);
    EXPECT_NE(nullptr, TE::Font::s_FontTextureRebuilt) << "and the next subscribes again";
    // The tracker's entries are static, so a text left here would still be tracked in the next
    // test.
    FontTextureTracker::UnregisterText(c);
    EXPECT_TRUE(Errors().empty());
}
} // namespace
