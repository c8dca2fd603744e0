// A script coroutine over the web request's internal calls: a test behaviour posts a form, yields
// on the operation SendWebRequest hands out, and reads the outcome when the engine resumes it
// after the answer (a 200 with the echoed text, a 404, a closed port); a behaviour destroyed
// while it waits is not resumed.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Scripts/Engine/Core/EngineObjectsTestScripts.h"
#include "Scripts/Engine/WebRequest/TrelmWebRequest.h"
#include "Scripts/Engine/WebRequest/WebForm.h"
#include "Scripts/Engine/WebRequest/WebRequestHandlers.h"
#include "Scripts/Engine/WebRequest/WebRequestScriptTestSupport.h"
#include "TestSupport/Web/LoopbackHttpServer.h"
#include "TestSupport/Web/RefusingLoopbackPort.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

namespace WebRequestCoroutineTest
{
namespace TE = TrelmEngine;
using EngineObjectsTest::Calls;
using EngineObjectsTest::Recorded;
using EngineObjectsTest::Take;
using Tarnix::String;
typedef TE::Networking::TrelmWebRequest Request;

// Tests.WebPostSteps: the coroutine of WebPoster.Post. Its first step sends the form and yields
// the operation; the second records what the request ended with.
class WebPostSteps : public Tarnix::Object
{
    TARNIX_CLASS(WebPostSteps, Tarnix::Object)
public:
    static WebPostSteps* New(String* url)
    {
        auto* steps = static_cast<WebPostSteps*>(StaticClass()->NewObject());
        Tarnix::Collector::StoreReference(&steps->m_Url, url);
        Tarnix::Collector::StoreReference(&s_Last, steps);
        return steps;
    }
    bool MoveNext()
    {
        if (m_State == 0)
        {
            m_State = 1;
            TE::WebForm* form = TE::WebForm::New();
            form->AddField(String::New("name"), String::New("Ann Lee"));
            form->AddField(String::New("score"), 10);
            Tarnix::Collector::StoreReference(&m_Request, Request::Post(m_Url, form));
            Tarnix::Collector::StoreReference(&m_Current, static_cast<Tarnix::Object*>(m_Request->SendWebRequest()));
            Recorded().push_back("sent");
            return true;
        }
        if (m_State == 1)
        {
            m_State = 2;
            Recorded().push_back(std::string("resumed") + (IsMainThread() ? " on the main thread" : " elsewhere") +
                                 " network=" + (m_Request->GetIsNetworkError() ? "1" : "0") + " http=" + (m_Request->GetIsHttpError() ? "1" : "0") +
                                 " code=" + std::to_string(m_Request->GetResponseCode()) + " text=" +
                                 Tarnix::Utf8Of(m_Request->GetDownloadHandler()->GetTextProperty()));
            m_Request->Dispose();
        }
        return false;
    }
    Tarnix::Object* GetCurrent() { return m_Current; }
    void Reset() {}
    Tarnix::IEnumerator* AsEnumerator() { return reinterpret_cast<Tarnix::IEnumerator*>(this); }

    String* m_Url;
    Request* m_Request;
    Tarnix::Object* m_Current;
    int32_t m_State;
    static inline WebPostSteps* s_Last = nullptr; // the last one made, for the tests' clean-up
};

// Tests.WebPoster: a behaviour script that posts a form to a URL from a coroutine.
class WebPoster : public TE::MonoBehaviour
{
    TARNIX_CLASS(WebPoster, TE::MonoBehaviour)
public:
    void Post(String* url) { StartCoroutine(WebPostSteps::New(url)->AsEnumerator()); }
};

void RegisterOnce()
{
    static const bool s_Registered = [] {
        using namespace Tarnix;
        Image* image = Image::Create("WebRequestCoroutineTests.dll");
        ClassBuilder<WebPostSteps>(image, "Tests", "WebPostSteps")
            .Field("m_Url", &WebPostSteps::m_Url)
            .Field("m_Request", &WebPostSteps::m_Request)
            .Field("m_Current", &WebPostSteps::m_Current)
            .Field("m_State", &WebPostSteps::m_State)
            .Interface<IEnumerator>()
            .Method("MoveNext", &WebPostSteps::MoveNext)
            .Method("get_Current", &WebPostSteps::GetCurrent)
            .Method("Reset", &WebPostSteps::Reset);
        ClassBuilder<WebPoster>(image, "Tests", "WebPoster").Method("Post", &WebPoster::Post);
        return true;
    }();
    (void)s_Registered;
}

class WebRequestCoroutineTests : public EngineObjectsTest::Fixture
{
protected:
    void SetUp() override
    {
        EngineObjectsTest::Fixture::SetUp();
        RegisterOnce();
        m_Web.Begin();
    }
    void TearDown() override
    {
        m_Web.End();
        EngineObjectsTest::Fixture::TearDown();
    }
    WebPoster* NewPoster()
    {
        WebPoster* poster = NewWrapped("Poster")->AddComponent<WebPoster>();
        Take();
        return poster;
    }

    WebScriptTest::Environment m_Web;
};

LoopbackResponse Answer(int status, std::string body)
{
    LoopbackResponse response;
    response.status = status;
    response.bodyParts = {std::move(body)};
    return response;
}

// An answer whose body waits for the gate, so a frame surely comes before it whatever the load.
LoopbackResponse HeldAnswer(int status, std::string body, const std::shared_future<void>& gate)
{
    LoopbackResponse response = Answer(status, std::move(body));
    response.bodyGate = gate;
    return response;
}

TEST_F(WebRequestCoroutineTests, ABehaviourResumesAfterTheAnswerWithTheRequestsOutcome)
{
    const RefusingLoopbackPort refusing;
    const uint16_t closedPort = refusing.Port();
    std::promise<void> gates[2];
    const struct
    {
        const char* what;
        std::vector<LoopbackResponse> answers;
        const char* resumed;
        std::promise<void>* gate;
    } rows[] = {
        {"a 200", {HeldAnswer(200, "name=Ann+Lee&score=10", gates[0].get_future().share())},
         "resumed on the main thread network=0 http=0 code=200 text=name=Ann+Lee&score=10", &gates[0]},
        {"a 404", {HeldAnswer(404, "none", gates[1].get_future().share())}, "resumed on the main thread network=0 http=1 code=404 text=none", &gates[1]},
        {"a closed port", {}, "resumed on the main thread network=1 http=0 code=0 text=", nullptr},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        std::unique_ptr<LoopbackHttpServer> server;
        std::string url = "http://127.0.0.1:" + std::to_string(closedPort) + "/echo";
        if (!row.answers.empty())
        {
            server = std::make_unique<LoopbackHttpServer>(row.answers);
            url = WebScriptTest::Fixture::Url(*server, "/echo");
        }
        WebPoster* poster = NewPoster();
        poster->Post(String::New(url.c_str()));
        EXPECT_EQ(Calls{"sent"}, Take()) << "the first step runs at the start";
        // A refused connection answers at once: only a held answer surely comes after a frame.
        if (server != nullptr)
        {
            EXPECT_EQ(Calls{}, Frame()) << "a frame before the answer does not resume it";
            row.gate->set_value();
        }
        // A request that ended before the yield resumes the coroutine on the next frame, one
        // that ends later from its completion job: the wait runs both.
        Calls resumed;
        ASSERT_TRUE(WebScriptTest::Fixture::PumpUntil([&] {
            for (Calls seen : {Take(), Frame()})
                resumed.insert(resumed.end(), seen.begin(), seen.end());
            return !resumed.empty();
        }));
        EXPECT_EQ(Calls{row.resumed}, resumed);
        if (server != nullptr)
        {
            const std::vector<std::string> seen = server->Requests();
            ASSERT_EQ(1u, seen.size());
            EXPECT_EQ("POST /echo HTTP/1.1", WebScriptTest::RequestLine(seen[0]));
            EXPECT_EQ("name=Ann+Lee&score=10", WebScriptTest::RequestBody(seen[0]));
            EXPECT_NE(std::string::npos, seen[0].find("Content-Type: application/x-www-form-urlencoded\r\n")) << seen[0];
        }
    }
}

TEST_F(WebRequestCoroutineTests, ABehaviourDestroyedWhileItWaitsIsNotResumed)
{
    LoopbackResponse slow = Answer(200, "late");
    slow.stallMilliseconds = 200;
    LoopbackHttpServer server({slow});
    WebPoster* poster = NewPoster();
    poster->Post(String::New(WebScriptTest::Fixture::Url(server, "/").c_str()));
    EXPECT_EQ(Calls{"sent"}, Take());
    TE::Object::DestroyImmediate(poster->GetGameObject());
    Request* request = WebPostSteps::s_Last->m_Request;
    ASSERT_TRUE(WebScriptTest::Fixture::PumpUntil([&] { return request->GetIsDone(); }));
    for (int i = 0; i < 10; ++i)
    {
        WebScriptTest::Fixture::PumpUntil([] { return true; });
        Frame();
    }
    EXPECT_EQ(Calls{}, Take());
    EXPECT_EQ(200, request->GetResponseCode());
    request->Dispose();
}
} // namespace WebRequestCoroutineTest
