// The native input update through the engine's own script end of the new input system
// (TrelmEngineInternal.Input.NativeInputSystem in "TrelmEngine.InputModule.dll").
#include "Player/Input/NativeInputScriptCalls.h"
#include "Player/Input/NativeInputSystem.h"
#include "Player/Input/NativeInputSystemState.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Scripts/Engine/Input/NativeInputSystem.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
    using TrelmEngineInternal::Input::NativeInputUpdateType;
    typedef TrelmEngineInternal::Input::NativeInputSystem ScriptSystem;

    // Handlers a test installs in the script class's statics.
    class InputHandlers : public Tarnix::Object
    {
        TARNIX_CLASS(InputHandlers, Tarnix::Object)
    public:
        // Only records its arguments and leaves the buffer alone, so a test can tell whether
        // anything else has changed the counts.
        static void OnUpdate(NativeInputUpdateType type, void* buffer)
        {
            s_Type = int32_t(type);
            s_Buffer = buffer;
        }
        // Says yes to type 2 only, so a test sees both answers come from the handler.
        static bool OnShouldRunUpdate(NativeInputUpdateType type) { return int32_t(type) == 2; }
        // Joins both arguments into one entry, such as "3 a pad" for device 3, so a single string
        // comparison checks the id and the description together.
        static void OnDeviceDiscovered(int32_t deviceId, Tarnix::String* description)
        {
            s_Discovered.push_back(std::to_string(deviceId) + " " + Tarnix::Utf8Of(description));
        }
        // These statics outlive a test. The list only grows, so a test that reads it clears it
        // first.
        static inline std::vector<std::string> s_Discovered;
        static inline int32_t s_Type = 0;
        static inline void* s_Buffer = nullptr;
    };

    Tarnix::Class* HandlerClass()
    {
        // The static local builds the image and the class once, on first use. Later calls return
        // the same class.
        static Tarnix::Class* s_Class = [] {
            Tarnix::Image* image = Tarnix::Image::Create("Tests.NativeInputHandlers.dll");
            return Tarnix::ClassBuilder<InputHandlers>(image, "Tests", "InputHandlers")
                .Method("OnUpdate", &InputHandlers::OnUpdate)
                .Method("OnShouldRunUpdate", &InputHandlers::OnShouldRunUpdate)
                .Method("OnDeviceDiscovered", &InputHandlers::OnDeviceDiscovered)
                .Get();
        }();
        return s_Class;
    }

    // Looks up a handler by name and parameter count and wraps it in a delegate of the wanted
    // type. The handlers are static, hence the null target. The count must match the handler: 2
    // for OnUpdate, 1 for OnShouldRunUpdate.
    template<class DelegateType>
    DelegateType* HandlerDelegate(const char* method, int parameters)
    {
        ScriptingMethodPtr found = Scripting::FindMethod(reinterpret_cast<ScriptingClassPtr>(HandlerClass()), method, parameters);
        return static_cast<DelegateType*>(
            Tarnix::Delegate::Create(DelegateType::StaticClass(), nullptr, reinterpret_cast<const Tarnix::Method*>(found)));
    }

    // 0 means that no device is registered yet.
    int32_t s_DeviceId = 0;
    constexpr uint32_t kTestEventType = 0x54534554; // "TEST"
}

TEST(NativeInputScriptTests, WithoutAHandlerEveryUpdateDiscardsTheQueuedEvents)
{
    TestLogCapture log;
    // The device is registered once per process, so repeating the test reuses it.
    if (s_DeviceId == 0)
        s_DeviceId = NativeInputSystem::RegisterDevice("{\"interface\":\"Tests\"}");
    ASSERT_NE(0, s_DeviceId);
    for (int frame = 0; frame < 3; ++frame)
    {
        NativeInputSystem::QueueDeviceEvent(kTestEventType, s_DeviceId, -1.0);
        NativeInputSystem::QueueDeviceEvent(kTestEventType, s_DeviceId, -1.0);
        // Exactly 2 in each of the three frames: events left over from the previous update would
        // make the count higher.
        EXPECT_EQ(2, NativeInputSystem::GetState().m_EventCount);
        NativeInputSystem::Update(kNativeInputUpdateDynamic);
        EXPECT_EQ(0, NativeInputSystem::GetState().m_EventCount) << frame;
        EXPECT_EQ(0, NativeInputSystem::GetState().m_EventBytes) << frame;
    }
    // The type initialiser told the engine no device listener exists.
    EXPECT_FALSE(NativeInputSystem::GetState().m_HasDeviceDiscoveredCallback);
    EXPECT_EQ(0u, log.Count());
}

TEST(NativeInputScriptTests, WithoutHandlersTheScriptEndFallsBack)
{
    TestLogCapture log;
    // No bit, single low bits and the highest bit. The expected answer comes from the engine's own
    // fallback, so the script end and the engine must agree on each type.
    for (uint32_t type : { 0u, 1u, 2u, 4u, 8u, 0x80000000u })
    {
        // The result starts once as false and once as true, so a call that left it unwritten would
        // be caught in one of the passes.
        for (bool passed : { false, true })
        {
            bool run = passed;
            Invoke_NativeInputSystem_ShouldRunUpdate(int32_t(type), &run, nullptr);
            EXPECT_EQ(NativeInputSystem::ShouldUpdateFallback(type), run) << type;
        }
    }

    // The address is made up and must not be dereferenced. With no handler the call only sets the
    // count (7) and the size (99) to 0, and leaves the pointer and the capacity as they were.
    NativeInputEventBuffer buffer = { reinterpret_cast<void*>(uintptr_t(0x1230)), 7, 99, 200 };
    Invoke_NativeInputSystem_NotifyUpdate(1, &buffer, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(uintptr_t(0x1230)), buffer.eventBuffer);
    EXPECT_EQ(0, buffer.eventCount);
    EXPECT_EQ(0, buffer.sizeInBytes);
    EXPECT_EQ(200, buffer.capacityInBytes);

    Invoke_NativeInputSystem_NotifyDeviceDiscovered(3, core::string("a pad"), nullptr);
    Invoke_NativeInputSystem_NotifyBeforeUpdate(1, nullptr);
    EXPECT_EQ(0u, log.Count());

    // A null buffer is a script error: reported, not a crash.
    ScriptingExceptionPtr exception = nullptr;
    // This call passes an exception pointer, which is where the script error arrives.
    Invoke_NativeInputSystem_NotifyUpdate(1, nullptr, &exception);
    EXPECT_NE(nullptr, exception);
}

TEST(NativeInputScriptTests, InstalledHandlersReceiveTheUpdateAndDecideWhetherItRuns)
{
    TestLogCapture log;
    ScriptSystem::s_OnUpdate = HandlerDelegate<ScriptSystem::InputUpdateCallback>("OnUpdate", 2);
    ScriptSystem::s_OnShouldRunUpdate = HandlerDelegate<ScriptSystem::ShouldRunUpdateCallback>("OnShouldRunUpdate", 1);
    ASSERT_NE(nullptr, ScriptSystem::s_OnUpdate);
    ASSERT_NE(nullptr, ScriptSystem::s_OnShouldRunUpdate);

    NativeInputEventBuffer buffer = { nullptr, 4, 80, 100 };
    Invoke_NativeInputSystem_NotifyUpdate(2, &buffer, nullptr);
    EXPECT_EQ(2, InputHandlers::s_Type);
    // The handler gets the address of the caller's own structure, not of a copy, so what it writes
    // there is seen by the caller.
    EXPECT_EQ(&buffer, InputHandlers::s_Buffer);
    EXPECT_EQ(4, buffer.eventCount); // the handler consumes, nothing is zeroed for it

    for (uint32_t type : { 1u, 2u, 4u })
    {
        // Starts as false, so the true expected for type 2 has to come from the handler.
        bool run = false;
        Invoke_NativeInputSystem_ShouldRunUpdate(int32_t(type), &run, nullptr);
        EXPECT_EQ(type == 2, run) << type;
    }
    // The delegates sit in statics of the script class. They are removed because the tests without
    // handlers rely on finding none.
    ScriptSystem::s_OnUpdate = nullptr;
    ScriptSystem::s_OnShouldRunUpdate = nullptr;
    EXPECT_EQ(0u, log.Count());
}

TEST(NativeInputScriptTests, AListenerThatSetsThePropertyHearsEachDeviceOnceWhenRegisteredBeforeOrAfter)
{
    TestLogCapture log;
    InputHandlers::s_Discovered.clear();
    // Installing the delegate alone does not tell the engine about it; that takes the property set
    // further down. Until then a new device stays unreported.
    ScriptSystem::s_OnDeviceDiscovered = HandlerDelegate<ScriptSystem::DeviceDiscoveredCallback>("OnDeviceDiscovered", 2);
    const int32_t before = NativeInputSystem::RegisterDevice("{\"interface\":\"Before\"}");
    NativeInputSystem::Update(kNativeInputUpdateDynamic);
    EXPECT_TRUE(InputHandlers::s_Discovered.empty()) << "the engine was not told of a listener";

    // From here on updates report devices, including the one registered earlier that is still
    // waiting.
    ScriptSystem::SetHasDeviceDiscoveredCallback(true);
    EXPECT_TRUE(NativeInputSystem::GetState().m_HasDeviceDiscoveredCallback);
    const int32_t after = NativeInputSystem::RegisterDevice("{\"interface\":\"After\"}");
    NativeInputSystem::Update(kNativeInputUpdateDynamic);
    // The second update would report the devices again if the engine did not remember which ones
    // it has announced.
    NativeInputSystem::Update(kNativeInputUpdateDynamic);
    const std::vector<std::string>& heard = InputHandlers::s_Discovered;
    // Counts exact entries and not the length of the list, because devices registered by other
    // tests can be reported here as well.
    for (const std::string& expected : { std::to_string(before) + " {\"interface\":\"Before\"}", std::to_string(after) + " {\"interface\":\"After\"}" })
        EXPECT_EQ(1, std::count(heard.begin(), heard.end(), expected)) << expected;

    // The flag is cleared before the delegate, so the engine does not count on a listener that is
    // already gone. The test without handlers also expects it to be false.
    ScriptSystem::SetHasDeviceDiscoveredCallback(false);
    ScriptSystem::s_OnDeviceDiscovered = nullptr;
    EXPECT_FALSE(NativeInputSystem::GetState().m_HasDeviceDiscoveredCallback);
    EXPECT_EQ(0u, log.Count());
}
