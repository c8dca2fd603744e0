// The screen manager's shared behaviour over a recording subclass: resolution requests applied
// with the current values where none was asked for (the immediate call's answer returned, the
// requests cleared), the cursor lock through its suppression bits and batch mode, the pointer's
// inside test, the default orientation's mapping and the display rectangle.
#include "Runtime/Rendering/Cameras/ScreenManager.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxResourceID.h"
#include "Runtime/Graphics/Texture/LowerResBlitTexture.h"
#include "Runtime/Utilities/Argv.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "TestSupport/Input/TestPlatformCalls.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Records what the shared code asks of the platform and leaves the logic under test in the
    // base class.
    class RecordingScreenManager : public ScreenManager
    {
    public:
        bool SetResolutionImmediate(int32_t width, int32_t height, int32_t mode, int32_t refresh) override
        {
            immediate.push_back({width, height, mode, refresh});
            return answer;
        }
        // The rate of 60 differs from the base class's 0, so a filled-in refresh rate can be
        // recognised in the recorded call.
        Resolution GetCurrentResolution() override { return Resolution{GetWidth(), GetHeight(), 60}; }
        void ApplyCursorLock(CursorLockMode mode) override { applied.push_back(mode); }
        // Overwrites the requested visibility on purpose: the base must then restore it in
        // SetCursorInsideWindow, which the pointer test checks.
        void SetCursorVisible(bool visible) override { shown.push_back(visible); m_CursorVisibleAsRequested = visible; }
        void RequestOrientation(int32_t orientation) override { orientations.push_back(orientation); }
        bool CursorVisibleAsRequested() const { return m_CursorVisibleAsRequested; }

        // Arguments of one immediate resolution change; the tables below also use it for the
        // request, where -1 means not requested.
        struct Call
        {
            int32_t width, height, mode, refresh;
            bool operator==(const Call& other) const { return width == other.width && height == other.height && mode == other.mode && refresh == other.refresh; }
        };
        std::vector<Call> immediate;
        std::vector<CursorLockMode> applied;
        std::vector<bool> shown;
        std::vector<int32_t> orientations;
        // What SetResolutionImmediate returns; false plays a platform that refuses the change.
        bool answer = true;
    };

    // Gives each test a 640 x 480 screen, which the base GetWidth and GetHeight read through the
    // platform calls.
    class ScreenManagerTests : public ::testing::Test
    {
    protected:
        ScreenManagerTests()
        {
            m_Platform.screenWidth = 640;
            m_Platform.screenHeight = 480;
        }
        // Batch mode outlives the fixture, so it is switched off here even when a test stops
        // early.
        ~ScreenManagerTests() override { SetBatchMode(false); }

        TestPlatformCalls m_Platform;
        RecordingScreenManager m_Screen;
    };
}

TEST_F(ScreenManagerTests, APendingRequestAppliesWithTheCurrentValuesForTheRestAndIsCleared)
{
    EXPECT_FALSE(m_Screen.ApplyPendingResolution()) << "no request";
    EXPECT_TRUE(m_Screen.immediate.empty());

    // A request, the platform's answer to it, and the values that must reach the platform.
    struct Case
    {
        const char* name;
        RecordingScreenManager::Call request;
        bool answer;
        RecordingScreenManager::Call applied;
    };
    // In "width only" the height 480 comes from the screen, the mode stays -1 because that is the
    // base class's current mode, and the rate 60 comes from GetCurrentResolution.
    const Case cases[] = {
        {"width only", {800, -1, -1, -1}, true, {800, 480, -1, 60}},
        {"all four", {320, 200, 1, 30}, true, {320, 200, 1, 30}},
        // A refused change is not reported as made, and the request still goes.
        {"refused", {1024, 768, -1, -1}, false, {1024, 768, -1, 60}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Screen.immediate.clear();
        m_Screen.answer = c.answer;
        m_Screen.RequestResolution(c.request.width, c.request.height, c.request.mode, c.request.refresh);
        // The platform's answer must come back unchanged, refusals included.
        EXPECT_EQ(c.answer, m_Screen.ApplyPendingResolution());
        ASSERT_EQ(1u, m_Screen.immediate.size());
        EXPECT_TRUE(c.applied == m_Screen.immediate[0]);
        EXPECT_EQ(-1, m_Screen.GetRequestedWidth());
        EXPECT_EQ(-1, m_Screen.GetRequestedHeight());
        // The second apply finds four times -1 and returns before the platform is reached, so the
        // recorded count below stays at 1.
        EXPECT_FALSE(m_Screen.ApplyPendingResolution()) << "cleared";
        EXPECT_EQ(1u, m_Screen.immediate.size());
    }
}

// Suppression runs through 1 (paused), 5 (also without focus), 4 (resumed), 0 (focus back) and 1
// again; the platform hears of a lock only at the last two steps.
TEST_F(ScreenManagerTests, TheCursorLockWaitsWhileSuppressedAndIsNeverKeptInBatchMode)
{
    using Mode = ScreenManager::CursorLockMode;
    m_Screen.SetCursorLockSuppressed(false, ScreenManager::kSuppressWhilePaused);
    m_Screen.SetCursorLockState(Mode::kLocked);
    EXPECT_EQ(Mode::kLocked, m_Screen.GetCursorLockState());
    EXPECT_EQ(Mode::kNone, m_Screen.GetAppliedCursorLockState()) << "paused";
    // The effective lock is still kNone, equal to the applied one, so no call is made.
    EXPECT_TRUE(m_Screen.applied.empty());
    m_Screen.SetCursorLockSuppressed(false, ScreenManager::kSuppressWithoutFocus);
    m_Screen.SetCursorLockSuppressed(true, ScreenManager::kSuppressWhilePaused);
    EXPECT_TRUE(m_Screen.applied.empty()) << "resumed without focus";
    m_Screen.SetCursorLockSuppressed(true, ScreenManager::kSuppressWithoutFocus);
    EXPECT_EQ((std::vector<Mode>{Mode::kLocked}), m_Screen.applied);
    m_Screen.SetCursorLockSuppressed(false, ScreenManager::kSuppressWhilePaused);
    // Suppressing an applied lock frees the cursor with a kNone call, while the request stays
    // kLocked for the next resume.
    EXPECT_EQ((std::vector<Mode>{Mode::kLocked, Mode::kNone}), m_Screen.applied) << "paused again";

    SetBatchMode(true);
    // Batch mode replaces the request itself, so the mode is not remembered for later.
    m_Screen.SetCursorLockState(Mode::kConfined);
    EXPECT_EQ(Mode::kNone, m_Screen.GetCursorLockState());
}

TEST_F(ScreenManagerTests, ThePointerIsInsideFromZeroUpToButNotIncludingTheSize)
{
    // A pointer position in pixels and whether it counts as inside.
    struct Case
    {
        float x, y;
        bool inside;
    };
    // The last pixel (639, 479) is inside, and 640 or 480 is already outside. The -0.5 case shows
    // that the fraction is compared as it is; cutting it to 0 would let it in.
    const Case cases[] = {{0, 0, true}, {639, 479, true}, {640, 10, false}, {10, 480, false}, {-1, 10, false}, {10, -0.5f, false}};
    for (const Case& c : cases)
    {
        m_Screen.UpdateCursorInsideWindow(c.x, c.y);
        EXPECT_EQ(c.inside, m_Screen.GetCursorInsideWindow()) << c.x << ", " << c.y;
    }
    // A locked cursor is hidden by the refresh, and the visibility the script asked for stays.
    m_Screen.shown.clear();
    // Locking does not touch the visibility, so the single false recorded below comes from the
    // inside-window refresh.
    m_Screen.SetCursorLockState(ScreenManager::CursorLockMode::kLocked);
    m_Screen.SetCursorInsideWindow(true);
    EXPECT_EQ((std::vector<bool>{false}), m_Screen.shown);
    // The recorder set the flag to false when it was told to hide the cursor; true here means the
    // base put it back.
    EXPECT_TRUE(m_Screen.CursorVisibleAsRequested());
}

TEST_F(ScreenManagerTests, DefaultOrientationsMapToTheirCodesAndTheMainDisplayIsTheScreen)
{
    // Runs one step past both ends of the accepted range 0 to 3, and on to 5, so the refused
    // indexes are tried along with the valid ones.
    for (int32_t index = -1; index <= 5; ++index)
        m_Screen.RequestDefaultOrientation(index);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 4, 3}), m_Screen.orientations) << "4 (automatic rotation) and unknown indexes request nothing";
    const Rectf main = m_Screen.GetDisplayRect(0);
    EXPECT_EQ(640.0f, main.width);
    EXPECT_EQ(480.0f, main.height);
    // The mask goes 8, 9, 1: clearing bit 8 must leave bit 1 alone.
    m_Screen.SetAllowedOrientation(8, true);
    m_Screen.SetAllowedOrientation(1, true);
    m_Screen.SetAllowedOrientation(8, false);
    EXPECT_EQ(1, m_Screen.GetAllowedOrientations());
    dynamic_array<Resolution> resolutions(kMemTempAlloc);
    // Starts with an entry so that an empty result shows the list was cleared, not merely left
    // untouched.
    resolutions.push_back(Resolution{1, 1, 1});
    m_Screen.GetResolutions(resolutions);
    EXPECT_TRUE(resolutions.empty());
}

// The platform's manager is there only while installed; its lower-resolution blit texture is
// made once (hidden, 2-D, without pixels), made again when destroyed from outside, and empties
// its texture ID's device entry when it goes.
TEST_F(ScreenManagerTests, TheLowerResolutionBlitTextureIsTheManagersAndClearsItsDeviceEntry)
{
    EXPECT_EQ(nullptr, GetScreenManagerPtr());
    SetScreenManager(&m_Screen);
    EXPECT_EQ(&m_Screen, GetScreenManagerPtr());
    // Uninstalled at once because the pointer is not owned and m_Screen ends with the test. The
    // calls below take the manager as an argument and need no installed one.
    SetScreenManager(nullptr);

    RecordingGfxDevice device;
    // Set before the texture is made, so that its device work goes to the recorder.
    SetGfxDevice(&device);
    LowerResBlitTexture* texture = GetLowerResBlitTexture(m_Screen);
    ASSERT_NE(nullptr, texture);
    // The second call finds the object through the stored ID and must not make another.
    EXPECT_EQ(texture, GetLowerResBlitTexture(m_Screen));
    EXPECT_EQ(61u, texture->GetHideFlags());
    EXPECT_EQ(2, texture->GetDimension());
    texture->SetSize(320, 240);
    EXPECT_EQ(320, texture->GetDataWidth());
    const TextureID id = texture->GetTextureID();
    ASSERT_NE(0u, id);
    // Only its address is used, as a pointer the map can hold and the test can look for.
    int native = 0;
    GfxResourceIDMap::SetResource(id, &native);

    // Destroyed behind the manager's back: the manager still stores the old ID, which no longer
    // resolves, so the next request makes a new texture.
    Object::DestroyObject(texture);
    EXPECT_EQ(nullptr, GfxResourceIDMap::GetResource(id));
    LowerResBlitTexture* again = GetLowerResBlitTexture(m_Screen);
    ASSERT_NE(nullptr, again);
    // The ID is read while the object is alive; after the release the pointer may not be used, but
    // the ID can still be looked up.
    const int32_t againID = again->GetInstanceID();
    m_Screen.ReleaseLowerResBlitTexture();
    EXPECT_EQ(nullptr, Object::IDToPointer(againID));
    // The device is local, so it is taken out before it ends, and after the texture has been
    // released.
    SetGfxDevice(nullptr);
}
