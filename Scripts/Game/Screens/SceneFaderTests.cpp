// The scene fader on the scripted clock (frames of 1/30 s) without a build list: every load it
// asks for is refused by the scene manager ("Scene '<name>' couldn't be loaded ..."), which is
// how the tests see which scene was asked for, and when; from the load on, a scripted operation
// stands in for the engine's. The real load is shown through the player (Tools/CanvasScene's
// fader scenes).
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/AsyncOperation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Core/AsyncOperation.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "Scripts/Engine/UIModule/CanvasGroup.h"
#include "Scripts/Game/GameTestSupport.h"
#include "Scripts/Game/Screens/SceneFader.h"

#include <gtest/gtest.h>

namespace SceneFaderTest
{
using namespace GameTest;
using Game::SceneFader;

constexpr char kRefused[] = "error: Scene '";
const std::string kOverride = std::string("warning: ") + SceneFader::kOverrideWarning;
const std::string kNoScene = std::string("warning: ") + SceneFader::kNoSceneWarning;

struct Overlay
{
    bool canvas = true;
    bool group = true;
};

class SceneFaderTests : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        Tarnix::Collector::StoreReference(&SceneFader::Instance, static_cast<SceneFader*>(nullptr));
    }
    void TearDown() override
    {
        Tarnix::Collector::StoreReference(&SceneFader::Instance, static_cast<SceneFader*>(nullptr));
        GameFixture::TearDown();
    }

    // A root "Loader" whose child "Overlay" holds the canvas (and its group), the fader added
    // last, so its wake finds them. The fader's own fields are set before the frame that starts
    // it.
    SceneFader* Loader(Overlay overlay = {})
    {
        TE::GameObject* loader = NewObject("Loader");
        if (overlay.canvas)
        {
            ::GameObject& child = GameObjectUtility::CreateGameObjectWithComponents("Overlay", "RectTransform", "Canvas", nullptr);
            canvasObject = static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&child));
            canvasObject->GetTransform()->SetParent(loader->GetTransform(), false);
            if (overlay.group)
            {
                group = canvasObject->AddComponent<TE::CanvasGroup>();
                group->SetAlpha(0.6f);
            }
        }
        return loader->AddComponent<SceneFader>();
    }
    // The scenes asked for since the last call, each as the frame it was asked in.
    std::vector<std::pair<std::string, int>> TakeLoads()
    {
        std::vector<std::pair<std::string, int>> taken;
        taken.swap(loads);
        return taken;
    }
    // Frames, noting each refused load with its frame and keeping the other lines.
    void Run(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            Frame();
            ++frame;
            Note();
        }
    }
    // The refused loads and other lines logged since the last note.
    void Note()
    {
        for (const std::string& line : Logged())
            if (line.rfind(kRefused, 0) == 0)
                loads.emplace_back(line.substr(sizeof(kRefused) - 1, line.find('\'', sizeof(kRefused) - 1) - (sizeof(kRefused) - 1)), frame);
            else
                lines.push_back(line);
        ClearLog();
    }
    float Alpha() { return group->GetAlpha(); }

    TE::GameObject* canvasObject = nullptr;
    TE::CanvasGroup* group = nullptr;
    int frame = 0;
    std::vector<std::pair<std::string, int>> loads;
    std::vector<std::string> lines;
};

TEST_F(SceneFaderTests, WakeHidesTheOverlayAndPublishesTheLoader)
{
    struct Row
    {
        Overlay overlay;
        bool groupFound;
    };
    for (const Row& row : {Row{{true, true}, true}, Row{{true, false}, false}, Row{{false, false}, false}})
    {
        SCOPED_TRACE(testing::Message() << "canvas " << row.overlay.canvas << ", group " << row.overlay.group);
        canvasObject = nullptr;
        group = nullptr;
        SceneFader* fader = Loader(row.overlay);
        EXPECT_EQ(fader, SceneFader::get_Instance());
        EXPECT_EQ(row.overlay.canvas, Alive(fader->overlayCanvas));
        EXPECT_EQ(row.groupFound, Alive(fader->overlayGroup));
        if (canvasObject != nullptr)
            EXPECT_FALSE(canvasObject->GetActiveSelf()) << "the overlay waits hidden";
        if (row.groupFound)
            EXPECT_EQ(0.0f, Alpha());
        EXPECT_FALSE(fader->get_IsLoading());
        EXPECT_EQ(-1.0f, fader->get_LoadProgress());
    }
}

TEST_F(SceneFaderTests, DefaultsAndTheClampAtStart)
{
    SceneFader* fader = Loader();
    EXPECT_EQ(nullptr, fader->sceneName);
    for (float value : {fader->overlayHoldSeconds, fader->activationDelay, fader->fadeInTime, fader->fadeOutTime})
        EXPECT_EQ(0.25f, value);

    // The fade times are clamped to 0, the hold and the delay are not.
    fader->fadeInTime = -1.0f;
    fader->fadeOutTime = -0.5f;
    fader->overlayHoldSeconds = -1.0f;
    fader->activationDelay = -2.0f;
    Run(1);
    EXPECT_EQ(0.0f, fader->fadeInTime);
    EXPECT_EQ(0.0f, fader->fadeOutTime);
    EXPECT_EQ(-1.0f, fader->overlayHoldSeconds);
    EXPECT_EQ(-2.0f, fader->activationDelay);

    // Marked to survive the load: the scene change leaves it.
    ChangeScene();
    EXPECT_TRUE(Alive(fader));
    EXPECT_TRUE(lines.empty());
}

// With the fade and the hold at 0 the load is asked for within the request.
TEST_F(SceneFaderTests, TheRequestedNameTheConfiguredOneAndTheWarnings)
{
    struct Row
    {
        const char* configured;
        const char* requested;
        std::vector<std::string> warnings;
        const char* loaded; // null: nothing loaded
    };
    const Row kRows[] = {
        {"Menu", "", {}, "Menu"},
        {"Menu", nullptr, {}, "Menu"},
        {"Menu", "Board", {kOverride}, "Board"},
        {nullptr, "Board", {}, "Board"},
        {"", "Board", {}, "Board"},
        {nullptr, "", {kNoScene}, nullptr},
        {"", nullptr, {kNoScene}, nullptr},
    };
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(testing::Message() << "configured " << (row.configured ? row.configured : "null") << ", requested "
                                        << (row.requested ? row.requested : "null"));
        SceneFader* fader = Loader();
        fader->fadeInTime = 0.0f;
        fader->overlayHoldSeconds = 0.0f;
        Tarnix::Collector::StoreReference(&fader->sceneName, row.configured ? Text(row.configured) : nullptr);
        Run(1);
        fader->LoadScene(row.requested ? Text(row.requested) : nullptr);
        Note();
        EXPECT_EQ(row.warnings, lines);
        lines.clear();
        std::vector<std::pair<std::string, int>> expected;
        if (row.loaded != nullptr)
            expected.emplace_back(row.loaded, frame);
        EXPECT_EQ(expected, TakeLoads());
        EXPECT_EQ(row.loaded != nullptr, fader->get_IsLoading());
        if (row.loaded != nullptr)
            EXPECT_EQ(row.loaded, Utf8(fader->sceneName));
    }
}

// The defaults on frames of 1/30 s: 0.25 s of fade at 4 a second, then 0.25 s of hold.
TEST_F(SceneFaderTests, FadeInFramesThenTheHoldThenOneLoad)
{
    SceneFader* fader = Loader();
    Tarnix::Collector::StoreReference(&fader->sceneName, Text("Menu"));
    Run(1);
    const float requested = TE::Time::GetTime();
    fader->LoadScene(nullptr);
    EXPECT_TRUE(canvasObject->GetActiveSelf());
    std::vector<float> alphas = {Alpha()};
    for (int i = 0; i < 8; ++i)
    {
        Run(1);
        alphas.push_back(Alpha());
        if (i == 1)
            fader->LoadScene(Text("")); // during the fade-in: ignored, silently
    }
    // t = 0, 2/15, ..., 14/15 lerped, then past 1: exactly 1.
    const std::vector<float> expected = {0.0f, 2 / 15.0f, 4 / 15.0f, 6 / 15.0f, 8 / 15.0f, 10 / 15.0f, 12 / 15.0f, 14 / 15.0f, 1.0f};
    ASSERT_EQ(expected.size(), alphas.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], alphas[i], 1e-5f) << "frame " << i;
    EXPECT_EQ(-1.0f, fader->get_LoadProgress());
    // The hold adds a frame's time each frame until it reaches 0.25: eight frames.
    const int alphaOne = frame;
    Run(12);
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"Menu", alphaOne + 8}}), TakeLoads());
    EXPECT_TRUE(lines.empty()) << lines.front();
    EXPECT_EQ(requested, fader->loadStartTime);
}

TEST_F(SceneFaderTests, FadeInTimeZeroShowsTheOverlayAtOnce)
{
    SceneFader* fader = Loader();
    Tarnix::Collector::StoreReference(&fader->sceneName, Text("Menu"));
    fader->fadeInTime = 0.0f;
    fader->overlayHoldSeconds = 0.05f;
    Run(1);
    fader->LoadScene(nullptr);
    EXPECT_EQ(1.0f, Alpha());
    // The hold: 0 and 1/30 are below 0.05, 2/30 is not.
    Run(3);
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"Menu", 3}}), TakeLoads());
}

// The engine gives no operation: the overlay stays up, the loader stays, and every later request
// is ignored.
TEST_F(SceneFaderTests, ALoadTheEngineRefusesLeavesTheOverlayUp)
{
    SceneFader* fader = Loader();
    Tarnix::Collector::StoreReference(&fader->sceneName, Text("Nowhere"));
    fader->fadeInTime = 0.0f;
    fader->overlayHoldSeconds = 0.0f;
    Run(1);
    fader->LoadScene(nullptr);
    Note();
    EXPECT_EQ(1u, TakeLoads().size());
    Run(30);
    fader->LoadScene(nullptr);
    fader->LoadScene(Text("Elsewhere"));
    Note();
    EXPECT_TRUE(TakeLoads().empty());
    EXPECT_EQ(std::vector<std::string>{kOverride}, lines) << "the named request still warns, and is ignored";
    EXPECT_TRUE(Alive(fader));
    EXPECT_TRUE(fader->get_IsLoading());
    EXPECT_EQ(-1.0f, fader->get_LoadProgress());
    EXPECT_TRUE(canvasObject->GetActiveSelf());
    EXPECT_EQ(1.0f, Alpha());
}

TEST_F(SceneFaderTests, WithoutACanvasOrGroupTheLoadStartsAtOnce)
{
    for (Overlay overlay : {Overlay{false, false}, Overlay{true, false}})
    {
        SCOPED_TRACE(testing::Message() << "canvas " << overlay.canvas);
        canvasObject = nullptr;
        SceneFader* fader = Loader(overlay);
        Tarnix::Collector::StoreReference(&fader->sceneName, Text("Menu"));
        Run(1);
        fader->LoadScene(nullptr);
        Note();
        EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"Menu", frame}}), TakeLoads());
        if (canvasObject != nullptr)
            EXPECT_TRUE(canvasObject->GetActiveSelf()) << "the canvas is shown even without a group";
    }
}

// Another script destroys the group halfway through the fade: the fade ends there and the load
// follows the hold, without an exception.
TEST_F(SceneFaderTests, AGroupDestroyedDuringTheFadeEndsIt)
{
    SceneFader* fader = Loader();
    Tarnix::Collector::StoreReference(&fader->sceneName, Text("Menu"));
    fader->overlayHoldSeconds = 0.0f;
    Run(1);
    fader->LoadScene(nullptr);
    Run(2);
    TE::Object::DestroyImmediate(group);
    Run(2);
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"Menu", frame - 1}}), TakeLoads());
    EXPECT_TRUE(lines.empty()) << lines.front();
}

TEST_F(SceneFaderTests, CallsWithoutALoaderOrALoadRaise)
{
    EXPECT_EQ("System.NullReferenceException", Raised([] { SceneFader::Load(Text("Menu")); }).substr(0, 29));
    SceneFader* fader = Loader();
    EXPECT_EQ("System.NullReferenceException", Raised([fader] { fader->ActivateScene(); }).substr(0, 29));
    // Through the published loader.
    fader->fadeInTime = 0.0f;
    fader->overlayHoldSeconds = 0.0f;
    Run(1);
    SceneFader::Load(Text("Menu"));
    Note();
    EXPECT_EQ(1u, TakeLoads().size());
}

// A scene load moved by hand in place of the engine's: its progress is the test's.
class ScriptedLoad : public ::AsyncOperation
{
public:
    ScriptedLoad() : ::AsyncOperation(kMemSceneLoad) {}
    bool IsDone() const override { return false; }
    float GetProgress() const override { return progress; }
    bool GetAllowSceneActivation() const override { return allow; }
    void SetAllowSceneActivation(bool value) override { allow = value; }

    float progress = 0.0f;
    bool allow = false;
};

// The sequence from the load on, over a scripted load: the fader as its load left it (the overlay
// up, the operation held back), its load routine past the engine's call.
class SceneFaderLoadTests : public SceneFaderTests
{
protected:
    void SetUp() override
    {
        SceneFaderTests::SetUp();
        fader = Loader();
        Tarnix::Collector::StoreReference(&fader->sceneName, Text("Menu"));
        Run(1);
        load = TRELM_NEW(ScriptedLoad, kMemSceneLoad)();
        twin = static_cast<TE::AsyncOperation*>(TE::AsyncOperation::StaticClass()->NewObject());
        twin->m_Ptr = static_cast<::AsyncOperation*>(load);
        load->SetScriptingObject(twin);
        fader->isLoading = true;
        canvasObject->SetActive(true);
        group->SetAlpha(1.0f);
        Tarnix::Collector::StoreReference(&fader->loadOperation, twin);
        Game::SceneLoadRoutine* routine = Game::SceneLoadRoutine::New(fader);
        routine->state = 1;
        fader->StartCoroutine(routine->AsEnumerator());
    }
    void TearDown() override
    {
        load->ReleaseScriptingObject();
        twin->Finalize();
        SceneFaderTests::TearDown();
    }

    SceneFader* fader = nullptr;
    ScriptedLoad* load = nullptr;
    TE::AsyncOperation* twin = nullptr;
};

TEST_F(SceneFaderLoadTests, HeldBackUntilReadyThenTheDelayTheActivationAndTheFadeOut)
{
    load->progress = 0.5f;
    Run(3);
    EXPECT_FALSE(load->allow);
    EXPECT_EQ(0.5f, fader->get_LoadProgress());
    load->progress = 0.9f;
    Run(1);
    const int ready = frame;
    EXPECT_EQ(TE::Time::GetTime(), fader->loadReadyTime);
    EXPECT_FLOAT_EQ(fader->loadReadyTime - fader->loadStartTime, fader->get_LoadDuration());
    // 0.25 s of delay: 7 frames of 1/30 s fall short, the 8th reaches it.
    Run(7);
    EXPECT_FALSE(load->allow);
    EXPECT_EQ(1.0f, Alpha());
    Run(1);
    EXPECT_EQ(ready + 8, frame);
    EXPECT_TRUE(load->allow);
    EXPECT_EQ(-1.0f, fader->get_LoadProgress()) << "the operation is let go at the activation";
    EXPECT_TRUE(fader->get_IsLoading());
    std::vector<float> alphas = {Alpha()};
    for (int i = 0; i < 8; ++i)
    {
        Run(1);
        alphas.push_back(Alpha());
    }
    // t = 0, 2/15, ..., 14/15 lerped from 1, then at 1: exactly 0.
    const std::vector<float> expected = {1.0f, 13 / 15.0f, 11 / 15.0f, 9 / 15.0f, 7 / 15.0f, 5 / 15.0f, 3 / 15.0f, 1 / 15.0f, 0.0f};
    ASSERT_EQ(expected.size(), alphas.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], alphas[i], 1e-5f) << "fade-out frame " << i;
    EXPECT_TRUE(Alive(fader));
    Run(1);
    EXPECT_FALSE(Alive(fader)) << "destroyed 0.01 s after the alpha reached 0";
    EXPECT_FALSE(Alive(SceneFader::get_Instance()));
    EXPECT_TRUE(lines.empty()) << lines.front();
}

// ActivateScene called while the load runs: the load routine has nothing left to wait for and
// ends without raising; the fade-out and the end follow.
TEST_F(SceneFaderLoadTests, AnEarlyActivationEndsTheWait)
{
    load->progress = 0.3f;
    Run(2);
    fader->ActivateScene();
    EXPECT_TRUE(load->allow);
    Run(10);
    EXPECT_FALSE(Alive(fader));
    EXPECT_TRUE(lines.empty()) << lines.front();
}
} // namespace SceneFaderTest
