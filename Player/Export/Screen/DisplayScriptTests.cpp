// TrelmEngine.Display from script code over the player's bindings: each display's sizes from the
// platform layer's resolution calls by handle (a null handle and a missing call write nothing),
// the list the engine hands on after a connection change with its notice, and the pointer's
// display at (0, 0) on display 0 wherever it is.
#include "Player/Export/ExportTestSupport.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/Rendering/Cameras/DisplayScripts.h"
#include "Runtime/Interfaces/PlatformHooks.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"
#include "Scripts/Engine/Core/Display.h"

#include <gtest/gtest.h>

using TrelmEngine::Display;

namespace
{
// A handle h is a screen of 10h x 20h rendered at h x 2h.
void SystemResolution(void* display, int32_t* width, int32_t* height)
{
    const auto h = static_cast<int32_t>(reinterpret_cast<intptr_t>(display));
    *width = 10 * h;
    *height = 20 * h;
}
void RenderingResolution(void* display, int32_t* width, int32_t* height)
{
    const auto h = static_cast<int32_t>(reinterpret_cast<intptr_t>(display));
    *width = h;
    *height = 2 * h;
}

// The platform's calls with the two resolution calls, the previous ones back afterwards.
struct ResolutionCalls
{
    explicit ResolutionCalls(bool installed) : previous(GetPlatformHooks())
    {
        PlatformHooks calls = previous;
        calls.displays.systemResolution = installed ? &SystemResolution : nullptr;
        calls.displays.renderingResolution = installed ? &RenderingResolution : nullptr;
        SetPlatformHooks(calls);
    }
    ~ResolutionCalls() { SetPlatformHooks(previous); }
    PlatformHooks previous;
};
} // namespace

TEST(DisplayScriptTests, SizesComeFromThePlatformByHandle)
{
    Display* second = Display::New(reinterpret_cast<void*>(3));
    Display* none = Display::New(nullptr);
    {
        ResolutionCalls calls(true);
        EXPECT_EQ(30, second->GetSystemWidth());
        EXPECT_EQ(60, second->GetSystemHeight());
        EXPECT_EQ(3, second->GetRenderingWidth());
        EXPECT_EQ(6, second->GetRenderingHeight());
        EXPECT_EQ(0, none->GetSystemWidth()) << "a null handle writes nothing";
        EXPECT_EQ(0, none->GetRenderingHeight());
    }
    ResolutionCalls missing(false);
    EXPECT_EQ(0, second->GetSystemWidth());
    EXPECT_EQ(0, second->GetRenderingHeight());
}

namespace
{
// Game.DisplayWatcher: counts the update notices.
class DisplayWatcher : public Tarnix::Object
{
    TARNIX_CLASS(DisplayWatcher, Tarnix::Object)
public:
    static void Updated() { ++s_Updates; }
    static inline int s_Updates = 0;
};
} // namespace

TEST(DisplayScriptTests, TheEnginesListReplacesTheScriptsAndIsAnnounced)
{
    static Tarnix::Class* const s_Watcher = Tarnix::ClassBuilder<DisplayWatcher>(Tarnix::Image::Find(Tarnix::kGameImageFileName), "Game", "DisplayWatcher")
                                                .Method("Updated", &DisplayWatcher::Updated);
    Display::StaticClass()->EnsureInitialized();
    auto* watcher = ScriptingTest::StaticMethodDelegate<Display::DisplaysUpdatedDelegate>(s_Watcher, "Updated", 0);
    Display::AddOnDisplaysUpdated(watcher);
    DisplayWatcher::s_Updates = 0;
    ResolutionCalls calls(true);
    void* handles[] = {reinterpret_cast<void*>(2), reinterpret_cast<void*>(5)};
    SendDisplaysToScripts(handles, 2);
    EXPECT_EQ(1, DisplayWatcher::s_Updates);
    ASSERT_EQ(2, Display::s_Displays->GetLength());
    EXPECT_EQ(Display::s_Displays->Data()[0], Display::s_MainDisplay);
    EXPECT_EQ(20, Display::s_MainDisplay->GetSystemWidth());
    EXPECT_EQ(2, Display::s_MainDisplay->GetRenderingWidth());
    EXPECT_EQ(100, Display::s_Displays->Data()[1]->GetSystemHeight());
    EXPECT_EQ(10, Display::s_Displays->Data()[1]->GetRenderingHeight());

    Display* main = Display::s_MainDisplay;
    SendDisplaysToScripts(handles, 0);
    EXPECT_EQ(2, DisplayWatcher::s_Updates) << "announced also when no display is left";
    EXPECT_EQ(main, Display::s_MainDisplay) << "an empty list keeps the old one";
    Display::RemoveOnDisplaysUpdated(watcher);
    Display::InitializeType();
}

TEST(DisplayScriptTests, ThePointerIsAlwaysOnTheMainDisplayAtItsOrigin)
{
    for (const TrelmEngine::Vector3 position : {TrelmEngine::Vector3{0, 0, 0}, TrelmEngine::Vector3{120.5f, -40.25f, 3}, TrelmEngine::Vector3{1e9f, 1e9f, 0}})
    {
        const TrelmEngine::Vector3 relative = Display::RelativeMouseAt(position);
        EXPECT_EQ(0.0f, relative.x);
        EXPECT_EQ(0.0f, relative.y);
        EXPECT_EQ(0.0f, relative.z);
    }
}
