// JsonObject::ToWebForm posted to a loopback server: the body's fields in order for an object,
// an array, a text holding quotes and a node without values.
#include "Scripts/Game/Online/JsonObject.h"

#include "Modules/TrelmWebRequest/Public/TrelmWebRequestManager.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "PlatformDependent/iPhonePlayer/TrelmWebRequest.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "TestSupport/Web/LoopbackHttpServer.h"
#include "Scripts/Engine/WebRequestWWW/WWW.h"
#include "Scripts/Engine/WebRequest/WebForm.h"
#include "Scripts/Game/GameTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace JsonObjectWebFormTest
{
using namespace GameTest;
using Game::JsonObject;

class JsonObjectWebFormTests : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // Created just when none exists yet, as an earlier test may have left one.
        if (GetBackgroundJobQueue() == nullptr)
            CreateBackgroundJobQueue();
        GetTrelmWebRequestManager().Initialize();
        saved = GetPlatformHooks();
        // The copy keeps the other hooks and gets its own web request calls; saved stays as it was
        // for TearDown to put back.
        PlatformHooks calls = saved;
        FillWebRequestCalls(calls.webRequests);
        SetPlatformHooks(calls);
    }
    void TearDown() override
    {
        FinishRequests();
        SetPlatformHooks(saved);
        GameFixture::TearDown();
    }
    // Every request's last step done on the job queue (it still uses the platform's web calls
    // after its result is read), so the calls may go with the fixture.
    void FinishRequests()
    {
        // With a sleep of at least a millisecond per pass this waits 20 seconds or more before
        // giving up, so a stuck request fails the expectation below instead of hanging the run.
        for (int i = 0; i < 20000 && GetTrelmWebRequestManager().GetRequestCount() > 0; ++i)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            if (i % 10 == 0)
                Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(GetTrelmWebRequestManager().GetRequestCount(), 0u);
    }


    // The body the server received for the form.
    std::string Posted(TE::WebForm* form)
    {
        LoopbackHttpServer server({LoopbackResponse{}});
        const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/form";
        TE::WWW* request = TE::WWW::New(Text(url.c_str()), form);
        for (int i = 0; i < 20000 && !request->GetIsDone(); ++i)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(request->GetIsDone());
        request->Dispose();
        const std::vector<std::string> requests = server.Requests();
        // The marker keeps a request that did not arrive apart from one with an empty body, which
        // is a valid result here.
        if (requests.empty())
            return "<nothing>";
        // The headers end at the first blank line; the 4 steps over its two CR LF pairs.
        const size_t end = requests[0].find("\r\n\r\n");
        return end == std::string::npos ? std::string() : requests[0].substr(end + 4);
    }

    PlatformHooks saved;
};

TEST_F(JsonObjectWebFormTests, FieldsAreTheElementsInOrder)
{
    struct Case
    {
        const char* json;
        const char* body;
    };
    // The parser keeps escapes as written, so the third text still has its backslashes; ToWebForm
    // drops the quotes and the backslashes go out as %5c. The object inside the second case's
    // array keeps its quotes, because they are removed from string elements only. The 7 has no
    // values, so its body is empty.
    const Case cases[] = {
        {R"({"name":"Ann","score":12,"tags":[1,2],"ok":true})", "name=Ann&score=12&tags=%5b1%2c2%5d&ok=true"},
        {R"(["a",3,{"k":"v"}])", "0=a&1=3&2=%7b%22k%22%3a%22v%22%7d"},
        {R"({"quote":"say \"hi\""})", "quote=say+%5chi%5c"},
        {"7", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Posted(JsonObject::FromText(Text(c.json))->ToWebForm()), c.body) << c.json;
}

TEST_F(JsonObjectWebFormTests, AbsentElementsAreSkipped)
{
    JsonObject* node = JsonObject::EmptyArray();
    node->Append(Text("first"));
    node->values->Add(nullptr);
    node->Append(Text("third"));
    // The null uses up index 1 without a field, so the last text is named 2.
    EXPECT_EQ(Posted(node->ToWebForm()), "0=first&2=third");
}
} // namespace JsonObjectWebFormTest
