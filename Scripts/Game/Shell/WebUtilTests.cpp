// The web utility: addresses built from the base (paths, the query mark's two forms), Send's GET
// of the trimmed address with the reply's text to the callback and a failing callback logged,
// and the JSON upload by PUT against loopback servers.
#include "Scripts/Game/Shell/WebUtil.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Events/TrelmAction.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/GameTestScripts.h"
#include "Scripts/Game/Screens/WebRequester.h"
#include "Scripts/Game/Shell/JsonHelper.h"
#include "Scripts/Game/Shell/WebTestSupport.h"
#include "TestSupport/Web/LoopbackHttpServer.h"

#include <gtest/gtest.h>

namespace WebUtilTest
{
using namespace GameTest;
using Game::WebUtil;
using Strings = std::vector<std::string>;
using Tarnix::Collector;

// Each test gets its own WebUtil on a new object. Callbacks are observed through Recorder, whose
// entries Take returns and empties.
class WebUtilTests : public WebFixture
{
protected:
    void SetUp() override
    {
        WebFixture::SetUp();
        // An entry left from an earlier test would end a wait for the first recorded callback at
        // once.
        Take();
        util = NewObject("Web")->AddComponent<WebUtil>();
    }
    void TearDown() override
    {
        Take();
        WebFixture::TearDown();
    }
    void SetBase(const std::string& base) { Collector::StoreReference(&util->baseUrl, Text(base.c_str())); }
    void SetUrl(const std::string& url) { Collector::StoreReference(&util->url, Text(url.c_str())); }
    static WebUtil::TextCallback* Texts(const char* name)
    {
        // Binds Recorder's one-argument "Key", which records the name and the text it was given,
        // as in "got {...}".
        return static_cast<WebUtil::TextCallback*>(NewDelegate(WebUtil::TextCallback::StaticClass(), Recorder::New(name), Recorder::StaticClass(), "Key", 1));
    }
    static WebUtil::Callback* Call(const char* name)
    {
        // The form without an argument records the name alone, so a finished upload shows as
        // "done".
        return static_cast<WebUtil::Callback*>(NewDelegate(WebUtil::Callback::StaticClass(), Recorder::New(name), Recorder::StaticClass(), "Call", 0));
    }

    WebUtil* util = nullptr;
};

TEST_F(WebUtilTests, AddressesTakeTheFirstFormUntilTheQueryMark)
{
    SetBase("https://api.example/v1");
    EXPECT_EQ(util, util->SetPath(Text("scores")));
    EXPECT_EQ("https://api.example/v1/scores", Utf8(util->url));
    // The path holds no mark, so 5 takes the "?" form and the rest take "&". Negative and zero
    // values are written out like others.
    util->SetPath(Text("rooms"), Text("7"))->AddNumberA(5)->AddParam(Text("mode=online"))->AddNumberB(-3)->AddNumberA(0);
    EXPECT_EQ("https://api.example/v1/rooms/7?a=5&mode=online&b=-3&a=0", Utf8(util->url));
    util->SetPath(Text("list"))->AddParam(Text("x"));
    EXPECT_EQ("https://api.example/v1/list?x", Utf8(util->url)) << "a path starts the address anew";

    SetBase("https://api.example/find?q=1");
    // The mark is already in the base, so the number takes "&" even though it is the first
    // parameter after the path.
    util->SetPath(Text("s"))->AddNumberB(2);
    EXPECT_EQ("https://api.example/find?q=1/s&b=2", Utf8(util->url)) << "a base with the mark takes the follow-up form";
}

TEST_F(WebUtilTests, SendRequestsTheTrimmedAddressAndHandsOverTheText)
{
    LoopbackHttpServer server({Answer(200, "{\"rank\":3}", "application/json; charset=utf-8")});
    SetUrl(" \t" + Url(server, "/rank?a=1") + " \n");
    TE::GameObject* requester = Game::WebRequester::GetInstance()->GetGameObject();
    // The hook destroys the requester from inside the callback, so the reply path has to survive
    // losing the object that delivers the reply.
    Recorder::s_Hook = [requester] { TE::Object::DestroyImmediate(requester); };
    util->Send(Texts("got"));
    ASSERT_TRUE(RunUntil([] { return !Recorded().empty(); }));
    EXPECT_EQ(Strings{"got {\"rank\":3}"}, Take());
    ASSERT_EQ(1u, server.Requests().size());
    // A find result of 0 means the request begins with this line, which shows that the spaces, tab
    // and line break around the address were not sent.
    EXPECT_EQ(0u, server.Requests()[0].find("GET /rank?a=1 HTTP/1.1\r\n")) << server.Requests()[0];
    EXPECT_FALSE(Alive(requester)) << "the callback destroyed the requester";

    // The old requester is gone, so this send needs a new one. With no callback to record
    // anything, the connection count tells that the request went out.
    util->Send(nullptr);
    ASSERT_TRUE(RunUntil([&] { return server.Connections() == 2; }));
    // Gives the reply time to be handled, so an error from the null callback would show.
    RunFrames(5);
    EXPECT_EQ(Strings{}, Errors());
}

TEST_F(WebUtilTests, AFailingReplyHandlerIsLoggedAndGoesNoFurther)
{
    LoopbackHttpServer server({Answer(200, "body")});
    SetUrl(Url(server, "/x"));
    // Fail raises with the text it receives, here the reply's body, which is why the logged line
    // ends in "body".
    auto* failing = static_cast<WebUtil::TextCallback*>(
        NewDelegate(WebUtil::TextCallback::StaticClass(), WebRecorder::StaticClass()->NewObject(), WebRecorder::StaticClass(), "Fail", 1));
    util->Send(failing);
    ASSERT_TRUE(RunUntil([this] { return !Errors().empty(); }));
    // More frames after the first error let a repeated one appear; the exact comparison below
    // would then fail.
    RunFrames(3);
    EXPECT_EQ(Strings{std::string(GameNames::kLogWebSendFailed) + "body"}, Errors());
}

TEST_F(WebUtilTests, AnUploadPutsTheRecordsJsonAndCallsBackOnSuccessOnly)
{
    // The answers serve the two uploads in order: success first, then 404.
    LoopbackHttpServer server({Answer(200, "ok"), Answer(404, "no such board")});
    auto* record = static_cast<UploadRecord*>(UploadRecord::StaticClass()->NewObject());
    // The name holds a two-byte and a three-byte character, so a body sized in characters would
    // arrive cut short.
    Collector::StoreReference(&record->name, Text("Zo\xc3\xab \xe2\x98\x85"));
    record->score = 7;
    record->online = true;
    // Spaces before the base and after the last path part test the trimming at both ends of the
    // joined address.
    SetBase("  " + Url(server, "/v1"));
    util->PutJson(record, Text("scores"), Text("42 \n"), Call("done"));
    ASSERT_TRUE(RunUntil([] { return !Recorded().empty(); }));
    EXPECT_EQ(Strings{"done"}, Take());
    ASSERT_EQ(1u, server.Requests().size());
    const std::string request = server.Requests()[0];
    EXPECT_EQ(0u, request.find("PUT /v1/scores/42 HTTP/1.1\r\n")) << request;
    EXPECT_EQ(Utf8(Game::JsonHelper::ToJson(record)), BodyOf(request));
    // Fixes the literal text too, since the comparison above would still hold if ToJson itself
    // changed.
    EXPECT_EQ("{\"name\":\"Zo\xc3\xab \xe2\x98\x85\",\"score\":7,\"online\":true}", BodyOf(request));
    const Strings logged = Logged();
    EXPECT_NE(std::find(logged.begin(), logged.end(), std::string("log: ") + GameNames::kLogWebPutDone), logged.end());

    // Without this the success line would already satisfy the wait for a log entry below.
    ClearLog();
    util->StartCoroutine(util->PutJsonRoutine(record, Text("scores"), Text("43"), Call("done")));
    // The connection is counted before the failure is reported, so the wait needs the log line as
    // well.
    ASSERT_TRUE(RunUntil([&] { return server.Connections() == 2 && !Logged().empty(); }));
    RunFrames(5);
    EXPECT_EQ(Strings{}, Take()) << "no onDone after a failure";
    EXPECT_EQ(Strings{"log: HTTP/1.1 404 Not Found"}, Logged());
}

TEST_F(WebUtilTests, TheUploadRoutineCannotBeReset)
{
    // The routine is never stepped, so the null record and callback go unused. The record type is
    // named because it cannot be deduced from nullptr.
    auto* routine = reinterpret_cast<Game::PutJsonRoutine*>(util->PutJsonRoutine<UploadRecord>(nullptr, Text("a"), Text("b"), nullptr));
    EXPECT_EQ(0u, Raised([routine] { routine->Reset(); }).find("System.NotSupportedException"));
}
} // namespace WebUtilTest
