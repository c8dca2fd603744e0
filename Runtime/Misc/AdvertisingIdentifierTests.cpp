// The advertising-identifier request over platform calls the test answers: when it refreshes,
// how long a pending request holds refreshes back, and each waiting callback called once.
#include "Runtime/Misc/AdvertisingIdentifier.h"

#include "Runtime/Interfaces/PlatformCalls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct FakePlatform
{
    double clock = 0.0;
    bool answers = true;
    std::string identifier = "id-1";
    bool tracking = true;
    int refreshes = 0;
};
FakePlatform s_Platform;

double Clock() { return s_Platform.clock; }

bool AdvertisingInfo(void* context, PlatformTextReceiver receive, bool* trackingEnabled)
{
    ++s_Platform.refreshes;
    if (!s_Platform.answers)
        return false;
    receive(context, PlatformText{s_Platform.identifier.data(), s_Platform.identifier.size()});
    *trackingEnabled = s_Platform.tracking;
    return true;
}

std::vector<std::string> s_Calls;

void Record(void* userData, const core::string& identifier, bool trackingEnabled, const core::string& error)
{
    s_Calls.push_back(std::string(static_cast<const char*>(userData)) + ": " + identifier.c_str() + (trackingEnabled ? " tracking" : " not tracking") +
                      (error.empty() ? "" : " error"));
}

AdvertisingIdentifierCallback Named(const char* name)
{
    AdvertisingIdentifierCallback callback;
    callback.function = &Record;
    callback.userData = const_cast<char*>(name);
    return callback;
}

// Asks again from inside the callback.
void AskAgain(void* userData, const core::string& identifier, bool trackingEnabled, const core::string& error)
{
    Record(userData, identifier, trackingEnabled, error);
    RequestAdvertisingIdentifier(Named("inner"));
}

struct InstalledPlatform
{
    InstalledPlatform() : previous(GetPlatformHooks())
    {
        PlatformHooks hooks = previous;
        hooks.clock.secondsSinceStartup = &Clock;
        hooks.systemInfo.advertisingInfo = &AdvertisingInfo;
        SetPlatformHooks(hooks);
    }
    ~InstalledPlatform() { SetPlatformHooks(previous); }
    PlatformHooks previous;
};

std::vector<std::string> Take()
{
    std::vector<std::string> calls = s_Calls;
    s_Calls.clear();
    return calls;
}
} // namespace

TEST(AdvertisingIdentifierTests, RefreshesUnlessARecentRequestIsPendingAndAnswersEachCallbackOnce)
{
    // The record is the process's: it starts from whatever an earlier run left, never pending.
    s_Platform = FakePlatform{};
    s_Calls.clear();
    InstalledPlatform installed;

    // No request pending: a refresh, then the callback at once.
    EXPECT_TRUE(RequestAdvertisingIdentifier(Named("a")));
    EXPECT_EQ(1, s_Platform.refreshes);
    EXPECT_EQ(std::vector<std::string>{"a: id-1 tracking"}, Take());

    // The platform cannot answer: the request stays pending from t = 10.
    s_Platform.answers = false;
    s_Platform.clock = 10.0;
    EXPECT_FALSE(RequestAdvertisingIdentifier(Named("b")));
    EXPECT_EQ(2, s_Platform.refreshes);
    EXPECT_EQ(AdvertisingIdentifierState::kUnavailable, GetAdvertisingIdentifierState());
    EXPECT_EQ(std::vector<std::string>{"b: id-1 tracking"}, Take()) << "answered with what the record holds";

    // Within 120 s of the pending request: no refresh, still answered.
    s_Platform.answers = true;
    s_Platform.identifier = "id-2";
    s_Platform.tracking = false;
    s_Platform.clock = 129.5;
    EXPECT_FALSE(RequestAdvertisingIdentifier(Named("c")));
    EXPECT_EQ(2, s_Platform.refreshes);
    EXPECT_EQ(std::vector<std::string>{"c: id-1 tracking"}, Take());

    // Past it: refreshed again.
    s_Platform.clock = 130.0;
    EXPECT_TRUE(RequestAdvertisingIdentifier(Named("d")));
    EXPECT_EQ(3, s_Platform.refreshes);
    EXPECT_EQ(AdvertisingIdentifierState::kAnswered, GetAdvertisingIdentifierState());
    EXPECT_EQ(std::vector<std::string>{"d: id-2 not tracking"}, Take());

    // A callback that asks again: both answered, each once, in order.
    AdvertisingIdentifierCallback again;
    again.function = &AskAgain;
    again.userData = const_cast<char*>("outer");
    EXPECT_TRUE(RequestAdvertisingIdentifier(again));
    EXPECT_EQ((std::vector<std::string>{"outer: id-2 not tracking", "inner: id-2 not tracking"}), Take());
}
