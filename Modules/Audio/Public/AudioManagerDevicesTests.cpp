// Output devices by identifier, the kit's device-list events and the configuration-changed
// notice with its depth limit.
#include "Modules/Audio/Public/AudioManagerTestFixture.h"

#include "Modules/Audio/Public/AudioConfigurationHooks.h"
#include "Platform/AudioKit/AudioKitTestHooks.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <algorithm>
#include <cstring>
#include <string>

using AudioKit::TestHooks::TakeCallLog;
using AudioKit::TestHooks::TestDriver;

namespace
{
// Must match the text logged by NotifyConfigurationChanged word for word, since the test compares
// the whole message.
const char* const kRecursionError =
    "It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls have been aborted after two recursions. Use the deviceWasChanged argument to only call AudioSettings.SetConfiguration in response to device changes.";

// Reads a driver's identifier the way the manager does, by copying the bytes of the kit's Guid.
// The manager must be started, as its system is used unchecked.
DeviceId IdOf(AudioManager& m, int driver)
{
    AudioKit::Guid guid;
    char name[64];
    EXPECT_EQ(AudioKit::ResultOk, m.GetFMODSystem()->GetDriverInfo(driver, name, sizeof(name), &guid));
    DeviceId id;
    std::memcpy(id.bytes, guid.bytes, sizeof(id.bytes));
    return id;
}

// Asks the kit rather than the manager, so a test can tell the driver really in use from the
// identifier the manager remembers. The -1 matches no driver index if the call fails.
int CurrentDriver(AudioManager& m)
{
    int driver = -1;
    m.GetFMODSystem()->GetDriver(&driver);
    return driver;
}

// What the script side heard.
std::vector<bool> s_Heard;
// The manager the re-entrant handlers act on; null makes ReapplyOnNotice only record.
AudioManager* s_Reentering = nullptr;
int s_EngineCallbacks = 0;

void RecordNotice(bool deviceWasChanged)
{
    s_Heard.push_back(deviceWasChanged);
}

// A handler that applies the configuration again each time it hears of a change.
void ReapplyOnNotice(bool deviceWasChanged)
{
    // Recorded before the reload, so the outer notice stands ahead of the nested ones it causes.
    s_Heard.push_back(deviceWasChanged);
    if (s_Reentering != nullptr)
        s_Reentering->ReloadSoundSystem();
}

void CountEngineCallback()
{
    ++s_EngineCallbacks;
}

void DestroyTheManager()
{
    // Counted first, then the manager is destroyed while its own NotifyConfigurationChanged is
    // still running, which is the case that method's registration check is there for.
    ++s_EngineCallbacks;
    Object::DestroyObject(s_Reentering);
    s_Reentering = nullptr;
}

// Installs the recording hook for each test and resets the file's static state, which would
// otherwise carry over from one test to the next.
class AudioManagerDevicesTests : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        s_Heard.clear();
        s_Reentering = nullptr;
        s_EngineCallbacks = 0;
        SetAudioConfigurationHooks({&RecordNotice});
    }
    void TearDown() override
    {
        // The empty hooks go in before the base tears down, so no later notice reaches this file's
        // recorder.
        SetAudioConfigurationHooks({});
        AudioManagerTest::TearDown();
    }
};
} // namespace

TEST_F(AudioManagerDevicesTests, SelectingDevicesByIdentifier)
{
    // The flag that ends each entry makes the driver fail to start: \"Broken\" is listed and has
    // an identifier, but cannot be selected.
    AudioKit::TestHooks::SetMemoryDrivers({ { "Built-in", 48000, 2, false }, { "Broken", 48000, 2, true }, { "Headphones", 44100, 2, false } });
    AudioManager& m = *MakeStarted();
    const DeviceId headphones = IdOf(m, 2), broken = IdOf(m, 1);
    // Drops the calls made while starting, so that the later checks see only what the selections
    // did.
    TakeCallLog();

    EXPECT_TRUE(m.SelectOutputDevice(&headphones));
    EXPECT_EQ(2, CurrentDriver(m));
    EXPECT_TRUE(m.GetCurrentOutputDevice() == headphones);
    EXPECT_EQ(std::vector<std::string>({ "SetDriver 2" }), TakeCallLog());
    // The second request finds the identifier at the current driver and returns early.
    EXPECT_TRUE(m.SelectOutputDevice(&headphones)) << "the device in use";
    EXPECT_TRUE(TakeCallLog().empty()) << "not selected again";

    // The successful switch left a notice due with the device flag set; delivering it clears both,
    // so the second call finds nothing.
    m.NotifyConfigurationChanged();
    EXPECT_EQ(std::vector<bool>({ true }), s_Heard);
    m.NotifyConfigurationChanged();
    EXPECT_EQ(1u, s_Heard.size()) << "nothing due";

    DeviceId unknown;
    // One byte differs from zero, because a zero identifier would select driver 0 instead of being
    // looked up and not found.
    unknown.bytes[3] = 7;
    EXPECT_FALSE(m.SelectOutputDevice(&unknown));
    EXPECT_EQ(2, CurrentDriver(m));
    EXPECT_FALSE(m.SelectOutputDevice(&broken));
    // The unknown identifier made no SetDriver call. The broken one tried driver 1, failed, and
    // put driver 2 back, so the log holds just these two.
    EXPECT_EQ(std::vector<std::string>({ "SetDriver 1", "SetDriver 2" }), TakeCallLog()) << "back on the previous driver";
    EXPECT_EQ(2, CurrentDriver(m));
    EXPECT_TRUE(m.GetCurrentOutputDevice() == headphones);

    // Null selects driver 0 and leaves the remembered device zero, not the identifier of
    // \"Built-in\".
    EXPECT_TRUE(m.SelectOutputDevice(nullptr));
    EXPECT_EQ(0, CurrentDriver(m));
    EXPECT_TRUE(m.GetCurrentOutputDevice().IsZero());

    // The request is only stored; no driver is switched by it.
    m.SetRequestedOutputDevice(&headphones);
    EXPECT_TRUE(m.GetRequestedOutputDevice() == headphones);
    m.SetRequestedOutputDevice(nullptr);
    EXPECT_TRUE(m.GetRequestedOutputDevice().IsZero());
}

TEST_F(AudioManagerDevicesTests, DeviceListChanges)
{
    AudioKit::TestHooks::SetMemoryDrivers({ { "Built-in", 48000, 2, false }, { "Headphones", 48000, 2, false } });
    AudioManager& m = *MakeStarted();
    const DeviceId headphones = IdOf(m, 1);
    ASSERT_TRUE(m.SelectOutputDevice(&headphones));
    // Delivers the notice of the selection above, so what is heard later comes from the list
    // change alone.
    m.NotifyConfigurationChanged();
    s_Heard.clear();

    // The headphones move down the list: found again by identifier.
    AudioKit::TestHooks::SetMemoryDrivers({ { "Built-in", 48000, 2, false }, { "USB", 48000, 2, false }, { "Headphones", 48000, 2, false } });
    {
        TestLogCapture log;
        // The update raises the device-list event, which reaches OnSystemCallback through the
        // owner set for this system.
        ASSERT_EQ(AudioKit::ResultOk, m.GetFMODSystem()->Update());
        EXPECT_EQ(0u, log.Count());
    }
    // The headphones went from index 1 to 2; keeping the old index would have put the output on
    // \"USB\".
    EXPECT_EQ(2, CurrentDriver(m));
    EXPECT_FALSE(m.IsResetRequested());
    m.NotifyConfigurationChanged();
    EXPECT_EQ(std::vector<bool>({ true }), s_Heard);

    // Now they cannot start: a reset is asked for the next update.
    AudioKit::TestHooks::SetMemoryDrivers({ { "Built-in", 48000, 2, false }, { "Speakers", 48000, 2, false }, { "Dock", 48000, 2, false },
                                            { "Headphones", 48000, 2, true } });
    TestLogCapture log;
    // The headphones are found at index 3 but fail to start, so SelectOutputDevice returns false
    // and the event asks for a reset with one warning.
    ASSERT_EQ(AudioKit::ResultOk, m.GetFMODSystem()->Update());
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Default audio device was changed, but the audio system failed to initialize it. Attempting to reset sound system.", log.Messages()[0]);
    EXPECT_EQ(LogMode::kWarning, log.Modes()[0]);
    EXPECT_TRUE(m.IsResetRequested());
}

TEST_F(AudioManagerDevicesTests, SystemEventsOtherThanDeviceChanges)
{
    AudioManager& m = *MakeStarted();
    int payload = 0;
    // Type 7 is refused for a non-null data2 and accepted for a null one.
    EXPECT_EQ(AudioKit::ResultInvalidParam, m.OnSystemCallback(m.GetFMODSystem(), 7, nullptr, &payload));
    EXPECT_EQ(AudioKit::ResultOk, m.OnSystemCallback(m.GetFMODSystem(), 7, nullptr, nullptr));
    // These types are answered ResultOk even with a payload, unlike type 7.
    for (int32_t type : { 1, 12, 13, 40 })
        EXPECT_EQ(AudioKit::ResultOk, m.OnSystemCallback(m.GetFMODSystem(), type, nullptr, &payload)) << type;
    TestLogCapture log;
    char name[] = "Echo";
    // An array rather than a literal, because data1 is a plain void pointer. The result code
    // travels in data2 as a number cast to a pointer.
    EXPECT_EQ(AudioKit::ResultOk, m.OnSystemCallback(m.GetFMODSystem(), AudioKit::SystemUnitSilenced, name,
                                      reinterpret_cast<void*>(intptr_t(AudioKit::ResultInvalidFloat))));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(std::string("Audio effect \"Echo\" was silenced: its output was not finite or it failed (") +
                  AudioKit::ResultText(AudioKit::ResultInvalidFloat) + ")",
        log.Messages()[0]);
    EXPECT_EQ(LogMode::kWarning, log.Modes()[0]);
}

TEST_F(AudioManagerDevicesTests, TheThirdNestedNoticeIsRefused)
{
    GlobalCallbacks::Get().AudioConfigurationChanged().Register(&CountEngineCallback);
    SetAudioConfigurationHooks({&ReapplyOnNotice});
    AudioManager& m = *MakeStarted();
    // Set only after the start, so that the reload below is the first one the handler answers with
    // another.
    s_Reentering = &m;
    TestLogCapture log;
    // The trace: depth 0 notifies and the handler reloads, depth 1 notifies and reloads again,
    // depth 2 is refused with the error. That gives two engine callbacks, two hook calls and one
    // message.
    m.ReloadSoundSystem();
    GlobalCallbacks::Get().AudioConfigurationChanged().Unregister(&CountEngineCallback);
    EXPECT_EQ(2u, s_Heard.size());
    EXPECT_EQ(2, s_EngineCallbacks);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(kRecursionError, log.Messages()[0]);
    EXPECT_EQ(LogMode::kError, log.Modes()[0]);
    ASSERT_NE(nullptr, m.GetFMODSystem());

    // The depth is back to zero: the next notice is delivered.
    s_Reentering = nullptr;
    s_Heard.clear();
    m.ReloadSoundSystem();
    // A plain reload is a configuration change without a device change, so the handler hears
    // false.
    EXPECT_EQ(std::vector<bool>({ false }), s_Heard);
}

TEST_F(AudioManagerDevicesTests, AnEngineCallbackMayDestroyTheManager)
{
    AudioManager* m = MakeStarted();
    // The callback destroys this manager, so the fixture must not keep a pointer to it.
    m_Made.clear();
    s_Reentering = m;
    GlobalCallbacks::Get().AudioConfigurationChanged().Register(&DestroyTheManager);
    m->ReloadSoundSystem();
    GlobalCallbacks::Get().AudioConfigurationChanged().Unregister(&DestroyTheManager);
    EXPECT_EQ(1, s_EngineCallbacks);
    // The engine callbacks run first; the registration check after them returns before the hook is
    // reached.
    EXPECT_TRUE(s_Heard.empty()) << "the script side of a destroyed manager is not called";
    const std::vector<std::string> log = TakeCallLog();
    EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "Release")) << "the destroyed manager released its system";
}
