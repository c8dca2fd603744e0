/*
 * Exercises the callback list and the global events built on it. The callbacks append a letter and
 * their argument to a shared string, so one comparison checks which ones ran, in what order and
 * with what value. Callbacks that change the list while it runs reach it through s_Array, which
 * has to point at the array being invoked. Later cases cover a full list, the separation of the
 * global events, and passing several arguments.
 */
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

#include "Runtime/Logging/Console.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>

namespace
{
    std::string s_Calls;
    // A plain function callback receives only the event's arguments, so those that register,
    // unregister or invoke need this pointer to find their array.
    CallbackArray<int>* s_Array = nullptr;

    void A(int v) { s_Calls += "A" + std::to_string(v); }
    void B(int v) { s_Calls += "B" + std::to_string(v); }
    void C(int v) { s_Calls += "C" + std::to_string(v); }
    void WithData(const void* userData, int v) { s_Calls += static_cast<const char*>(userData) + std::to_string(v); }
    void RemovesItself(int v) { s_Calls += "R" + std::to_string(v); s_Array->Unregister(&RemovesItself); }
    void RemovesC(int v) { s_Calls += "X" + std::to_string(v); s_Array->Unregister(&C); }
    // It unregisters itself before adding C, so a second invocation neither calls it again nor
    // adds another C.
    void AddsC(int v) { s_Calls += "+" + std::to_string(v); s_Array->Unregister(&AddsC); s_Array->Register(&C); }
    void InvokesAgain(int v)
    {
        s_Calls += "N" + std::to_string(v);
        // Only the outer call, made with 1, nests. It removes itself first, so the inner pass with
        // 2 meets a blank entry in its place and goes on to A and B.
        if (v == 1)
        {
            s_Array->Unregister(&InvokesAgain);
            s_Array->Invoke(2);
        }
    }

    struct CallbackArrayTests : testing::Test
    {
        CallbackArray<int> array;
        void SetUp() override
        {
            s_Calls.clear();
            s_Array = &array;
        }
    };
}

TEST_F(CallbackArrayTests, CallsInRegistrationOrderWithOrWithoutUserData)
{
    array.Register(&A);
    array.Register(&WithData, "D");
    // The three-argument form takes either kind of callback: whichever function is non-null
    // decides whether user data is passed.
    array.Register(nullptr, &WithData, "E");
    array.Register(&B, nullptr, nullptr);
    array.Invoke(1);
    EXPECT_EQ(s_Calls, "A1D1E1B1");

    // A pair registered twice is called twice; Unregister removes the first match only.
    array.Register(&A);
    // The list is now A, D, E, B, A. Removing E and then the first A leaves D, B, A, while the
    // call with unknown user data changes nothing.
    array.Unregister(&WithData, "E");
    array.Unregister(&WithData, "nothing registered with this");
    array.Unregister(&A);
    s_Calls.clear();
    array.Invoke(2);
    EXPECT_EQ(s_Calls, "D2B2A2");
    EXPECT_EQ(array.GetCount(), 3);
    EXPECT_TRUE(array.IsRegistered(&WithData, "D"));
    EXPECT_FALSE(array.IsRegistered(&WithData, "E"));
}

TEST_F(CallbackArrayTests, ChangesDuringInvoke)
{
    struct Case { const char* name; void (*setUp)(CallbackArray<int>&); const char* first; const char* second; int count; };
    // Each row gives the calls of a first pass with 1, those of a second pass with 2, and the
    // count left after the first. In the nested row N1 starts an inner pass that yields A2B2, and
    // the outer pass then continues with A1B1. Had the inner pass compacted the list, A would have
    // moved to index 0 and the outer loop would have gone on at B.
    const Case cases[] = {
        { "a callback removing itself runs once, the others still run",
          [](CallbackArray<int>& a) { a.Register(&A); a.Register(&RemovesItself); a.Register(&B); },
          "A1R1B1", "A2B2", 2 },
        { "a callback removed by an earlier one is not called",
          [](CallbackArray<int>& a) { a.Register(&RemovesC); a.Register(&C); a.Register(&B); },
          "X1B1", "X2B2", 2 },
        { "a callback registered during the invocation runs in the same pass",
          [](CallbackArray<int>& a) { a.Register(&AddsC); a.Register(&B); },
          "+1B1C1", "B2C2", 2 },
        { "a nested invocation does not make the outer one skip entries",
          [](CallbackArray<int>& a) { a.Register(&InvokesAgain); a.Register(&A); a.Register(&B); },
          "N1A2B2A1B1", "A2B2", 2 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CallbackArray<int> local;
        // Points the callbacks at this row's array instead of the fixture's, which SetUp had
        // chosen.
        s_Array = &local;
        c.setUp(local);
        s_Calls.clear();
        local.Invoke(1);
        EXPECT_EQ(s_Calls, c.first);
        EXPECT_FALSE(local.IsInvoking());
        EXPECT_EQ(local.GetCount(), c.count);
        s_Calls.clear();
        // The second pass shows that the changes lasted: removed callbacks stay away, and an added
        // one runs once in its new place.
        local.Invoke(2);
        EXPECT_EQ(s_Calls, c.second);
    }
}

namespace
{
    std::string s_ConsoleText;
    // Collects the formatted console output so that the error message can be compared as text.
    int CaptureConsole(int, const char* format, va_list args)
    {
        char buffer[512];
        vsnprintf(buffer, sizeof(buffer), format, args);
        s_ConsoleText += buffer;
        return 0;
    }
}

TEST_F(CallbackArrayTests, FullArrayDropsRegistration)
{
    // Each element serves only as a distinct address to pass as user data; the contents are never
    // read.
    static const char tags[CallbackArrayBase::kMaxCallback + 1] = {};
    for (int i = 0; i < CallbackArrayBase::kMaxCallback; ++i)
        array.Register(&WithData, &tags[i]);
    EXPECT_EQ(array.GetCount(), 128);
    s_ConsoleText.clear();
    // The hook is set just around the one registration that exceeds the limit and is taken off
    // before the checks, so their own output is not captured.
    SetConsoleHooks({&CaptureConsole});
    array.Register(&A);
    SetConsoleHooks({});
    EXPECT_EQ(array.GetCount(), 128);
    EXPECT_FALSE(array.IsRegistered(&A));
    // The file name and line in the text are the TRELM_LOG_SOURCE string and the 191 passed to the
    // log macro, not the real source position.
    EXPECT_EQ(s_ConsoleText, "Callback registration failed. Increase kMaxCallback.\n \n(Filename: Runtime/Core/Callbacks/CallbackArray Line: 191)\n\n");
}

namespace
{
    int s_GlobalHits = 0;
    void CountGlobal() { ++s_GlobalHits; }
    void CountGlobalWithArgument(const void*, int value) { s_GlobalHits += value; }
    void CountVisible(BaseRenderer* const*, int, const CullingCameraInfo&) {}

    // An event takes only callbacks of its own signature.
    template<typename Event, typename Function>
    concept Registrable = requires(Event event, Function function) { event.Register(function); };
    static_assert(Registrable<decltype(GlobalCallbacks::Get().Pause()), void (*)(bool)>);
    static_assert(!Registrable<decltype(GlobalCallbacks::Get().Pause()), void (*)()>);
    static_assert(!Registrable<decltype(GlobalCallbacks::Get().SceneLoaded()), void (*)(int)>);
    static_assert(Registrable<decltype(GlobalCallbacks::Get().GraphicsDeviceEvent()), void (*)(int)>);
}

TEST(GlobalCallbacksTests, EventsAreIndependent)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    EXPECT_EQ(&callbacks, &GlobalCallbacks::Get());
    // The events are process-wide, so this holds only while every earlier case has unregistered
    // its own callbacks.
    EXPECT_EQ(callbacks.GetRegisteredCount(), 0);

    callbacks.AfterEngineStartWithoutGraphics().Register(&CountGlobal);
    callbacks.GraphicsDeviceEvent().Register(&CountGlobalWithArgument, nullptr);
    callbacks.RendererTypeVisible(3).Register(&CountVisible);
    EXPECT_EQ(callbacks.GetRegisteredCount(), 3);
    s_GlobalHits = 0;
    callbacks.AfterEngineStartWithoutGraphics().Invoke();
    callbacks.BeforeGfxDeviceCreation().Invoke();
    callbacks.GraphicsDeviceEvent().Invoke(10);
    // The event without arguments adds 1 and the device event adds its argument 10.
    // BeforeGfxDeviceCreation has no callback and adds nothing, which shows that the lists are not
    // shared.
    EXPECT_EQ(s_GlobalHits, 11);
    // The neighbours of type 3 are checked to show that each renderer type has a list of its own.
    EXPECT_EQ(callbacks.RendererTypeVisible(2).GetCount(), 0);
    EXPECT_EQ(callbacks.RendererTypeVisible(3).GetCount(), 1);
    EXPECT_EQ(callbacks.RendererTypeVisible(4).GetCount(), 0);

    // The callbacks object outlives this case, so every registration is undone with the same
    // function and user data it was made with.
    callbacks.AfterEngineStartWithoutGraphics().Unregister(&CountGlobal);
    callbacks.GraphicsDeviceEvent().Unregister(&CountGlobalWithArgument, nullptr);
    callbacks.RendererTypeVisible(3).Unregister(&CountVisible);
    EXPECT_EQ(callbacks.GetRegisteredCount(), 0);
}

namespace
{
    // The analytics session list's signature: state, session id, elapsed ms, count, reason.
    std::string s_Session;
    // Prints all five values, so a swapped or narrowed argument would show in the string.
    void SessionPlain(int state, uint64_t id, int64_t elapsed, int64_t count, bool reason)
    {
        s_Session += "P" + std::to_string(state) + ":" + std::to_string(id) + ":" + std::to_string(elapsed) + ":" + std::to_string(count) + ":" + std::to_string(reason) + ";";
    }
    void SessionWithData(const void* userData, int state, uint64_t id, int64_t, int64_t, bool)
    {
        s_Session += std::string(static_cast<const char*>(userData)) + std::to_string(state) + ":" + std::to_string(id) + ";";
    }
}

TEST(CallbackArrayArgumentTests, FiveValuesReachBothKindsOfEntry)
{
    s_Session.clear();
    CallbackArray<int, uint64_t, int64_t, int64_t, bool> sessions;
    sessions.Register(&SessionPlain, nullptr, nullptr);
    sessions.Register(nullptr, &SessionWithData, "D");
    sessions.Invoke(2, 77, 1500, 3, true);
    EXPECT_EQ("P2:77:1500:3:1;D2:77;", s_Session);
    sessions.Unregister(&SessionWithData, "D");
    // The earlier text stays in s_Session, so the expected string grows by the plain callback's
    // part only; the entry with user data is gone.
    sessions.Invoke(1, 5, 0, 0, false);
    EXPECT_EQ("P2:77:1500:3:1;D2:77;P1:5:0:0:0;", s_Session);
}
