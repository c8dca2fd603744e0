// The matchmaking client against a loopback HTTPS server with the test anchors (and a plain one
// for the https rule): the forms in their field order, the token a request carries, what the
// replies store and hand over, the HTTP-error and malformed-reply paths, and the access token's
// Base64 form.
#include "Modules/TrelmWebRequest/Public/TrelmWebRequestManager.h"
#include "Platform/Foundation/URLSession/SystemAnchors.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/Uri.h"
#include "PlatformDependent/iPhonePlayer/TrelmWebRequest.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Interfaces/PlatformHooks.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Scripts/Engine/Networking/Match/Base64Text.h"
#include "Scripts/Engine/Networking/Match/MatchTestScripts.h"
#include "Scripts/Engine/Networking/Match/MatchTexts.h"
#include "Scripts/Engine/Networking/Match/MatchmakerClient.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/ScriptKits/ScriptKitFixture.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"
#include "TestSupport/Web/LoopbackHttpServer.h"
#include "TestSupport/Web/TestCertificates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace MatchmakerClientTest
{
using namespace TrelmEngine::Networking;
using namespace TrelmEngine::Networking::Match;
using NetworkingTest::MatchRecorder;
namespace Texts = MatchTexts;

// Sixty-four bytes in Base64 take 88 characters: 21 groups of three give 84, and the last byte
// gives two digits and two padding signs. Only the 86 digits are kept here, because the padding
// reads "==" in a token's text but "%3d%3d" in a form.
const std::string kZeroToken(86, 'A');

LoopbackResponse Reply(const std::string& body, int status = 200, const char* reason = "OK")
{
    LoopbackResponse response;
    response.status = status;
    response.reason = reason;
    response.headers = {{"Content-Type", "application/json"}};
    response.bodyParts = {body};
    return response;
}

// The form body of a recorded request.
std::string BodyOf(const std::string& request)
{
    // The header block ends at the first empty line, so the body starts four characters after the
    // match. A request without that line yields an empty body, which then fails the caller's
    // comparison instead of throwing from substr.
    const size_t end = request.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}

// Each test gets a new client and recorder, a web request layer wired to the platform calls, and
// the test anchors. Nothing advances by itself: requests and coroutines move only while a test
// calls Pump, directly or through WaitForCalls.
class MatchmakerClientTests : public ScriptKitTest::ScriptKitFixture
{
protected:
    void SetUp() override
    {
        ScriptKitFixture::SetUp();
        // The queue is created only when absent, and TearDown leaves it in place, so a later test
        // may find it already there.
        if (GetBackgroundJobQueue() == nullptr)
            CreateBackgroundJobQueue();
        GetTrelmWebRequestManager().Initialize();
        // The hooks are saved whole and only the webRequests part of a copy is refilled, so the
        // other hooks stay as the base fixture left them and TearDown can put everything back.
        m_Saved = GetPlatformHooks();
        PlatformHooks calls = m_Saved;
        FillWebRequestCalls(calls.webRequests);
        SetPlatformHooks(calls);
        // The certificates served by Tls() come from the same test set, so its anchors have to be
        // in place before a request opens an https connection.
        URLSessionAnchors::SetAnchorFileForTests(GetTestCertificates().anchorFile.c_str());
        client = NewComponent<MatchmakerClient>("Matchmaker");
        recorder = MatchRecorder::New();
    }
    void TearDown() override
    {
        // Requests still in flight are drained before the anchors and hooks they run with are
        // taken away. The loop is bounded, so a request that never ends cannot hang the teardown.
        for (int i = 0; i < 20000 && GetTrelmWebRequestManager().GetRequestCount() > 0; ++i)
            Pump();
        URLSessionAnchors::SetAnchorFileForTests(nullptr);
        SetPlatformHooks(m_Saved);
        ScriptKitFixture::TearDown();
    }

    void Pump()
    {
        // Main-thread jobs run before the delayed calls, so what a job completes can be seen by
        // the delayed calls of the same pass. The sleep gives the server and network threads time
        // to progress.
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        delayedCalls->Update(kRunDynamicFrameRate);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Runs the main thread's work until the recorder was called `calls` times (30 s at most).
    bool WaitForCalls(int32_t calls)
    {
        // The recorder's count is not reset between requests, so callers pass the running total: 1
        // after the first request, 2 after the second. The count is read again after the loop, so
        // a callback made by the last pass still counts.
        for (int i = 0; i < 30000 && recorder->m_Calls < calls; ++i)
            Pump();
        return recorder->m_Calls >= calls;
    }

    void UseServer(const LoopbackHttpServer& server, const char* scheme = "https")
    {
        // The trailing slash makes the base a directory, to which an operation's relative path is
        // added; a list request then arrives at /match/list. The port is read from the running
        // server.
        const std::string base = std::string(scheme) + "://localhost:" + std::to_string(server.Port()) + "/";
        client->SetBaseUri(Tarnix::Uri::New(base, Tarnix::UriKind::Absolute));
    }

    LoopbackTls Tls() const
    {
        const TestCertificates& certs = GetTestCertificates();
        // The leaf comes first and the intermediate after it, the order in which TLS sends a
        // chain; the key is the leaf's.
        return LoopbackTls{{certs.localhostLeaf.der, certs.intermediate.der}, certs.localhostLeaf.keyDer, {}};
    }

    // A missing text shows as "<null>", so a failed check can tell it from an empty one.
    std::string Info() const { return recorder->m_ExtendedInfo != nullptr ? Tarnix::Utf8Of(recorder->m_ExtendedInfo) : std::string("<null>"); }

    MatchmakerClient* client = nullptr;
    MatchRecorder* recorder = nullptr;

private:
    PlatformHooks m_Saved;
};

TEST_F(MatchmakerClientTests, TheDefaultsAndTheListFormInItsOrder)
{
    TestWatchdog watchdog("MatchmakerClientTests.TheDefaultsAndTheListFormInItsOrder", std::chrono::seconds(120));
    // The default address has to be read before UseServer replaces it.
    EXPECT_EQ(Texts::kDefaultBaseUri, Tarnix::Utf8Of(client->GetBaseUri()->GetAbsoluteUri()));
    EXPECT_EQ(3, MatchRequest::s_ProtocolVersion);
    // The server is given a pointer to this object, so it is declared first and outlives the
    // server.
    const LoopbackTls tls = Tls();
    LoopbackHttpServer server({Reply(R"({"success":true,"matches":[{"networkId":7,"name":"room","capacity":4,"playerCount":2,)"
                                     R"("hostNodeId":3,"directConnectInfos":[{"nodeId":5,"publicAddress":"192.0.2.5:7777","priority":1}]}]})")},
                              &tls);
    UseServer(server);
    // A coroutine that is not null means the request was sent; a refused one returns null, so
    // waiting would be pointless.
    ASSERT_NE(nullptr, client->ListMatches(0, 20, Tarnix::String::New(""), false, 0, 0, recorder->Listed()));
    ASSERT_TRUE(WaitForCalls(1));
    EXPECT_TRUE(recorder->m_Success) << Info();
    ASSERT_EQ(1u, server.Requests().size());
    const std::string request = server.Requests()[0];
    // Position 0 is required, so the method, path and protocol version must open the request.
    EXPECT_EQ(0u, request.find("POST /match/list HTTP/1.1\r\n")) << request;
    EXPECT_NE(std::string::npos, request.find("X-Trelm-Match-Client: TrelmEngine\r\n")) << request;
    const std::string source = std::to_string(uint64_t(MatchTokenRegistry::GetSourceId()));
    // The shared fields come first, from version to domain, and the list's own follow. The form
    // puts pageSize before pageNumber although ListMatches takes them the other way round. A list
    // addresses no single match, so its accessToken is a plain 0, and booleans are written as True
    // or False.
    EXPECT_EQ("version=3&projectId=&sourceId=" + source + "&accessToken=0&domain=0&pageSize=20&pageNumber=0&nameFilter=&filterFlag=False&score=0",
              BodyOf(request));
    ASSERT_NE(nullptr, recorder->m_Listings);
    ASSERT_EQ(1, recorder->m_Listings->Count());
    MatchListing* listing = (*recorder->m_Listings)[0];
    EXPECT_EQ(NetworkId(7), listing->m_NetworkId);
    EXPECT_EQ("room", Tarnix::Utf8Of(listing->m_Name));
    EXPECT_EQ(4, listing->m_Capacity);
    EXPECT_EQ(NodeId(3), listing->m_HostNodeId);
    ASSERT_EQ(1, listing->m_DirectConnectInfos->Count());
    // The priority travels as a number; the 1 in the reply has to become Relay.
    EXPECT_EQ(ConnectPriority::Relay, (*listing->m_DirectConnectInfos)[0]->m_Priority);
}

TEST_F(MatchmakerClientTests, ADestroyOfAnUnknownMatchCarriesTheZeroToken)
{
    TestWatchdog watchdog("MatchmakerClientTests.ADestroyOfAnUnknownMatchCarriesTheZeroToken", std::chrono::seconds(120));
    const LoopbackTls tls = Tls();
    LoopbackHttpServer server({Reply(R"({"success":true})")}, &tls);
    UseServer(server);
    // The top bit of this id is set, so the form must print it as unsigned: 0xFEDCBA9876543210
    // becomes 18364758544493064720, where a signed conversion would give a negative number.
    ASSERT_NE(nullptr, client->DestroyMatch(NetworkId(0xFEDCBA9876543210ull), 2, recorder->Result()));
    ASSERT_TRUE(WaitForCalls(1));
    EXPECT_TRUE(recorder->m_Success);
    ASSERT_EQ(1u, server.Requests().size());
    const std::string body = BodyOf(server.Requests()[0]);
    // With no token stored for the match, the request still carries a full-length token, unlike
    // the plain 0 of a list or create.
    EXPECT_NE(std::string::npos, body.find("&accessToken=" + kZeroToken + "%3d%3d&domain=2&networkId=18364758544493064720")) << body;
}

TEST_F(MatchmakerClientTests, CreatesAndJoinsKeepTheTokenOfASuccessOnly)
{
    TestWatchdog watchdog("MatchmakerClientTests.CreatesAndJoinsKeepTheTokenOfASuccessOnly", std::chrono::seconds(120));
    uint8_t first[64];
    uint8_t second[64];
    for (int i = 0; i < 64; ++i)
    {
        // The two tokens differ in content, 1 to 64 against 200 down to 137, so the checks below
        // can tell which one was kept.
        first[i] = uint8_t(i + 1);
        second[i] = uint8_t(200 - i);
    }
    const std::string firstText = EncodeBase64(first, 64);
    const std::string secondText = EncodeBase64(second, 64);
    const LoopbackTls tls = Tls();
    // The replies are used in order. The first one fails yet carries a token, which shows that
    // success decides what is kept; the last two name the same match with different tokens.
    LoopbackHttpServer server({Reply(R"({"success":false,"extendedInfo":"full","networkId":11,"accessTokenString":")" + firstText + R"("})"),
                               Reply(R"({"success":true,"networkId":12,"port":7777,"address":"192.0.2.9","accessTokenString":")" + firstText + R"("})"),
                               Reply(R"({"success":true,"networkId":12,"accessTokenString":")" + secondText + R"("})")},
                              &tls);
    UseServer(server);
    Tarnix::String* none = Tarnix::String::New("");
    ASSERT_NE(nullptr, client->CreateMatch(Tarnix::String::New("room"), 4, true, Tarnix::String::New("secret"), none, none, 0, 0, recorder->Joined()));
    ASSERT_TRUE(WaitForCalls(1));
    EXPECT_FALSE(recorder->m_Success);
    EXPECT_EQ("full", Info());
    // A failed create still hands over the match read from the reply, so a callback must look at
    // the success flag and not test for null.
    ASSERT_NE(nullptr, recorder->m_Match);
    EXPECT_EQ(NetworkId(11), recorder->m_Match->m_NetworkId);
    // Looking up an id with no stored token gives an invalid token object, not null.
    EXPECT_FALSE(MatchTokenRegistry::GetAccessToken(NetworkId(11))->IsValid());
    const std::string create = BodyOf(server.Requests()[0]);
    EXPECT_NE(std::string::npos, create.find("&accessToken=0&domain=0&name=room&size=4&advertise=True&password=secret&publicAddress=&privateAddress=&score=0"))
        << create;

    ASSERT_NE(nullptr, client->JoinMatch(NetworkId(12), none, none, none, 0, 0, recorder->Joined()));
    ASSERT_TRUE(WaitForCalls(2));
    EXPECT_TRUE(recorder->m_Success);
    EXPECT_EQ(7777, recorder->m_Match->m_Port);
    EXPECT_EQ(firstText, Tarnix::Utf8Of(recorder->m_Match->m_AccessToken->ToString()));
    ASSERT_NE(nullptr, client->JoinMatch(NetworkId(12), none, none, none, 0, 0, recorder->Joined()));
    ASSERT_TRUE(WaitForCalls(3));
    // The second successful join replaces the token stored for match 12 by the first.
    EXPECT_EQ(secondText, Tarnix::Utf8Of(MatchTokenRegistry::GetAccessToken(NetworkId(12))->ToString()));
}

TEST_F(MatchmakerClientTests, AnHttpErrorAndAMalformedReplyFailWithTheirTexts)
{
    TestWatchdog watchdog("MatchmakerClientTests.AnHttpErrorAndAMalformedReplyFailWithTheirTexts", std::chrono::seconds(120));
    const LoopbackTls tls = Tls();
    LoopbackHttpServer server({Reply("", 503, "Service Unavailable"), Reply("{not json")}, &tls);
    UseServer(server);
    ASSERT_NE(nullptr, client->SetMatchFlag(NetworkId(5), true, 0, recorder->Result()));
    ASSERT_TRUE(WaitForCalls(1));
    EXPECT_FALSE(recorder->m_Success);
    EXPECT_EQ(0u, Info().find("Match request failed: ")) << Info();
    EXPECT_NE(std::string::npos, Info().find("503")) << Info();
    // The 503 reply has an empty body, so the message must end right after its " Reply: " label:
    // the label's last position equals the text's length minus 8.
    EXPECT_EQ(Info().size() - std::string(" Reply: ").size(), Info().rfind(" Reply: ")) << Info();
    ASSERT_NE(nullptr, client->DropConnection(NetworkId(5), NodeId(2), 0, recorder->Result()));
    ASSERT_TRUE(WaitForCalls(2));
    EXPECT_FALSE(recorder->m_Success);
    // This reply has status 200 but cannot be parsed, so it fails with a different text from an
    // HTTP error.
    EXPECT_EQ(0u, Info().find("Match reply could not be read: ")) << Info();
}

TEST_F(MatchmakerClientTests, CredentialsAreNeverSentWithoutHttps)
{
    // Without a TLS argument the server speaks plain HTTP, matching the scheme given below.
    LoopbackHttpServer server({Reply(R"({"success":true})")});
    UseServer(server, "http");
    Tarnix::String* none = Tarnix::String::New("");
    EXPECT_EQ(nullptr, client->CreateMatch(Tarnix::String::New("room"), 2, true, Tarnix::String::New("secret"), none, none, 0, 0, recorder->Joined()));
    // The refusal calls back before CreateMatch returns, so no pumping is needed. Callers must
    // expect their callback to run inside the call.
    EXPECT_EQ(1, recorder->m_Calls);
    EXPECT_FALSE(recorder->m_Success);
    EXPECT_EQ(Texts::kCredentialsNeedHttps, Info());
    ASSERT_NE(nullptr, recorder->m_Match);
    // A stored token is a credential too.
    MatchTokenRegistry::SetAccessToken(NetworkId(99), AccessToken::New(Tarnix::String::New(EncodeBase64(reinterpret_cast<const uint8_t*>(kZeroToken.data()), 64).c_str())));
    EXPECT_EQ(nullptr, client->DestroyMatch(NetworkId(99), 0, recorder->Result()));
    EXPECT_EQ(2, recorder->m_Calls);
    EXPECT_EQ(Texts::kCredentialsNeedHttps, Info());
    // The refusal comes before a connection is opened, not merely before the form is written.
    EXPECT_EQ(0, server.Connections());
    // Without a callback nothing is sent either, and it says so.
    EXPECT_EQ(nullptr, client->ListMatches(0, 1, none, false, 0, 0, nullptr));
}

TEST(AccessTokenTests, Base64FormAndItsRefusals)
{
    // RFC 4648 test vectors.
    const std::pair<const char*, const char*> vectors[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : vectors)
    {
        EXPECT_EQ(encoded, EncodeBase64(reinterpret_cast<const uint8_t*>(plain), std::strlen(plain)));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(DecodeBase64(encoded, bytes)) << encoded;
        EXPECT_EQ(plain, std::string(bytes.begin(), bytes.end()));
    }
    std::vector<uint8_t> bytes;
    // The refused forms are, in order: a length that is no multiple of four, three padding signs,
    // padding followed by more groups, a stray character outside the alphabet, and a digit after
    // padding.
    for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm9v!", "Zm=v"})
        EXPECT_FALSE(DecodeBase64(bad, bytes)) << bad;

    EXPECT_EQ(kZeroToken + "==", Tarnix::Utf8Of(AccessToken::New()->ToString()));
    AccessToken* bad = AccessToken::New(Tarnix::String::New("not base64 at all"));
    EXPECT_FALSE(bad->IsValid());
    // Text that cannot be decoded does not raise; the token is marked invalid but keeps a 64-byte
    // array, so code reading its bytes finds the usual length.
    EXPECT_EQ(64, bad->m_Array->GetLength());
    // Base64 of another length is no token either.
    EXPECT_FALSE(AccessToken::New(Tarnix::String::New("Zm9vYmFy"))->IsValid());
    // A null text, unlike a malformed one, raises an exception.
    EXPECT_EQ("System.ArgumentNullException: Value cannot be null.\nParameter name: s", ScriptKitTest::Raised([] { AccessToken::New(nullptr); }));
    EXPECT_EQ(MatchTokenRegistry::GetSourceId(), MatchTokenRegistry::GetSourceId());
}
} // namespace MatchmakerClientTest

namespace MatchmakerClientTest
{
TEST(MatchTextForms, IdentifiersPasswordsAndTokensAsTheLogsShowThem)
{
    // NewObject is used without a Ctor call here, so fields not set below are still zero or null;
    // the null strings print as empty text.
    auto* join = static_cast<MatchJoinRequest*>(MatchJoinRequest::StaticClass()->NewObject());
    join->m_NetworkId = NetworkId(0x2A);
    join->m_SourceId = SourceId(0xFF);
    Tarnix::Collector::StoreReference(&join->m_Password, Tarnix::String::New("secret"));
    Tarnix::Collector::StoreReference(&join->m_AccessTokenString, Tarnix::String::New("AAAA"));
    // The log form shows only whether a token and a password are present, never their contents.
    // Network and source ids print as 16 hexadecimal digits, so 0x2A ends in 2a after 14 zeros.
    EXPECT_EQ("[SourceID:0x00000000000000ff,ProjectID:,AccessTokenString:True,Domain:0]-NetworkId:0x000000000000002a,PublicAddress:,"
              "PrivateAddress:,Score:0,Password:HAS PASSWORD",
              Tarnix::Utf8Of(join->ToString()));
    auto* drop = static_cast<ConnectionDropRequest*>(ConnectionDropRequest::StaticClass()->NewObject());
    drop->m_NodeId = NodeId(10);
    // A node id prints with four hexadecimal digits, so 10 becomes 0x000a.
    EXPECT_NE(std::string::npos, Tarnix::Utf8Of(drop->ToString()).find(",NodeId:0x000a"));
    auto* joined = static_cast<JoinedMatch*>(JoinedMatch::StaticClass()->NewObject());
    joined->m_NetworkId = NetworkId(42);
    joined->m_NodeId = NodeId(10);
    // A joined match prints its ids in decimal, unlike the requests above: 42 and 10, with no
    // prefix.
    EXPECT_EQ("Address:,Port:0,Domain:0,NetworkId:42,NodeId:10,UsingRelay:False", Tarnix::Utf8Of(joined->ToString()));
    auto* list = static_cast<MatchListResponse*>(MatchListResponse::StaticClass()->NewObject());
    // The list response is constructed before printing, because its text includes the count of its
    // matches.
    list->Ctor();
    EXPECT_EQ("[Success:False,ExtendedInfo:]-Matches.Count:0", Tarnix::Utf8Of(list->ToString()));
    auto* create = static_cast<MatchCreateRequest*>(MatchCreateRequest::StaticClass()->NewObject());
    EXPECT_NE(std::string::npos, Tarnix::Utf8Of(create->ToString()).find(",Password:NO PASSWORD"));
}
} // namespace MatchmakerClientTest
