// The size, rotation and volume tweens: an overshooting curve on a height that the widget holds
// to its minimum, a table request without a table, instant begins, rotations by angle, and a
// volume tween without a source.
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/tweens/TweenFillTransform.h"
#include "Scripts/Kits/Oxbel/tweens/TweenMoreMembers.h"
#include "Scripts/Kits/Oxbel/tweens/TweenTransformMembers.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"
#include "TestSupport/Audio/MemoryAudio.h"

#include <cmath>
#include <string>
#include <vector>

namespace TweenMoreTest
{
using namespace Oxbel;
using OxbelTest::QuadTestWidget;

// Gives each test a fresh panel holding one quad of 100 by 100 units. That known size is what the
// size tests compute from, and the anchor test ties the same quad to the panel.
class TweenMoreTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        panel = NewPanel("panel");
        quad = NewQuad("quad", panel->GetGameObject(), 0, NewMaterial("M"));
        quad->SetDimensions(100, 100);
    }

    UIPanel* panel = nullptr;
    QuadTestWidget* quad = nullptr;
};

TEST_F(TweenMoreTests, AnOvershootingHeightIsHeldByTheWidgetAndAMissingTableStopsBeingAskedFor)
{
    // Begin records the current height as the start, so from is the 100 that SetUp gave the quad,
    // and to is the 10 asked for.
    TweenHeight* height = TweenHeight::Begin(quad, 1.0f, 10);
    ASSERT_NE(nullptr, height);
    EXPECT_EQ(100, height->from);
    height->updateTable = true;
    // Halfway between the two heights: 100 * 0.5 + 10 * 0.5 = 55.
    height->ApplyFactor(0.5f, false);
    EXPECT_EQ(55, quad->GetHeight());
    EXPECT_FALSE(height->updateTable) << "no table above: cleared at the first step";
    // The share is not clamped to 1, so the tween asks for 100 * -0.5 + 10 * 1.5 = -35. The lower
    // limit is the widget's own, which is why the test compares with GetMinHeight and not with a
    // fixed number.
    height->ApplyFactor(1.5f, false);
    EXPECT_EQ(quad->GetMinHeight(), quad->GetHeight()) << "-35 asked, the widget's minimum kept";
    height->ApplyFactor(std::nanf(""), false);
    EXPECT_EQ(quad->GetMinHeight(), quad->GetHeight()) << "a NaN share asks 0";

    // With a duration of 0 the end shows without an update or ApplyFactor call from the test. A
    // null widget gives a null tween, not a failure.
    TweenWidth::Begin(quad, 0.0f, 40);
    EXPECT_EQ(40, quad->GetWidth()) << "an instant begin shows the end";
    EXPECT_EQ(nullptr, TweenWidth::Begin(nullptr, 1.0f, 40));
}

TEST_F(TweenMoreTests, RotationsRunByAngleOrSlerp)
{
    TE::GameObject* holder = NewWrapped("holder");
    // The instant run leaves the holder at 90 degrees, and the next Begin captures that as its
    // start.
    TweenRotation::Begin(holder, 0.0f, TE::Quaternion::Euler(0, 0, 90));
    EXPECT_NEAR(90.0f, holder->GetTransform()->GetLocalRotation().GetEulerAngles().z, 1e-3f);
    // From 90 to 315, the mean of the angles is 202.5, a turn through 180. As a rotation 315
    // equals -45, so the slerp's midpoint is (90 - 45) / 2 = 22.5.
    TweenRotation* rotation = TweenRotation::Begin(holder, 1.0f, TE::Quaternion::Euler(0, 0, 315));
    rotation->ApplyFactor(0.5f, false);
    EXPECT_NEAR(202.5f, holder->GetTransform()->GetLocalRotation().GetEulerAngles().z, 1e-2f) << "angle by angle: the long way";
    rotation->useSlerp = true;
    rotation->ApplyFactor(0.5f, false);
    EXPECT_NEAR(22.5f, holder->GetTransform()->GetLocalRotation().GetEulerAngles().z, 1e-2f) << "slerped: the short way";
}

TEST_F(TweenMoreTests, AVolumeTweenWithoutASourceSaysSoAndStops)
{
    TE::GameObject* silent = NewWrapped("silent");
    // Begin still returns a tween when the object has no audio source. Reading the start volume
    // yields 0, an error is logged, and the tweener is left disabled.
    TweenVolume* volume = TweenVolume::Begin(silent, 1.0f, 0.0f);
    ASSERT_NE(nullptr, volume);
    EXPECT_EQ(0.0f, volume->from);
    EXPECT_FALSE(volume->GetEnabled());
    ASSERT_FALSE(Errors().empty());
    EXPECT_NE(std::string::npos, Errors()[0].find("AudioSource")) << Errors()[0];
    ClearLog();
}
TEST_F(TweenMoreTests, ATransformTweenWithoutASourceReusesTheStartItRecordedFirst)
{
    TE::GameObject* mover = NewWrapped("mover");
    TE::GameObject* goal = NewWrapped("goal");
    goal->GetTransform()->SetPosition(TE::Vector3{10, 0, 0});
    TweenTransform* move = TweenTransform::Begin(mover, 1.0f, goal->GetTransform());
    // The mover starts at 0 and the goal stands at 10, so the midpoint is 5.
    move->ApplyFactor(0.5f, false);
    EXPECT_EQ(5.0f, mover->GetTransform()->GetPosition().x);
    // The finishing step leaves the mover at 10. A second run that recorded its start again would
    // go from 10 to 10 and show 10 at its midpoint, so the 5 expected below proves that the first
    // start was kept.
    move->ApplyFactor(1.0f, true);
    move = TweenTransform::Begin(mover, 1.0f, goal->GetTransform());
    move->ApplyFactor(0.5f, false);
    EXPECT_EQ(5.0f, mover->GetTransform()->GetPosition().x) << "from the start of the first run, not from 10";
    // The mover is reparented to the goal on a step flagged as finished, with attachWhenFinished
    // set beforehand.
    move->attachWhenFinished = true;
    move->ApplyFactor(1.0f, true);
    EXPECT_EQ(goal->GetTransform(), mover->GetTransform()->GetParent());
    EXPECT_EQ(nullptr, TweenFill::Begin(nullptr, 1.0f, 0.5f));
}
TEST_F(TweenMoreTests, AVolumeTweenStartsItsSourceOnlyForAnAudibleTargetAndSwitchesItByItsLevel)
{
    AudioTest::MemoryAudio sound;
    sound.Start();
    TE::GameObject* speaker = NewWrapped("speaker");
    auto* source = speaker->AddComponent<TE::AudioSource>();
    source->SetClip(sound.Clip(0.5f));
    source->SetVolume(0.5f);
    TweenVolume* volume = TweenVolume::Begin(speaker, 1.0f, 0.0f);
    ASSERT_NE(nullptr, volume);
    EXPECT_EQ(0.5f, volume->from);
    EXPECT_FALSE(source->GetIsPlaying()) << "a target of 0 starts nothing";
    EXPECT_EQ(0.5f, source->GetVolume()) << "no sample at the start";
    struct Level
    {
        float from;
        float factor;
        bool enabled;
    };
    // The target is still 0, so the volume is from * (1 - factor): 0.5 at 0.5 gives 0.25 and stays
    // on, 0.0101 is just above the limit and stays on, 0.01 exactly is already off, and 0.5 at
    // factor 1 gives 0 and is off.
    for (const Level& level : {Level{0.5f, 0.5f, true}, Level{0.0101f, 0.0f, true}, Level{0.01f, 0.0f, false}, Level{0.5f, 1.0f, false}})
    {
        volume->from = level.from;
        volume->ApplyFactor(level.factor, false);
        EXPECT_EQ(level.enabled, source->GetEnabled()) << "volume " << source->GetVolume();
    }
    // A second Begin on the same object returns the same tweener. The last level above left the
    // source disabled, so finding it enabled and playing now is the work of this call with its
    // target of 0.8.
    EXPECT_EQ(volume, TweenVolume::Begin(speaker, 1.0f, 0.8f));
    EXPECT_TRUE(source->GetEnabled());
    EXPECT_TRUE(source->GetIsPlaying()) << "an audible target starts the source";
    EXPECT_TRUE(Errors().empty());
    source->Stop();
    sound.Stop();
}

TEST_F(TweenMoreTests, APositionTweenMovesAnAnchoredWidgetInWholeUnitsWithItsAnchors)
{
    // Offsets of 10, 20, 110 and 120 against the panel. The position and all four offsets are read
    // after the anchors have been applied once, so the later comparisons start from a settled
    // state.
    quad->SetAnchor(panel->GetGameObject(), 10, 20, 110, 120);
    quad->ResetAndUpdateAnchors();
    const TE::Vector3 at = quad->GetTransform()->GetLocalPosition();
    const int32_t left = quad->anchorLeft->offset, bottom = quad->anchorBottom->offset;
    const int32_t right = quad->anchorRight->offset, top = quad->anchorTop->offset;
    TweenPosition* move = TweenPosition::Begin(quad->GetGameObject(), 1.0f, at + TE::Vector3{20.4f, -9.6f, 0});
    ASSERT_NE(nullptr, move);
    // Half of the distance is 10.2 across and -4.8 up, which the anchored path turns into steps of
    // 10 and -5.
    move->ApplyFactor(0.5f, false);
    EXPECT_EQ(at.x + 10.0f, quad->GetTransform()->GetLocalPosition().x) << "10.2 to whole units";
    EXPECT_EQ(at.y - 5.0f, quad->GetTransform()->GetLocalPosition().y) << "-4.8 to whole units";
    // Left and right shift by the same 10, bottom and top by the same -5, so the widget moves
    // without changing its size.
    EXPECT_EQ((std::vector<int32_t>{left + 10, bottom - 5, right + 10, top - 5}),
              (std::vector<int32_t>{quad->anchorLeft->offset, quad->anchorBottom->offset, quad->anchorRight->offset, quad->anchorTop->offset}));
    // Applying the anchors again would pull the widget back if only its transform had moved. It
    // stays put because the offsets moved with it.
    quad->ResetAndUpdateAnchors();
    EXPECT_EQ(at.x + 10.0f, quad->GetTransform()->GetLocalPosition().x) << "the anchors point where it is";
    EXPECT_EQ(at.y - 5.0f, quad->GetTransform()->GetLocalPosition().y);

    TE::GameObject* loose = NewWrapped("loose");
    // Without a rect the value goes straight to the transform, so 10.2 is kept unrounded.
    TweenPosition::Begin(loose, 1.0f, TE::Vector3{20.4f, -9.6f, 0})->ApplyFactor(0.5f, false);
    EXPECT_EQ(10.2f, loose->GetTransform()->GetLocalPosition().x) << "an object without anchors moves exactly";
}

} // namespace TweenMoreTest
