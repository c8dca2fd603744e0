// Displays over recording bindings: the list the type starts with, the engine's replacements
// (an empty one kept), each display's sizes from its handle, the update notice, and the pointer's
// position truncated toward zero on its way to the engine.
#include "Scripts/Engine/Core/Display.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/ScriptingBackend/RegisterInternalCalls.h"
#include "Scripts/Engine/EngineScriptsTestSupport.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TrelmEngine::Display;
using TrelmEngine::Vector3;

namespace
{
// A handle h renders at h x 2h and shows at 10h x 20h; a null handle writes nothing.
void RenderingSize(void* display, int32_t* width, int32_t* height)
{
    // Leaving both integers alone lets a test see the zeros that Display sets before the call.
    if (display == nullptr)
        return;
    // The handle is a small number carried in a pointer and is not dereferenced; handle 4 renders
    // at 4 x 8.
    const auto h = static_cast<int32_t>(reinterpret_cast<intptr_t>(display));
    *width = h;
    *height = 2 * h;
}
// The factor of ten keeps the two sizes apart, so a getter wired to the wrong call shows up:
// handle 7 answers 70 x 140 here and 7 x 14 above.
void SystemSize(void* display, int32_t* width, int32_t* height)
{
    if (display == nullptr)
        return;
    const auto h = static_cast<int32_t>(reinterpret_cast<intptr_t>(display));
    *width = 10 * h;
    *height = 20 * h;
}
// Holds each pair of coordinates as the binding received it, after the conversion from float. It
// outlives a single test, so its user clears it first.
std::vector<std::string> s_MouseAsked;
// Adds a different amount to each coordinate and returns a fixed index, so swapped outputs or a
// dropped return value would be noticed.
int32_t RelativeMouseAt(int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY)
{
    s_MouseAsked.push_back(std::to_string(x) + "," + std::to_string(y));
    *relativeX = x + 1;
    *relativeY = y + 2;
    return 3;
}

// An empty initialiser list gives an array of length 0 rather than null, which lets the tests tell
// RecreateDisplayList's two cases apart.
Tarnix::ArrayOf<Tarnix::IntPtr>* Handles(std::initializer_list<intptr_t> handles)
{
    auto* array = Tarnix::ArrayOf<Tarnix::IntPtr>::New(static_cast<int32_t>(handles.size()));
    int32_t i = 0;
    for (intptr_t handle : handles)
        array->Data()[i++] = Tarnix::IntPtr{reinterpret_cast<void*>(handle)};
    return array;
}

// Game.DisplayListener: counts the update notices.
class DisplayListener : public Tarnix::Object
{
    TARNIX_CLASS(DisplayListener, Tarnix::Object)
public:
    static void Updated() { ++s_Updates; }
    // Shared by the whole process, so a test sets it to 0 before counting.
    static inline int s_Updates = 0;
};
} // namespace

namespace EngineScriptsTest
{
// The casts to const void* drop the function types, so the compiler cannot check these functions
// against the call sites in Display.cpp; their parameters have to be kept equal by hand. The names
// leave out the parameter lists that the call sites carry.
void BindDisplayRecordingCalls()
{
    BindInternalCall("TrelmEngine.Display::GetRenderingExtImpl", reinterpret_cast<const void*>(&RenderingSize));
    BindInternalCall("TrelmEngine.Display::GetSystemExtImpl", reinterpret_cast<const void*>(&SystemSize));
    BindInternalCall("TrelmEngine.Display::RelativeMouseAtImpl", reinterpret_cast<const void*>(&RelativeMouseAt));
}
} // namespace EngineScriptsTest

TEST(DisplayTests, TheEngineReplacesTheListAndAnEmptyOneKeepsIt)
{
    // Lets the registered initialiser run now if it has not yet, so that it cannot run later over
    // the state built below.
    Display::StaticClass()->EnsureInitialized();
    Display::InitializeType(); // the list as the type starts it, whatever ran before
    ASSERT_EQ(1, Display::s_Displays->GetLength());
    Display* first = Display::s_Displays->Data()[0];
    EXPECT_EQ(first, Display::s_MainDisplay);
    EXPECT_EQ(nullptr, first->m_NativeDisplay);
    EXPECT_EQ(0, first->GetRenderingWidth()) << "a null handle writes nothing";
    EXPECT_EQ(0, first->GetSystemHeight());

    // The comparison is by pointer, so it shows that the very same Display was kept, not that an
    // equal one was made.
    Display::RecreateDisplayList(Handles({}));
    EXPECT_EQ(first, Display::s_MainDisplay);
    EXPECT_EQ(1, Display::s_Displays->GetLength());
    EXPECT_NE(nullptr, ScriptingTest::RaisedAs<Tarnix::NullReferenceException>([] { Display::RecreateDisplayList(nullptr); }));

    Display::RecreateDisplayList(Handles({4, 7}));
    ASSERT_EQ(2, Display::s_Displays->GetLength());
    EXPECT_EQ(Display::s_Displays->Data()[0], Display::s_MainDisplay);
    // One row per handle: 4 gives 4 x 8 and 40 x 80, 7 gives 7 x 14 and 70 x 140. The row order
    // also checks that the list keeps the order of the handles.
    const struct
    {
        int32_t renderingWidth, renderingHeight, systemWidth, systemHeight;
    } expected[] = {{4, 8, 40, 80}, {7, 14, 70, 140}};
    for (int32_t i = 0; i < 2; ++i)
    {
        Display* display = Display::s_Displays->Data()[i];
        EXPECT_EQ(expected[i].renderingWidth, display->GetRenderingWidth()) << i;
        EXPECT_EQ(expected[i].renderingHeight, display->GetRenderingHeight()) << i;
        EXPECT_EQ(expected[i].systemWidth, display->GetSystemWidth()) << i;
        EXPECT_EQ(expected[i].systemHeight, display->GetSystemHeight()) << i;
    }
    // The statics outlive the test, so the single default display is put back for whatever runs
    // next.
    Display::InitializeType();
}

TEST(DisplayTests, TheUpdateNoticeReachesEachListenerUntilRemoved)
{
    // A function-local static, so repeating the test in one process does not register the class
    // again.
    static Tarnix::Class* const s_Class =
        Tarnix::ClassBuilder<DisplayListener>(Tarnix::Image::Create("EngineScriptsDisplayTests.dll"), "Game", "DisplayListener").Method("Updated", &DisplayListener::Updated);
    Display::StaticClass()->EnsureInitialized();
    DisplayListener::s_Updates = 0;
    // With no listener the stored delegate is null, and firing has to pass over it quietly.
    Display::FireDisplaysUpdated();
    EXPECT_EQ(0, DisplayListener::s_Updates) << "no listener";
    auto* listener = ScriptingTest::StaticMethodDelegate<Display::DisplaysUpdatedDelegate>(s_Class, "Updated", 0);
    Display::AddOnDisplaysUpdated(listener);
    Display::FireDisplaysUpdated();
    EXPECT_EQ(1, DisplayListener::s_Updates);
    // The count staying at 1 after the next notice is what shows the removal.
    Display::RemoveOnDisplaysUpdated(listener);
    Display::FireDisplaysUpdated();
    EXPECT_EQ(1, DisplayListener::s_Updates);
}

TEST(DisplayTests, ThePointerPositionIsTruncatedTowardZero)
{
    s_MouseAsked.clear();
    // Negative and positive inputs tell truncation from its neighbours: floor would turn -1.7 into
    // -2, and rounding would turn 2.9 into 3.
    const Vector3 relative = Display::RelativeMouseAt(Vector3{-1.7f, 2.9f, 5.0f});
    EXPECT_EQ((std::vector<std::string>{"-1,2"}), s_MouseAsked);
    // The binding adds 1 to x and 2 to y, so -1 comes back as 0 and 2 as 4.
    EXPECT_EQ(0.0f, relative.x);
    EXPECT_EQ(4.0f, relative.y);
    EXPECT_EQ(3.0f, relative.z) << "the display's index";
}
