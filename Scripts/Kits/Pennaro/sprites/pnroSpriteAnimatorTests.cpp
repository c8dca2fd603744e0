// Sprite animation: the frames each wrap kind shows as the clock is fed frame deltas, the frame
// events of every frame passed (skipped ones too) and the completion of a play-once clip; runs
// that do not restart, pauses, missing clips and libraries, attaching, clip copies and library
// lookups, and an animator destroyed by its own frame event.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Math/Random.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/sprites/AnimatorTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimation.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimator.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PennaroAnimatorTest
{
using namespace Pennaro;
using namespace PennaroTest;
using Tarnix::Collector;

// Gives each test a ten-sprite sheet and an empty event log, with helpers that build clips,
// libraries and animators in code. Tests call Advance themselves, so each step has an exact delta
// time.
class pnroSpriteAnimatorTests : public SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        // The log is reached through a free function and not held by the fixture, so entries of an
        // earlier test would otherwise show up here.
        AnimatorLog().clear();
        sheet = Quads("sheet", 10);
    }
    void TearDown() override
    {
        // The pause switch is static and outlives the animators, so a test that stops halfway
        // could leave the following ones paused.
        pnroSpriteAnimator::set_AllPaused(false);
        SpriteFixture::TearDown();
    }
    // Frame i shows sprite i of the sheet; every frame raises its event unless told otherwise.
    pnroAnimationClip* Clip(const char* name, int32_t frames, float fps, pnroClipWrap wrap, int32_t section = 0, bool events = true)
    {
        pnroAnimationClip* clip = pnroAnimationClip::New();
        Collector::StoreReference(&clip->clipName, Text(name));
        auto* list = Tarnix::ArrayOf<pnroAnimationFrame*>::New(frames);
        for (int32_t i = 0; i < frames; ++i)
        {
            pnroAnimationFrame* frame = pnroAnimationFrame::New();
            Collector::StoreReference(&frame->frameCollection, sheet);
            // Equal frame and sprite indices let a test read the shown frame straight from the
            // sprite.
            frame->frameSpriteIndex = i;
            frame->raisesEvent = events;
            Collector::StoreReference(&(*list)[i], frame);
        }
        Collector::StoreReference(&clip->frameList, list);
        clip->framesPerSecond = fps;
        clip->wrapKind = wrap;
        clip->sectionStart = section;
        return clip;
    }
    pnroSpriteAnimation* Library(TE::GameObject* object, std::initializer_list<pnroAnimationClip*> clips)
    {
        auto* library = object->AddComponent<pnroSpriteAnimation>();
        // The clips keep the order given, so the first one has index 0 and is the start clip of an
        // animator whose start index is left at 0.
        auto* list = Tarnix::ArrayOf<pnroAnimationClip*>::New(int32_t(clips.size()));
        int32_t i = 0;
        for (pnroAnimationClip* clip : clips)
            Collector::StoreReference(&(*list)[i++], clip);
        Collector::StoreReference(&library->clipList, list);
        return library;
    }
    // A recording animator with its library beside a sprite, its events logged.
    RecordingAnimator* NewAnimator(const char* name, std::initializer_list<pnroAnimationClip*> clips)
    {
        RecordingAnimator* animator = nullptr;
        NewSprite(name, sheet, 0, [&](pnroSprite* sprite) {
            TE::GameObject* object = sprite->GetGameObject();
            pnroSpriteAnimation* library = Library(object, clips);
            // Added to an object that already has its sprite, because Awake looks for one and
            // disables the animator when there is none.
            animator = object->AddComponent<RecordingAnimator>();
            animator->set_animationLibrary(library);
            ListenToAnimator(animator);
        });
        return animator;
    }
    // shownFrame after a run and after each of the steps.
    static std::vector<int32_t> Shown(RecordingAnimator* animator, pnroAnimationClip* clip, int32_t steps, float dt)
    {
        animator->Run(clip);
        // The first entry is the frame shown by the run itself, so the result has one entry more
        // than there are steps.
        std::vector<int32_t> shown{animator->shownFrame};
        for (int32_t i = 0; i < steps; ++i)
        {
            animator->Advance(dt);
            shown.push_back(animator->shownFrame);
        }
        return shown;
    }
    static std::vector<std::string> Log() { return AnimatorLog(); }

    pnroSpriteCollectionData* sheet = nullptr;
};

using Frames = std::vector<int32_t>;
using Texts = std::vector<std::string>;

// Four frames at 10 a second, with one step long enough to pass the end of the loop.
TEST_F(pnroSpriteAnimatorTests, ARepeatStepRaisesTheEventsOfEveryFramePassed)
{
    pnroAnimationClip* clip = Clip("loop", 4, 10.0f, pnroClipWrap::Repeat);
    RecordingAnimator* animator = NewAnimator("repeat", {clip});
    // 0.2 seconds is a clock of 2. A start raises the event of the frame it lands on, not those of
    // frames 0 and 1.
    animator->RunAt(clip, 0.2f);
    EXPECT_EQ(2, animator->shownFrame);
    EXPECT_EQ(Texts({"event loop 2"}), Log());
    AnimatorLog().clear();
    // Adds 3.5 to the clock, giving 5.5; that truncates to 5, and 5 over four frames leaves 1.
    animator->Advance(0.35f);
    EXPECT_EQ(1, animator->shownFrame);
    EXPECT_EQ(1, animator->get_Sprite()->get_spriteIndex()) << "the sprite shows the frame's sprite";
    EXPECT_EQ(Texts({"event loop 3", "event loop 0", "event loop 1"}), Log()) << "wrapped: 3, then 0 and 1";
    // The clock of 5.5 frames is divided by the rate of 10, so whole loops are still counted in
    // the time.
    EXPECT_FLOAT_EQ(0.55f, animator->get_ClockSeconds());
}

TEST_F(pnroSpriteAnimatorTests, EachWrapKindWalksItsFrames)
{
    struct Case
    {
        const char* name;
        int32_t frames;
        float fps;
        pnroClipWrap wrap;
        int32_t section;
        int32_t steps;
        // Starts with the frame shown by the run, so it holds steps + 1 entries.
        Frames shown;
    };
    // Each step lasts one second, so the rate is the number of frames moved. The bounce shows each
    // end once a pass, and a single frame must not divide by a period of 0. The tail returns to
    // frame 2, not 0. At rate 2 the repeat has clocks 0, 2, 4, 6, 8, which over three frames give
    // 0, 2, 1, 0, 2. Rate 0 leaves the clock where it is.
    const Case cases[] = {
        {"bounce", 4, 1, pnroClipWrap::Bounce, 0, 7, {0, 1, 2, 3, 2, 1, 0, 1}},
        {"bounce of one", 1, 1, pnroClipWrap::Bounce, 0, 3, {0, 0, 0, 0}},
        {"tail", 5, 1, pnroClipWrap::RepeatTail, 2, 8, {0, 1, 2, 3, 4, 2, 3, 4, 2}},
        {"repeat", 3, 2, pnroClipWrap::Repeat, 0, 4, {0, 2, 1, 0, 2}},
        {"rate 0", 4, 0, pnroClipWrap::Repeat, 0, 3, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        pnroAnimationClip* clip = Clip(c.name, c.frames, c.fps, c.wrap, c.section);
        RecordingAnimator* animator = NewAnimator(c.name, {clip});
        EXPECT_EQ(c.shown, Shown(animator, clip, c.steps, 1.0f)) << c.name;
        // get_FrameNow has a mapping of its own, so it is held against the frame that Advance
        // really showed.
        EXPECT_EQ(c.shown.back(), animator->get_FrameNow()) << c.name;
    }
}

// Covers both ways a play-once clip can end: running past its last frame, which reports
// completion, and being started beyond it, which does not.
TEST_F(pnroSpriteAnimatorTests, APlayOnceClipStopsOnItsLastFrameThenFinishes)
{
    pnroAnimationClip* clip = Clip("once", 3, 1.0f, pnroClipWrap::PlayOnce);
    RecordingAnimator* animator = NewAnimator("once", {clip});
    EXPECT_EQ(Frames({0, 1}), Shown(animator, clip, 1, 1.0f));
    // Takes the clock from 1 to 6 on three frames: frame 2 is shown, its event is raised, and only
    // then does the completion follow.
    animator->Advance(5.0f);
    EXPECT_EQ(Texts({"event once 0", "event once 1", "event once 2", "finished once"}), Log()) << "the remaining event, then the completion";
    EXPECT_FALSE(animator->get_IsRunning());
    // The clock stays at 6 and get_FrameNow limits it to the last index, while shownFrame has been
    // cleared by the completion.
    EXPECT_EQ(2, animator->get_FrameNow());
    EXPECT_EQ(2, animator->get_Sprite()->get_spriteIndex());
    EXPECT_EQ(-1, animator->shownFrame);
    // Taken before another step, so the comparison shows that a halted animator swaps no sprite.
    const size_t applied = animator->applied->Count();
    animator->Advance(1.0f);
    EXPECT_EQ(applied, size_t(animator->applied->Count())) << "stopped";

    // Started past its end: the last frame, stopped, no completion.
    AnimatorLog().clear();
    animator->RunAt(clip, 4.0f);
    EXPECT_FALSE(animator->get_IsRunning());
    EXPECT_EQ(Texts({"event once 2"}), Log());
}

TEST_F(pnroSpriteAnimatorTests, RandomClipsStartOnTheSeededFrame)
{
    GetScriptingRandom().SetSeed(7);
    // Draws the expected frames in the order the two runs below will draw them; the seed is then
    // set again so that the runs repeat the sequence.
    const int32_t still = GetScriptingRandom().RangeInt(0, 4);
    const int32_t start = GetScriptingRandom().RangeInt(0, 4);
    GetScriptingRandom().SetSeed(7);

    pnroAnimationClip* randomStill = Clip("still", 4, 1.0f, pnroClipWrap::RandomStill);
    RecordingAnimator* animator = NewAnimator("random", {randomStill, Clip("start", 4, 1.0f, pnroClipWrap::RandomStart)});
    animator->Run(randomStill);
    ASSERT_EQ(1, animator->applied->Count());
    // The frame is read from the recorded swaps because a RandomStill clip leaves shownFrame at
    // -1.
    EXPECT_EQ(still, (*animator->applied)[0]);
    EXPECT_EQ(-1, animator->shownFrame);
    EXPECT_FALSE(animator->get_IsRunning());
    animator->Advance(1.0f);
    EXPECT_EQ(1, animator->applied->Count()) << "a still clip does not advance";

    animator->Run(Text("start"));
    EXPECT_EQ(start, animator->shownFrame);
    EXPECT_TRUE(animator->get_IsRunning());
    animator->Advance(1.0f);
    // The drawn frame is also the clock's start, so one second at rate 1 moves one frame on, and
    // frame 3 is followed by 0.
    EXPECT_EQ((start + 1) % 4, animator->shownFrame) << "then it loops";
}

TEST_F(pnroSpriteAnimatorTests, ShowFrameWrapsTheIndexAndRaisesItsEvent)
{
    pnroAnimationClip* clip = Clip("shown", 4, 1.0f, pnroClipWrap::Repeat);
    RecordingAnimator* animator = NewAnimator("shown", {clip});
    // 5 over four frames leaves 1. Nothing was active before, so the call has to take the start
    // clip first.
    animator->ShowFrame(5);
    EXPECT_EQ(1, animator->shownFrame) << "the start clip, made active";
    EXPECT_EQ(clip, animator->get_activeClip());
    EXPECT_EQ(Texts({"event shown 1"}), Log());
    (*clip->frameList)[2]->raisesEvent = false;
    // Frame 2 has just had its event switched off, so this covers the frame's own flag; the next
    // call covers the argument.
    animator->ShowFrame(2);
    animator->ShowFrame(3, false);
    EXPECT_EQ(3, animator->shownFrame);
    EXPECT_EQ(Texts({"event shown 1"}), Log()) << "no event without raisesEvent, nor when not asked";
    EXPECT_FLOAT_EQ(0.0f, animator->clipClock) << "the clock stays";
}

// Separates the calls that leave a running clip's clock alone from those that move it.
TEST_F(pnroSpriteAnimatorTests, RunningTheRunningClipDoesNotRestartIt)
{
    pnroAnimationClip* clip = Clip("steady", 4, 10.0f, pnroClipWrap::Repeat);
    RecordingAnimator* animator = NewAnimator("steady", {clip});
    animator->Run();
    // Moves the clock to 2.5, a value that a restart would visibly reset to 0.
    animator->Advance(0.25f);
    animator->set_activeFps(20.0f);
    EXPECT_FLOAT_EQ(20.0f, animator->get_activeFps());
    // The same clip without a start time takes the early return in StartClip: the rate goes from
    // 20 back to the clip's 10 and the clock is not touched.
    animator->Run(clip);
    EXPECT_FLOAT_EQ(2.5f, animator->clipClock) << "not restarted";
    EXPECT_FLOAT_EQ(10.0f, animator->get_activeFps()) << "the rate refreshed";
    EXPECT_TRUE(animator->IsRunning(clip));
    EXPECT_TRUE(animator->IsRunning(Text("steady")));
    // Half a second at 10 a second is a clock of 5, which over four frames is frame 1.
    animator->RunAt(clip, 0.5f);
    EXPECT_FLOAT_EQ(5.0f, animator->clipClock) << "a start time restarts it";
    EXPECT_EQ(1, animator->shownFrame);
    // Without a clip argument it acts on the active clip; the clock becomes about 2.001 and
    // truncates to frame 2.
    animator->RunFromFrame(2);
    EXPECT_EQ(2, animator->shownFrame);

    animator->HaltAndRewind();
    EXPECT_FALSE(animator->get_IsRunning());
    EXPECT_EQ(0, animator->get_Sprite()->get_spriteIndex()) << "frame 0 shown";
    EXPECT_EQ(2, animator->shownFrame) << "the clock and shown frame stay";
}

// Two animators are needed to show that the static switch stops both while Suspend stops just the
// one it is called on.
TEST_F(pnroSpriteAnimatorTests, PausingOneOrAll)
{
    pnroAnimationClip* a = Clip("a", 4, 1.0f, pnroClipWrap::Repeat);
    pnroAnimationClip* b = Clip("b", 4, 1.0f, pnroClipWrap::Repeat);
    RecordingAnimator* first = NewAnimator("first", {a});
    RecordingAnimator* second = NewAnimator("second", {b});
    first->Run();
    second->Run();
    pnroSpriteAnimator::set_AllPaused(true);
    EXPECT_TRUE(pnroSpriteAnimator::get_AllPaused());
    // Both are running, but the shared pause bit makes the combined state 3 and not 1, so neither
    // clock moves.
    first->Advance(1.0f);
    second->Advance(1.0f);
    EXPECT_EQ(0, first->shownFrame);
    EXPECT_EQ(0, second->shownFrame);
    pnroSpriteAnimator::set_AllPaused(false);
    first->Suspend();
    EXPECT_TRUE(first->get_IsPaused());
    // The shared pause is over and the first animator's own remains, so only the second moves to
    // frame 1.
    first->Advance(1.0f);
    second->Advance(1.0f);
    EXPECT_EQ(0, first->shownFrame) << "suspended";
    EXPECT_EQ(1, second->shownFrame);
    first->Continue();
    // The clock stood at 0 through both pauses, so this one second leads to frame 1 and skips
    // nothing.
    first->Advance(1.0f);
    EXPECT_EQ(1, first->shownFrame) << "resumes where it stopped";
    EXPECT_TRUE(first->get_IsRunning());
}

TEST_F(pnroSpriteAnimatorTests, AMissingClipOrLibraryIsReportedOnceAndChangesNothing)
{
    pnroAnimationClip* clip = Clip("walk", 4, 1.0f, pnroClipWrap::Repeat);
    RecordingAnimator* animator = NewAnimator("missing", {clip});
    animator->Run(clip);
    // Puts the clock at 1, so that a wrong restart would show as a 0 further down.
    animator->Advance(1.0f);
    AnimatorLog().clear();
    // Later checks count from here, so errors logged during set-up do not matter.
    const size_t errors = Errors().size();
    animator->Run(Text("jump"));
    ASSERT_EQ(errors + 1, Errors().size());
    EXPECT_NE(std::string::npos, Errors().back().find("'jump'")) << Errors().back();
    EXPECT_TRUE(Log().empty()) << "no completion";
    EXPECT_TRUE(animator->IsRunning(clip)) << "the clip goes on";
    EXPECT_FLOAT_EQ(1.0f, animator->clipClock);
    // The other two calls by name find their clip in different ways, yet each must add exactly one
    // error.
    animator->RunFromFrame(Text("jump"), 1);
    animator->RunAt(Text("jump"), 1.0f);
    EXPECT_EQ(errors + 3, Errors().size());
    EXPECT_TRUE(animator->IsRunning(clip));

    // Without a library the name cannot be looked up even though the library had that clip a
    // moment ago.
    animator->set_animationLibrary(nullptr);
    animator->Run(Text("walk"));
    EXPECT_EQ(errors + 4, Errors().size()) << "no library: one error";
    EXPECT_EQ(nullptr, animator->ClipByName(Text("walk")));
    EXPECT_EQ(-1, animator->IndexOfClipName(Text("walk")));
}

TEST_F(pnroSpriteAnimatorTests, WithoutASpriteTheAnimatorDisablesItself)
{
    TE::GameObject* object = NewWrapped("no sprite");
    // Awake has run by the time this returns, which is why the component can be checked at once.
    pnroSpriteAnimator* animator = object->AddComponent<pnroSpriteAnimator>();
    EXPECT_FALSE(animator->GetEnabled());
    // The error comes from the sprite lookup in Awake and names the object.
    ASSERT_EQ(1u, Errors().size());
    EXPECT_NE(std::string::npos, Errors()[0].find("'no sprite'")) << Errors()[0];
}

TEST_F(pnroSpriteAnimatorTests, AttachToShowsTheClipsFirstFrame)
{
    pnroAnimationClip* clip = Clip("attached", 3, 1.0f, pnroClipWrap::Repeat);
    (*clip->frameList)[0]->frameSpriteIndex = 4;
    // The sprite begins at index 1 and the clip's first frame now names 4, so a 4 afterwards can
    // only have come from that frame.
    pnroSprite* sprite = NewSprite("attach", sheet, 1);
    pnroSpriteAnimation* library = Library(sprite->GetGameObject(), {clip});
    const size_t errors = Errors().size();
    // The library holds one clip, so 3 is outside it. The error must carry the rejected index.
    EXPECT_EQ(nullptr, pnroSpriteAnimator::AttachTo(sprite->GetGameObject(), library, 3));
    ASSERT_EQ(errors + 1, Errors().size());
    EXPECT_NE(std::string::npos, Errors().back().find("3")) << Errors().back();
    EXPECT_EQ(nullptr, sprite->GetComponent<pnroSpriteAnimator>()) << "nothing added";

    pnroSpriteAnimator* animator = pnroSpriteAnimator::AttachTo(sprite->GetGameObject(), library, 0);
    ASSERT_TRUE(Alive(animator));
    EXPECT_EQ(library, animator->get_animationLibrary());
    EXPECT_EQ(4, sprite->get_spriteIndex());
    EXPECT_EQ(0, animator->get_startClipIndex());
}

// Covers the data classes without an animator: what a copy keeps, and how a library finds clips by
// name, by identity and by index.
TEST_F(pnroSpriteAnimatorTests, ClipCopiesAndLibraryLookups)
{
    pnroAnimationClip* still = Clip("still", 3, 12.0f, pnroClipWrap::StillFrame);
    pnroAnimationClip* copy = pnroAnimationClip::New(still);
    // The source has three frames; the copy of a StillFrame clip is cut to one, and the error
    // logged for it names the clip.
    EXPECT_EQ(1, copy->FrameCount()) << "a still clip keeps one frame";
    ASSERT_EQ(1u, Errors().size());
    EXPECT_NE(std::string::npos, Errors()[0].find("'still'")) << Errors()[0];
    // The frames are separate objects, so editing the copy leaves the source alone, while both
    // refer to the same sheet.
    EXPECT_NE((*still->frameList)[0], (*copy->frameList)[0]) << "new frames";
    EXPECT_EQ(sheet, (*copy->frameList)[0]->frameCollection);
    EXPECT_FLOAT_EQ(12.0f, copy->framesPerSecond);
    EXPECT_EQ("Clip", Utf8(pnroAnimationClip::New()->clipName));

    pnroAnimationClip* blank = Clip("", 2, 1.0f, pnroClipWrap::Repeat);
    pnroAnimationClip* spriteless = Clip("spriteless", 2, 1.0f, pnroClipWrap::Repeat);
    (*spriteless->frameList)[0]->frameSpriteIndex = -1;
    pnroAnimationClip* walk = Clip("walk", 2, 1.0f, pnroClipWrap::Repeat);
    // Shares its name with the clip before it, which makes a lookup by name differ from one by
    // identity.
    pnroAnimationClip* twin = Clip("walk", 2, 1.0f, pnroClipWrap::Repeat);
    // Indices follow this order: blank is 0, spriteless 1, walk 2 and twin 3.
    pnroSpriteAnimation* library = Library(NewWrapped("library"), {blank, spriteless, walk, twin});
    EXPECT_EQ(walk, library->FindClip(Text("walk"))) << "the first of a name";
    EXPECT_EQ(2, library->IndexOfClipName(Text("walk")));
    // Found by identity; a search by name would have stopped at 2.
    EXPECT_EQ(3, library->IndexOfClip(twin));
    EXPECT_EQ(nullptr, library->ClipAt(0)) << "blank";
    EXPECT_EQ(nullptr, library->ClipAt(4));
    EXPECT_EQ(nullptr, library->ClipAt(-1));
    // Index 0 is blank and the first frame of index 1 has no sprite, so the search goes on to
    // index 2.
    EXPECT_EQ(walk, library->FirstPlayableClip());
    // Resetting empties the clip in place, so it keeps its position in the library but is passed
    // over.
    walk->ResetClip();
    EXPECT_TRUE(walk->IsBlank());
    EXPECT_EQ(twin, library->FirstPlayableClip());
}

TEST_F(pnroSpriteAnimatorTests, AFrameEventThatDestroysTheAnimatorStopsTheStep)
{
    pnroAnimationClip* clip = Clip("doomed", 4, 1.0f, pnroClipWrap::Repeat);
    RecordingAnimator* animator = NewAnimator("doomed", {clip});
    animator->Run(clip);
    // Drops the event of frame 0 raised by the run, leaving the log to the step under test.
    AnimatorLog().clear();
    DestroyOnAnimatorEvent(animator->GetGameObject());
    // Moves from frame 0 to frame 3, so events for 1, 2 and 3 are due. The listener destroys the
    // object at the first, and the loop must see this before it touches the animator again.
    animator->Advance(3.0f);
    EXPECT_FALSE(Alive(animator));
    EXPECT_EQ(Texts({"event doomed 1"}), Log()) << "frames 2 and 3 raise nothing";
}
} // namespace PennaroAnimatorTest
