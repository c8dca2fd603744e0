// The older animated sprite: the animator it finds or adds (configured from the older fields only
// when added), runs of the start clip, forwarding, the older callbacks with the clip's index in the
// reporting animator's library (-1 outside it) and the frame record, hooks replacing listeners,
// and AddTo.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/sprites/AnimatorTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/pnroAnimatedSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimation.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimator.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PennaroAnimatedSpriteTest
{
using namespace Pennaro;
using namespace PennaroTest;
using Tarnix::Collector;
using Texts = std::vector<std::string>;

// Keeps two things from leaking between tests: the shared animator log, emptied before each one,
// and the animators' static pause flag, reset after each one.
class pnroAnimatedSpriteTests : public SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        AnimatorLog().clear();
        // Six sprites, so that a frame can point at sprite 4, beyond the clips' usual first
        // frames.
        sheet = Quads("sheet", 6);
    }
    void TearDown() override
    {
        // The flag is static, so a test that left it set would freeze the animators of the tests
        // after it.
        pnroSpriteAnimator::set_AllPaused(false);
        SpriteFixture::TearDown();
    }
    // Clips run at 10 frames a second and frame n shows sprite n of the sheet, so times and sprite
    // indices convert directly: 0.1 s is sprite 1.
    pnroAnimationClip* Clip(const char* name, int32_t frames, pnroClipWrap wrap = pnroClipWrap::PlayOnce)
    {
        return NewAnimationClip(name, sheet, frames, 10.0f, wrap);
    }
    // A wrapper on an object that also holds a library of the clips, configured before it wakes.
    pnroAnimatedSprite* NewWrapper(const char* name, std::initializer_list<pnroAnimationClip*> clips,
                                   const std::function<void(pnroAnimatedSprite*)>& configure = {})
    {
        // Capturing by reference is fine here because NewSprite calls the lambda before it
        // returns. The library is stored first, so configure can still replace it.
        return NewSprite<pnroAnimatedSprite>(name, sheet, 0, [&](pnroAnimatedSprite* sprite) {
            Collector::StoreReference(&sprite->legacyLibrary, NewAnimationLibrary(sprite->GetGameObject(), clips));
            if (configure)
                configure(sprite);
        });
    }
    // Counts the components on the object instead of looking at animatorRef, so a second animator
    // added by mistake would show.
    static int32_t Animators(pnroAnimatedSprite* sprite)
    {
        return int32_t(sprite->GetComponents<pnroSpriteAnimator>()->GetLength());
    }

    pnroSpriteCollectionData* sheet = nullptr;
};

TEST_F(pnroAnimatedSpriteTests, AnAddedAnimatorTakesTheOlderFieldsAnExistingOneKeepsItsOwn)
{
    pnroAnimationClip* first = Clip("first", 2);
    pnroAnimationClip* second = Clip("second", 2);
    pnroAnimatedSprite* added = NewWrapper("added", {first, second}, [](pnroAnimatedSprite* sprite) {
        sprite->legacyClipIndex = 1;
        sprite->legacyPlayOnStart = true;
    });
    EXPECT_EQ(0, Animators(added)) << "no animator before the first forwarded call";
    pnroSpriteAnimator* animator = added->get_animator();
    ASSERT_TRUE(Alive(animator));
    EXPECT_EQ(added->legacyLibrary, animator->get_animationLibrary());
    EXPECT_EQ(1, animator->get_startClipIndex());
    EXPECT_TRUE(animator->playOnStart);
    // Asking again has to give the same animator; the count below shows that no second one was
    // added.
    EXPECT_EQ(animator, added->get_animator());
    EXPECT_EQ(1, Animators(added));

    pnroAnimatedSprite* adopting = NewWrapper("adopting", {first}, [](pnroAnimatedSprite* sprite) {
        sprite->legacyClipIndex = 1;
        sprite->legacyPlayOnStart = true;
        // The animator is there before the wrapper first looks for one, and its index 3 differs
        // from the older field's 1, so a copied field would be noticed.
        sprite->GetGameObject()->AddComponent<pnroSpriteAnimator>()->set_startClipIndex(3);
    });
    adopting->PrepareAnimator();
    pnroSpriteAnimator* existing = adopting->animatorRef;
    ASSERT_TRUE(Alive(existing));
    EXPECT_EQ(1, Animators(adopting));
    EXPECT_EQ(nullptr, existing->get_animationLibrary()) << "no legacy field is copied into it";
    EXPECT_EQ(3, existing->get_startClipIndex());
    EXPECT_FALSE(existing->playOnStart);

    // animatorRef now refers to a destroyed object, so the next call goes through the search and
    // the add. The new animator is an added one and this time does receive legacyLibrary.
    TE::Object::DestroyImmediate(existing);
    EXPECT_TRUE(Alive(adopting->get_animator())) << "a destroyed animator counts as none";
    EXPECT_EQ(adopting->legacyLibrary, adopting->animatorRef->get_animationLibrary());
}

TEST_F(pnroAnimatedSpriteTests, RunsOfTheStartClipNeedOne)
{
    pnroAnimationClip* walk = Clip("walk", 4, pnroClipWrap::Repeat);
    // The library holds one clip, so index 5 names none.
    pnroAnimatedSprite* sprite = NewWrapper("walker", {walk}, [](pnroAnimatedSprite* wrapper) { wrapper->legacyClipIndex = 5; });
    sprite->Run();
    sprite->RunAt(0.25f);
    sprite->RunFromFrame(2);
    EXPECT_FALSE(sprite->get_IsRunning()) << "a start clip outside the library: nothing runs";
    EXPECT_EQ(nullptr, sprite->get_activeClip());
    EXPECT_EQ(Texts(), Errors()) << "and nothing is reported";

    // Goes to the animator that the runs above already added; legacyClipIndex stays 5.
    sprite->set_startClipIndex(0);
    sprite->RunFromFrame(2);
    EXPECT_TRUE(sprite->IsRunning(walk));
    EXPECT_EQ(2, sprite->get_spriteIndex());
    // Run on the clip that is already running leaves it on frame 2, while RunAt below does move
    // it: 0.1 s at 10 frames a second is frame 1.
    sprite->Run(Text("walk"));
    EXPECT_EQ(2, sprite->get_spriteIndex()) << "the running clip is not restarted";
    sprite->RunAt(Text("walk"), 0.1f);
    EXPECT_EQ(1, sprite->get_spriteIndex());
}

TEST_F(pnroAnimatedSpriteTests, ForwardedCallsReachTheAnimator)
{
    pnroAnimationClip* walk = Clip("walk", 4, pnroClipWrap::Repeat);
    pnroAnimatedSprite* sprite = NewWrapper("forward", {walk});
    pnroSpriteAnimator* animator = sprite->get_animator();
    EXPECT_EQ(0, sprite->IndexOfClipName(Text("walk")));
    EXPECT_EQ(walk, sprite->ClipByName(Text("walk")));
    // The rate of 20 overrides the clip's own 10.
    sprite->StartClip(walk, 0.0f, 20.0f);
    EXPECT_EQ(20.0f, sprite->get_activeFps());
    sprite->set_activeFps(10.0f);
    EXPECT_EQ(10.0f, animator->get_activeFps());
    // 0.15 s at 10 frames a second is 1.5 frames, so frame 1 shows. At the earlier rate of 20 it
    // would be frame 3, so this also proves that the new rate is used.
    sprite->Advance(0.15f);
    EXPECT_EQ(1, sprite->get_spriteIndex());
    EXPECT_FLOAT_EQ(0.15f, sprite->get_ClockSeconds());
    sprite->Suspend();
    EXPECT_TRUE(animator->get_IsPaused());
    // A whole second would be ten frames, so an unchanged sprite means the pause held.
    sprite->Advance(1.0f);
    EXPECT_EQ(1, sprite->get_spriteIndex()) << "paused";
    sprite->Continue();
    // Set through the wrapper and read from the animator class, which shows that both use one
    // flag.
    pnroAnimatedSprite::set_AllPaused(true);
    EXPECT_TRUE(pnroSpriteAnimator::get_AllPaused());
    pnroAnimatedSprite::set_AllPaused(false);
    sprite->ShowFrame(3, false);
    EXPECT_EQ(3, sprite->get_spriteIndex());
    sprite->HaltAndRewind();
    EXPECT_FALSE(sprite->IsRunning());
    EXPECT_EQ(0, sprite->get_spriteIndex());
    EXPECT_EQ(0.0f, pnroAnimatedSprite::get_ZeroValue());
}

TEST_F(pnroAnimatedSpriteTests, TheOlderCallbacksCarryLibraryIndicesAndFrames)
{
    pnroAnimationClip* idle = Clip("idle", 2);
    pnroAnimationClip* jump = Clip("jump", 3);
    pnroAnimationClip* stray = Clip("stray", 2);
    pnroAnimatedSprite* sprite = NewWrapper("callbacks", {idle, jump});
    // Fills the wrapper's own handlers; they hear nothing until HookAnimator connects the animator
    // to them.
    ListenToAnimatedSprite(sprite);
    sprite->HookAnimator();

    sprite->RunAt(jump, 0.0f);
    // Jump lasts 0.3 s, so one step of 0.5 s passes all three frames and the end, and each frame
    // is still reported in order before the completion.
    sprite->Advance(0.5f);
    // A clip outside the library can be run by reference; only its reported index shows the
    // difference.
    sprite->RunAt(stray, 0.0f);
    sprite->Advance(0.5f);
    // Idle was at index 0 a moment ago. Without a library the same clip completes with -1.
    sprite->set_library(nullptr);
    sprite->RunAt(idle, 0.0f);
    sprite->Advance(0.5f);
    EXPECT_EQ(Texts({"frame jump 0 sprite 0", "frame jump 1 sprite 1", "frame jump 2 sprite 2", "completed 1",
                     "frame stray 0 sprite 0", "frame stray 1 sprite 1", "completed -1",
                     "frame idle 0 sprite 0", "frame idle 1 sprite 1", "completed -1"}),
              AnimatorLog());
    // Called directly because a running clip wouldn't report such a frame: idle has frames 0 and
    // 1, so 2 is the first index outside. It needs the handler set above, since without one the
    // method returns before the lookup.
    EXPECT_NE(std::string::npos, Raised([&] { sprite->OnAnimatorFrameEvent(sprite->animatorRef, idle, 2); }).find("IndexOutOfRangeException"));
}

TEST_F(pnroAnimatedSpriteTests, HookingReplacesOtherListenersAndUnhookingClearsBoth)
{
    pnroAnimationClip* blink = Clip("blink", 2);
    pnroAnimatedSprite* sprite = NewWrapper("hooked", {blink});
    // Listens on the animator first, so that HookAnimator has something to replace; a surviving
    // listener would add lines to the log.
    ListenToAnimator(sprite->get_animator());
    ListenToAnimatedSprite(sprite);
    sprite->HookAnimator();
    sprite->RunAt(blink, 0.0f);
    sprite->Advance(0.5f);
    EXPECT_EQ(Texts({"frame blink 0 sprite 0", "frame blink 1 sprite 1", "completed 0"}), AnimatorLog()) << "only the wrapper's handlers";

    // Emptied so that the last comparison covers only what happens after unhooking.
    AnimatorLog().clear();
    sprite->UnhookAnimator();
    EXPECT_EQ(nullptr, sprite->animatorRef->onClipFinished);
    EXPECT_EQ(nullptr, sprite->animatorRef->onFrameEvent);
    // The wrapper's older handlers are still set, so the silence comes from the animator's empty
    // slots.
    sprite->RunAt(blink, 0.0f);
    sprite->Advance(0.5f);
    EXPECT_EQ(Texts(), AnimatorLog());
}

TEST_F(pnroAnimatedSpriteTests, AddToShowsTheClipsFirstFrameAndKeepsTheLibrary)
{
    TE::GameObject* holder = NewSleepingObject("library holder");
    // The clip without frames sits at index 0 and run at index 1, so one library serves both the
    // successful call and the refused one.
    pnroAnimationClip* empty = Clip("empty", 0);
    pnroAnimationClip* run = Clip("run", 3);
    // The run clip starts on sprite 4.
    (*run->frameList)[0]->frameSpriteIndex = 4;
    pnroSpriteAnimation* library = NewAnimationLibrary(holder, {empty, run});

    TE::GameObject* object = NewWrapped("added to");
    pnroAnimatedSprite* sprite = pnroAnimatedSprite::AddTo(object, library, 1);
    ASSERT_TRUE(Alive(sprite));
    EXPECT_EQ(sheet, sprite->get_spriteCollection());
    // Sprite 4 can come only from the frame record: it is neither the clip index 1 nor the default
    // 0.
    EXPECT_EQ(4, sprite->get_spriteIndex());
    EXPECT_EQ(library, sprite->legacyLibrary);
    EXPECT_EQ(0, sprite->legacyClipIndex);
    // Has to come before get_library, which adds the animator.
    EXPECT_EQ(0, Animators(sprite));
    EXPECT_EQ(library, sprite->get_library()) << "the animator it adds later gets the library";

    // All three refused calls use this one object, so the single check at the end covers each of
    // them.
    TE::GameObject* refused = NewWrapped("refused");
    // With two clips, 2 is the first index outside the library.
    EXPECT_NE(std::string::npos, Raised([&] { pnroAnimatedSprite::AddTo(refused, library, 2); }).find("IndexOutOfRangeException"));
    EXPECT_NE(std::string::npos, Raised([&] { pnroAnimatedSprite::AddTo(refused, library, 0); }).find("IndexOutOfRangeException"))
        << "a clip without frames";
    EXPECT_NE(std::string::npos, Raised([&] { pnroAnimatedSprite::AddTo(refused, nullptr, 0); }).find("NullReferenceException"));
    EXPECT_FALSE(Alive(refused->GetComponent<pnroAnimatedSprite>())) << "nothing is added before the checks";
}

TEST_F(pnroAnimatedSpriteTests, TheBoxColliderWishIsTheStoredFlag)
{
    // The flag is set before the wrapper wakes and changed afterwards, so the second check shows
    // that it is read afresh on each call.
    pnroAnimatedSprite* sprite = NewWrapper("boxed", {}, [](pnroAnimatedSprite* wrapper) { wrapper->wantsBoxCollider = true; });
    EXPECT_TRUE(sprite->RequiresBoxCollider());
    sprite->wantsBoxCollider = false;
    EXPECT_FALSE(sprite->RequiresBoxCollider());
}
} // namespace PennaroAnimatedSpriteTest
