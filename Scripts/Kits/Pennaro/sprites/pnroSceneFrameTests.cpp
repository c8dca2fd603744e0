// The kit's sprites in a scene written by the data builder and loaded through the scene manager,
// run frame by frame through the engine's phases as the player runs them (the time manager, the
// delayed start calls, the behaviours' Update and LateUpdate): a library of two clips played on
// start and by name from a behaviour shows its clips' frames in their tables' order, and a sliced
// panel whose area a behaviour writes every frame rewrites its vertices only.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/core/StoredSceneTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/AnimatorTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/ShapedSpriteTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace PennaroSceneFrameTest
{
using namespace Pennaro;
using namespace PennaroTest;
using Tarnix::Collector;

// A frame of 1/32 s: an 8 fps clip moves a quarter frame a frame, with no rounding.
constexpr double kFrameSeconds = 1.0 / 32.0;
constexpr float kClipFps = 8.0f;

class pnroSceneFrameTests : public ShapedSpriteFixture
{
protected:
    void SetUp() override
    {
        ShapedSpriteFixture::SetUp();
        scene.Open();
        platform.clock = 100.0;
        time = CreateObjectFromCode<TimeManager>();
        SetManagerBySlot(ManagerContext::kTimeManager, time);
        // The first frames are nominal ones; from the third on, deltas are what the clock says.
        for (int32_t i = 0; i < 3; ++i)
            Tick();
        ShownSprites().clear();
    }
    void TearDown() override
    {
        scene.Close();
        SetManagerBySlot(ManagerContext::kTimeManager, nullptr);
        ::Object::DestroyObject(time);
        ShownSprites().clear();
        ShapedSpriteFixture::TearDown();
    }

    void Tick()
    {
        *platform.clock += kFrameSeconds;
        time->Update();
    }
    // One frame of the player loop's script phases.
    void Frame()
    {
        Tick();
        delayedCalls->Update(kRunStartupFrame);
        GetBehaviourManager().Update();
        delayedCalls->Update(kRunDynamicFrameRate);
        GetLateBehaviourManager().Update();
    }

    // An animated sprite of the sheet with its clip player, and the animator's settings.
    TE::GameObject* Animated(const char* name, pnroSpriteAnimation* library, bool playOnStart, const char* clipName)
    {
        pnroSprite* sprite = NewSprite(name, sheet, 0, [&](pnroSprite* made) {
            auto* animator = made->GetGameObject()->AddComponent<pnroSpriteAnimator>();
            animator->set_animationLibrary(library);
            animator->playOnStart = playOnStart;
            auto* player = made->GetGameObject()->AddComponent<ClipPlayer>();
            Collector::StoreReference(&player->animator, animator);
            Collector::StoreReference(&player->clipName, clipName != nullptr ? Text(clipName) : nullptr);
        });
        return sprite->GetGameObject();
    }

    // "Frames": the sheet of 8 quads; "Library" with "walk" (sprites 0-3, repeating) and "jump"
    // (sprites 4-7, bouncing), both at 8 fps; "Walker" playing its start clip on start, "Jumper"
    // whose clip player runs "jump" by name; "Panel", a sliced sprite of the sheet's first quad
    // (texel 1) widened by its tweener. Written, the originals destroyed, and loaded.
    void StoreAndLoad()
    {
        sheet = Quads("Frames", 8);
        pnroAnimationClip* walk = NewAnimationClip("walk", sheet, 4, kClipFps, pnroClipWrap::Repeat);
        pnroAnimationClip* jump = NewAnimationClip("jump", sheet, 4, kClipFps, pnroClipWrap::Bounce);
        for (int32_t i = 0; i < 4; ++i)
            (*jump->frameList)[i]->frameSpriteIndex = 4 + i;
        TE::GameObject* libraryObject = NewWrapped("Library");
        pnroSpriteAnimation* library = NewAnimationLibrary(libraryObject, {walk, jump});
        TE::GameObject* walker = Animated("Walker", library, true, nullptr);
        TE::GameObject* jumper = Animated("Jumper", library, false, "jump");
        CountingSlicedSprite* panel = NewSprite<CountingSlicedSprite>("Panel", sheet, 0, [](CountingSlicedSprite* made) {
            Collector::StoreReference(&made->GetGameObject()->AddComponent<AreaTweener>()->panel, made);
        });

        DataFolderWriter& writer = scene.Writer({pnroSpriteCollectionData::StaticClass(), pnroSpriteAnimation::StaticClass(),
                                                 pnroSprite::StaticClass(), pnroSpriteAnimator::StaticClass(), ClipPlayer::StaticClass(),
                                                 CountingSlicedSprite::StaticClass(), AreaTweener::StaticClass()});
        writer.Add(*StoredScene::NativeOf((*sheet->atlasMaterials)[0]), "level0");
        const std::vector<TE::GameObject*> objects = {sheet->GetGameObject(), libraryObject, walker, jumper, panel->GetGameObject()};
        for (TE::GameObject* object : objects)
            StoredScene::AddWithComponents(writer, *static_cast<GameObject*>(StoredScene::NativeOf(object)));
        ASSERT_TRUE(scene.Finish("Frames"));
        for (TE::GameObject* object : objects)
            GameObjectUtility::DestroyObjectFully(StoredScene::NativeOf(object));
        ASSERT_TRUE(scene.Load("Frames"));
        ASSERT_TRUE(Alive(TE::GameObject::Find(Text("Panel"))));
        ASSERT_EQ(kFrameSeconds, TE::Time::GetDeltaTime());
    }

    template<class T>
    static T* Loaded(const char* name)
    {
        TE::GameObject* object = TE::GameObject::Find(Text(name));
        return Alive(object) ? object->GetComponent<T>() : nullptr;
    }

    StoredScene scene;
    TimeManager* time = nullptr;
    pnroSpriteCollectionData* sheet = nullptr;
};

TEST_F(pnroSceneFrameTests, ALoadedLibraryPlaysOnStartAndByNameInItsClipsOrder)
{
    StoreAndLoad();
    ASSERT_FALSE(HasFatalFailure());
    pnroSpriteAnimator* jumper = Loaded<pnroSpriteAnimator>("Jumper");
    ASSERT_TRUE(Alive(jumper));
    ASSERT_NE(nullptr, jumper->get_animationLibrary());
    EXPECT_EQ(2, LengthOf(jumper->get_animationLibrary()->clipList));
    EXPECT_FALSE(jumper->get_IsRunning()) << "nothing runs before Start";

    constexpr int32_t kFrames = 30;
    for (int32_t frame = 0; frame < kFrames; ++frame)
        Frame();

    // Each clip frame holds 4 frames; after frame k the clock reads k / 4 clip frames.
    const int32_t repeat[] = {0, 1, 2, 3};
    const int32_t bounce[] = {0, 1, 2, 3, 2, 1};
    std::vector<int32_t> walked, jumped;
    for (int32_t k = 1; k <= kFrames; ++k)
    {
        walked.push_back(repeat[(k / 4) % 4]);
        jumped.push_back(4 + bounce[(k / 4) % 6]);
    }
    EXPECT_EQ(walked, ShownSprites()["Walker"]) << "the start clip, played on start";
    EXPECT_EQ(jumped, ShownSprites()["Jumper"]) << "\"jump\", played by name";
    EXPECT_TRUE(jumper->IsRunning(Text("jump")));
    EXPECT_FLOAT_EQ(kFrames / 4.0f, jumper->clipClock);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(pnroSceneFrameTests, ATweenWritingTheAreaEveryFrameRewritesVerticesOnly)
{
    StoreAndLoad();
    ASSERT_FALSE(HasFatalFailure());
    CountingSlicedSprite* panel = Loaded<CountingSlicedSprite>("Panel");
    ASSERT_TRUE(Alive(panel));
    // The scene's first frame: its starts, and the originals' meshes going at the frame's end.
    Frame();
    TE::Mesh* mesh = FilterMesh(panel);
    ASSERT_TRUE(Alive(mesh)) << "built when it woke";
    Tarnix::ArrayOf<TE::Vector3>* positions = panel->meshPositions;
    Tarnix::ArrayOf<int32_t>* indices = panel->meshIndices;
    const int32_t vertexRefreshes = panel->vertexRefreshes;
    const int32_t builds = panel->builds;
    const size_t objects = ObjectCount();

    constexpr int32_t kFrames = 60;
    for (int32_t frame = 0; frame < kFrames; ++frame)
        Frame();

    EXPECT_EQ(vertexRefreshes + kFrames, panel->vertexRefreshes);
    EXPECT_EQ(0, panel->geometryRefreshes);
    EXPECT_EQ(builds, panel->builds);
    EXPECT_EQ(mesh, FilterMesh(panel)) << "no new mesh";
    EXPECT_EQ(positions, panel->meshPositions) << "nor new arrays";
    EXPECT_EQ(indices, panel->meshIndices);
    EXPECT_EQ(objects, ObjectCount()) << "the object registry holds as many objects";
    EXPECT_FLOAT_EQ(51.0f + kFrames, panel->get_areaSize().x);
    EXPECT_FLOAT_EQ(51.0f + kFrames, Vertices(panel)[15].x) << "texels of 1";
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}
} // namespace PennaroSceneFrameTest
