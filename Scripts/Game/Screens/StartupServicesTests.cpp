// The start-up services against loopback servers: the configuration from the primary, the
// backup or the default text, the retry loop, a late reply ignored, the location asked once and
// saved, the online connection (the own server, the configuration's, none, refused texts), a
// second services object, push and the social client's set-up, hostile configurations and
// addresses refused.
#include "Scripts/Game/Screens/StartupServices.h"

#include "Modules/TrelmWebRequest/Public/TrelmWebRequestManager.h"
#include "Platform/ServiceKit/FacebookClient.h"
#include "Platform/ServiceKit/ServiceClientsProfile.h"
#include "Platform/ServiceKit/ServicePump.h"
#include "Platform/ServiceKit/ServiceRecorder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "PlatformDependent/iPhonePlayer/TrelmWebRequest.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/TextAsset.h"
#include "TestSupport/Web/LoopbackHttpServer.h"
#include "Scripts/Game/Board/BoardLinks.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Online/OnlineClient.h"
#include "Scripts/Game/Screens/Ads.h"
#include "Scripts/Game/Screens/DefaultGameConfig.h"
#include "Scripts/Game/Screens/GameConfig.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Game/Shell/SaveData.h"
#include "Scripts/Game/Shell/SaveTestSupport.h"
#include "Tools/OnlineTestServer/OnlineTestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace StartupServicesTest
{
using namespace GameTest;
using namespace Game;
using Tarnix::Collector;
using Strings = std::vector<std::string>;

// A configuration whose values differ from the default text's.
const std::string kServedConfig = R"({"switches":{"bannerRulesOn":true,"placementsOn":false,"rewardedOn":true},"placements":[{"key":"p","count":4}],)"
                                  R"("promotions":[{"imageUrl":"i","title":"t","storeUrl":"s"}],"server":{"promoPopupMode":2,"ratingAfterLevels":9}})";

// A new process's scene: every game object gone at once (the online client's threads stopped
// first).
void DestroyEveryGameObjectNow()
{
    if (OnlineClient* client = TE::Object::FindObjectOfType<OnlineClient>())
        client->StopThreads();
    dynamic_array<::Object*> objects(kMemTempAlloc);
    ::Object::FindObjectsOfType(GameObject::GetTypeStatic(), objects);
    std::vector<int32_t> ids;
    for (::Object* object : objects)
        ids.push_back(object->GetInstanceID());
    for (int32_t id : ids)
        if (::Object* object = ::Object::IDToPointer(id))
            GameObjectUtility::DestroyObjectFully(object);
}

LoopbackResponse Ok(const std::string& body)
{
    LoopbackResponse response;
    response.bodyParts = {body};
    return response;
}

// "Down": no body to read.
LoopbackResponse Down()
{
    LoopbackResponse response;
    response.status = 503;
    response.reason = "Service Unavailable";
    return response;
}

std::string ConfigWithServer(const std::string& server)
{
    return R"({"switches":{"bannerRulesOn":true},"server":{"promoPopupMode":0,"ratingAfterLevels":5,"serverUrl":")" + server + "\"}}";
}

class StartupServicesTests : public SaveFixture
{
protected:
    void SetUp() override
    {
        SaveFixture::SetUp();
        if (GetBackgroundJobQueue() == nullptr)
            CreateBackgroundJobQueue();
        GetTrelmWebRequestManager().Initialize();
        PlatformHooks calls = GetPlatformHooks();
        FillWebRequestCalls(calls.webRequests);
        SetPlatformHooks(calls);
        ServiceKit::ResetServiceClients();
        ServiceKit::DropServiceAnswers();
        ServiceKit::KeepServiceRecords(true);
        GameConfig::ResetStatics();
        SaveData::Load();
        asset = CreateObjectFromCode<::TextAsset>();
        asset->SetScriptText(DefaultGameConfigText().c_str());
        AddResource(GameNames::kDefaultConfigResource, static_cast<TE::Object*>(Scripting::ScriptingWrapperFor(asset)));
    }
    void TearDown() override
    {
        FinishRequests();
        if (OnlineClient* client = TE::Object::FindObjectOfType<OnlineClient>())
            client->StopThreads();
        ServiceKit::DropServiceAnswers();
        ServiceKit::KeepServiceRecords(false);
        ServiceKit::ResetServiceClients();
        GetBoardLinks() = BoardLinks{};
        GameConfig::ResetStatics();
        ::Object::DestroyObject(asset);
        SaveFixture::TearDown();
    }
    // Every request's last step done on the job queue (it still uses the platform's web calls
    // after its result is read), so the calls may go with the fixture.
    void FinishRequests()
    {
        for (int i = 0; i < 20000 && GetTrelmWebRequestManager().GetRequestCount() > 0; ++i)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            if (i % 10 == 0)
                Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(GetTrelmWebRequestManager().GetRequestCount(), 0u);
    }


    static std::string Url(const LoopbackHttpServer& server, const char* path = "/config")
    {
        return "http://127.0.0.1:" + std::to_string(server.Port()) + path;
    }

    StartupServices* NewServices(const std::string& primary, const std::string& backup, const std::string& location = {})
    {
        TE::GameObject* object = NewObject("Services");
        auto* services = object->AddComponent<StartupServices>();
        Collector::StoreReference(&services->configUrl, Text(primary.c_str()));
        Collector::StoreReference(&services->backupConfigUrl, Text(backup.c_str()));
        Collector::StoreReference(&services->locationUrl, Text(location.c_str()));
        Collector::StoreReference(&services->pushAppId, Text(" push-app \n"));
        object->AddComponent<AdMobService>();
        object->AddComponent<EngineAdsService>();
        object->AddComponent<AdsController>();
        return services;
    }

    // Frames, the main thread's jobs and the service answers, until the condition holds (at most
    // 600 frames of 1/30 s and 20 s of real time).
    bool RunUntil(const std::function<bool()>& condition)
    {
        for (int i = 0; i < 2000; ++i)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            ServiceKit::DrainServiceAnswers();
            if (condition())
                return true;
            if (i % 3 == 0)
                Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void RunFrames(int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            ServiceKit::DrainServiceAnswers();
            Frame();
        }
    }
    static int Rating() { return GameConfig::s_ServerInfo != nullptr ? GameConfig::s_ServerInfo->ratingAfterLevels : -1; }
    std::vector<std::string> ErrorsContaining(const std::string& text) const
    {
        Strings found;
        for (const std::string& error : Errors())
            if (error.find(text) != std::string::npos)
                found.push_back(error);
        return found;
    }

    ::TextAsset* asset = nullptr;
};

TEST_F(StartupServicesTests, TheBackupServesWhenThePrimaryIsDown)
{
    LoopbackHttpServer primary({Down()});
    LoopbackHttpServer backup({Ok(kServedConfig)});
    StartupServices* services = NewServices(Url(primary), Url(backup));
    Frame();
    ASSERT_TRUE(RunUntil([] { return GameConfig::s_Loaded; }));
    EXPECT_EQ(Rating(), 9);
    EXPECT_EQ(services->retriesLeft, 0);
    ASSERT_NE(GameConfig::s_Promotions, nullptr);
    EXPECT_NE(GameConfig::s_Promotions, GameConfig::s_Current->promotions) << "a new list";
    EXPECT_EQ(GameConfig::s_Promotions->Count(), 1);
    EXPECT_FALSE(AdsController::GetInstance()->switches->placementsOn) << "the advertising rules are the configuration's";
    EXPECT_EQ(Errors(), Strings{});
}

TEST_F(StartupServicesTests, BothDownGiveTheDefaultAndTheRetryLoopEnds)
{
    LoopbackHttpServer primary({Down()});
    LoopbackHttpServer backup({Down()});
    StartupServices* services = NewServices(Url(primary), Url(backup));
    Frame();
    ASSERT_TRUE(RunUntil([] { return GameConfig::s_Loaded; }));
    EXPECT_EQ(Rating(), 3) << "the default text";
    EXPECT_EQ(services->retriesLeft, -1);
    // The loop may have asked the primary again while the backup's failure was on its way (it
    // asks each second until a configuration is in force: on a loaded machine a reply can take
    // that long); once the default is in force it asks no more.
    RunFrames(100);
    const int asked = primary.Connections();
    EXPECT_GE(asked, 1);
    RunFrames(100);
    EXPECT_EQ(primary.Connections(), asked) << "the retry loop found a configuration and ended";
    EXPECT_EQ(Errors(), Strings{});
}

TEST_F(StartupServicesTests, ALaterReplyIsIgnoredWhileAConfigurationIsInForce)
{
    LoopbackHttpServer primary({Ok(kServedConfig)});
    LoopbackHttpServer other({Ok(ConfigWithServer(""))});
    StartupServices* services = NewServices(Url(primary), "");
    Frame();
    ASSERT_TRUE(RunUntil([] { return GameConfig::s_Loaded; }));
    GameConfig* first = GameConfig::s_Current;
    services->FetchConfig(Text(Url(other).c_str()));
    ASSERT_TRUE(RunUntil([&] { return other.Connections() == 1; }));
    RunFrames(5);
    EXPECT_EQ(GameConfig::s_Current, first);
}

TEST_F(StartupServicesTests, TheLocationIsAskedWhileNoCountryIsStoredAndSaved)
{
    LoopbackHttpServer primary({Ok(kServedConfig)});
    LoopbackHttpServer location({Ok("not json"), Ok(R"({"locationName":"Lyon","countryCode":"FR"})")});
    StartupServices* services = NewServices(Url(primary), "", Url(location, "/where"));
    Frame();
    ASSERT_TRUE(RunUntil([&] { return GameConfig::s_Loaded && location.Connections() == 1; }));
    RunFrames(3);
    EXPECT_TRUE(AppData::get_Current()->countryCode == nullptr) << "an unreadable reply is ignored";
    services->FetchConfig(Text(Url(primary).c_str()));
    ASSERT_TRUE(RunUntil([] { return AppData::get_Current()->countryCode != nullptr; }));
    EXPECT_EQ(Utf8(AppData::get_Current()->countryCode), "FR");
    EXPECT_EQ(Utf8(AppData::get_Current()->locationName), "Lyon");
    EXPECT_NE(Stored(GameNames::kPrefSaveRoot).find("\"countryCode\":\"FR\""), std::string::npos) << "each setter saves";
    services->FetchConfig(Text(Url(primary).c_str()));
    RunFrames(10);
    EXPECT_EQ(location.Connections(), 2) << "a stored country asks no more";
}

TEST_F(StartupServicesTests, TheOwnServerWinsOverTheConfigurations)
{
    OnlineTestServer::TestServer own;
    OnlineTestServer::TestServer configured;
    std::string error;
    ASSERT_TRUE(own.Start(&error) && configured.Start(&error)) << error;
    LoopbackHttpServer primary({Ok(ConfigWithServer(configured.GetServerText()))});
    StartupServices* services = NewServices(Url(primary), "");
    services->useOwnServer = true;
    Collector::StoreReference(&services->serverUrl, Text(own.GetServerText().c_str()));
    Frame();
    ASSERT_TRUE(RunUntil([&] { return own.GetAcceptedCount() == 1; }));
    EXPECT_EQ(configured.GetAcceptedCount(), 0u);
}

TEST_F(StartupServicesTests, TheConfigurationsServerIsConnectedOnlyWhenItIsAHost)
{
    OnlineTestServer::TestServer server;
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    {
        LoopbackHttpServer primary({Ok(ConfigWithServer(server.GetServerText()))});
        NewServices(Url(primary), "");
        Frame();
        ASSERT_TRUE(RunUntil([&] { return server.GetAcceptedCount() == 1; }));
    }
    const std::string longName(300, 'a');
    for (const std::string& text : {std::string("evil.example/path"), std::string("ws://x"), std::string("a@b"), std::string("a b"), longName, std::string()})
    {
        SCOPED_TRACE(text.substr(0, 20));
        DestroyEveryGameObjectNow();
        GameConfig::ResetStatics();
        ClearLog();
        LoopbackHttpServer primary({Ok(ConfigWithServer(text))});
        NewServices(Url(primary), "");
        Frame();
        ASSERT_TRUE(RunUntil([] { return GameConfig::s_Loaded; }));
        RunFrames(5);
        EXPECT_EQ(Rating(), 5) << "the rest of the configuration applies";
        EXPECT_EQ(ErrorsContaining(GameNames::kLogStartupRefusedServer).size(), text.empty() ? 0u : 1u);
        EXPECT_EQ(TE::Object::FindObjectOfType<OnlineClient>(), nullptr) << "nothing connected";
    }
    EXPECT_EQ(server.GetAcceptedCount(), 1u);
}

TEST_F(StartupServicesTests, HostileConfigurationsTakeTheFailurePath)
{
    std::string deep = "{\"switches\":";
    for (int i = 0; i < 10000; ++i)
        deep += "[";
    std::string bigList = "[";
    while (bigList.size() <= (1u << 20))
        bigList += "0,";
    bigList += "0]";
    // Each is refused with its reason, raised once for the primary and once for the backup.
    const struct
    {
        std::string text;
        const char* reason;
    } hostile[] = {
        {"not json", "not a JSON object"},
        {deep, "nests objects and arrays too deeply"},
        {bigList, "longer than 1048576 characters"},
        {R"({"switches":{"bannerRulesOn":"yes"}})", "switches.bannerRulesOn is of the wrong kind"},
        {R"({"placements":[{"key":"p","count":"3"}]})", "placements[0].count is of the wrong kind"},
        {R"({"server":[1,2]})", "server is of the wrong kind"},
        {R"({"rewardedNetworks":{"network":"x"}})", "rewardedNetworks is of the wrong kind"},
    };
    for (const auto& row : hostile)
    {
        SCOPED_TRACE(row.text.substr(0, 40));
        DestroyEveryGameObjectNow();
        GameConfig::ResetStatics();
        ClearLog();
        LoopbackHttpServer primary({Ok(row.text)});
        LoopbackHttpServer backup({Ok(row.text)});
        StartupServices* services = NewServices(Url(primary), Url(backup));
        Frame();
        ASSERT_TRUE(RunUntil([] { return GameConfig::s_Loaded && Rating() == 3; }));
        EXPECT_EQ(services->retriesLeft, -1) << "primary, backup, then the default";
        EXPECT_EQ(backup.Connections(), 1);
        const Strings raised = Exceptions();
        ASSERT_EQ(raised.size(), 2u);
        for (const std::string& text : raised)
            EXPECT_NE(text.find(row.reason), std::string::npos) << text;
    }
}

TEST_F(StartupServicesTests, AnAddressThatIsNotHttpsOrLoopbackIsRefused)
{
    NewServices("http://example.org/config", "");
    Frame();
    ASSERT_TRUE(RunUntil([] { return GameConfig::s_Loaded; }));
    EXPECT_EQ(Rating(), 3) << "the default applied";
    const Strings refused = ErrorsContaining(GameNames::kLogStartupRefusedAddress);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find("http://example.org/config"), std::string::npos);
}

TEST_F(StartupServicesTests, EmptyAddressesGoStraightToTheDefault)
{
    StartupServices* services = NewServices("", "");
    Frame();
    EXPECT_TRUE(GameConfig::s_Loaded);
    EXPECT_EQ(Rating(), 3);
    EXPECT_EQ(services->retriesLeft, -1);
    EXPECT_EQ(TE::Object::FindObjectOfType<OnlineClient>(), nullptr) << "the default names no server";
    // The more-games gallery has the default's entries: titles without any address.
    ASSERT_NE(GameConfig::s_Promotions, nullptr);
    ASSERT_EQ(GameConfig::s_Promotions->Count(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_GT((*GameConfig::s_Promotions)[i]->title->GetLength(), 0);
        EXPECT_EQ((*GameConfig::s_Promotions)[i]->imageUrl->GetLength(), 0);
        EXPECT_EQ((*GameConfig::s_Promotions)[i]->storeUrl->GetLength(), 0);
    }
    EXPECT_EQ(Errors(), Strings{});
}

TEST_F(StartupServicesTests, TheSequenceRunsOncePerProcess)
{
    NewServices("", "");
    Frame();
    ServiceKit::TakeServiceRecords();
    NewServices("", "");
    Frame();
    EXPECT_EQ(ServiceKit::TakeServiceRecords(), Strings{}) << "a second services object does nothing";
}

TEST_F(StartupServicesTests, PushAndTheSocialClientAreSetUp)
{
    NewServices("", "");
    Frame();
    RunFrames(2);
    Strings records = ServiceKit::TakeServiceRecords();
    Strings push;
    for (const std::string& record : records)
        if (record.rfind("Push ", 0) == 0 || record.rfind("Facebook ", 0) == 0)
            push.push_back(record);
    EXPECT_EQ(push, (Strings{"Facebook init", "Push startInit push-app", "Push setReceivedHandler", "Push setOpenedHandler",
                             "Push inFocusDisplay 2", "Push endInit", "Push idsAvailable", "Facebook activateApp"}));
    EXPECT_EQ(Utf8(AppData::get_Current()->pushPlayerId), "test-push-player");
    for (const std::string& line : Logged())
        EXPECT_EQ(line.find("test-push-token"), std::string::npos) << line;

    // Already initialised: the activation alone.
    DestroyEveryGameObjectNow();
    GameConfig::ResetStatics();
    ServiceKit::ServiceClientsProfile profile;
    profile.facebook.initialised = true;
    ServiceKit::SetServiceClientsProfile(profile);
    NewServices("", "");
    Frame();
    records = ServiceKit::TakeServiceRecords();
    EXPECT_EQ(std::count(records.begin(), records.end(), "Facebook activateApp"), 1);
    EXPECT_EQ(std::count(records.begin(), records.end(), "Facebook init"), 0);
}
} // namespace StartupServicesTest
