// WWW against the loopback server through the script classes, the internal calls and the
// platform's URL sessions: GET and form POST with the bodies the server saw, the text by the
// response's charset, HTTP and network errors, a result read too early, and disposal.
#include "Platform/Tarnix/String.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Web/LoopbackHttpServer.h"
#include "TestSupport/Web/RefusingLoopbackPort.h"
#include "Scripts/Engine/WebRequestWWW/WWW.h"
#include "Scripts/Engine/WebRequest/WebForm.h"
#include "Scripts/Engine/WebRequest/WebRequestScriptTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace WWWTest
{
using TrelmEngine::WebForm;
using TrelmEngine::WWW;
using Tarnix::String;

LoopbackResponse Answer(int status, std::vector<std::pair<std::string, std::string>> headers, std::string body)
{
    LoopbackResponse response;
    response.status = status;
    response.headers = std::move(headers);
    response.bodyParts = {std::move(body)};
    return response;
}

class WWWTests : public WebScriptTest::Fixture
{
protected:
    bool WaitDone(WWW* www)
    {
        return PumpUntil([www] { return !www->GetIsWaiting(); });
    }
};

struct WWWRow
{
    const char* name;
    LoopbackResponse response;
    std::function<WWW*(String* url)> start;
    const char* text;
    const char* error; // null: none
    const char* requestLine;
    std::string body;
    std::vector<std::string> headersSeen;
};

TEST_F(WWWTests, GetAndFormPostTable)
{
    auto get = [](String* url) { return WWW::New(url); };
    auto post = [](String* url) {
        WebForm* form = WebForm::New();
        form->AddField(String::New("a"), 1);
        form->AddField(String::New("b"), String::New("x y"));
        form->AddField(String::New("c d"), String::New("\xc3\xa9&="));
        return WWW::New(url, form);
    };
    const WWWRow rows[] = {
        {"GET", Answer(200, {{"Content-Type", "text/plain; charset=utf-8"}}, "hello \xe2\x9c\x93"), get, "hello \xe2\x9c\x93", nullptr,
         "GET /data HTTP/1.1", "", {}},
        {"GET of a 404 keeps its body", Answer(404, {}, "gone"), get, "gone", "HTTP/1.1 404 Not Found", "GET /data HTTP/1.1", "", {}},
        {"GET of a quoted Latin-1 charset", Answer(200, {{"Content-Type", "text/plain; charset='ISO-8859-1'"}}, "caf\xe9"), get, "caf\xc3\xa9", nullptr,
         "GET /data HTTP/1.1", "", {}},
        {"POST of a form", Answer(200, {}, "ok"), post, "ok", nullptr, "POST /data HTTP/1.1", "a=1&b=x+y&c+d=%c3%a9%26%3d",
         {"Content-Type: application/x-www-form-urlencoded\r\n", "Content-Length: 26\r\n"}},
    };
    TestLogCapture log;
    for (const WWWRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        LoopbackHttpServer server({row.response});
        WWW* www = row.start(String::New(Url(server, "/data").c_str()));
        EXPECT_TRUE(www->GetIsWaiting() || www->GetIsDone());
        ASSERT_TRUE(WaitDone(www));
        EXPECT_TRUE(www->GetIsDone());
        EXPECT_EQ(row.text, Tarnix::Utf8Of(www->GetText()));
        String* error = www->GetError();
        if (row.error == nullptr)
            EXPECT_EQ(nullptr, error) << Tarnix::Utf8Of(error);
        else
            EXPECT_EQ(row.error, Tarnix::Utf8Of(error));
        const std::vector<std::string> seen = server.Requests();
        ASSERT_EQ(1u, seen.size());
        EXPECT_EQ(row.requestLine, WebScriptTest::RequestLine(seen[0]));
        EXPECT_EQ(row.body, WebScriptTest::RequestBody(seen[0]));
        for (const std::string& header : row.headersSeen)
            EXPECT_NE(std::string::npos, seen[0].find(header)) << header << " in " << seen[0];
        www->Dispose();
    }
    EXPECT_TRUE(log.Messages().empty()) << log.Messages()[0];
}

TEST_F(WWWTests, ANetworkFailureGivesTheRequestErrorAndNoText)
{
    const RefusingLoopbackPort refusing;
    const uint16_t closedPort = refusing.Port();
    WWW* www = WWW::New(String::New(("http://127.0.0.1:" + std::to_string(closedPort) + "/").c_str()));
    ASSERT_TRUE(WaitDone(www));
    EXPECT_EQ("Cannot connect to destination host", Tarnix::Utf8Of(www->GetError()));
    EXPECT_EQ("", Tarnix::Utf8Of(www->GetText()));
    www->Dispose();
}

TEST_F(WWWTests, AResultReadBeforeTheEndIsEmptyAndLogged)
{
    LoopbackResponse slow = Answer(200, {}, "late");
    slow.stallMilliseconds = 3000;
    LoopbackHttpServer server({slow});
    TestLogCapture log;
    WWW* www = WWW::New(String::New(Url(server).c_str()));
    // A coroutine that yields it keeps waiting: each step answers isWaiting through the class.
    EXPECT_TRUE(www->MoveNext());
    EXPECT_EQ("", Tarnix::Utf8Of(www->GetText()));
    EXPECT_EQ(nullptr, www->GetError());
    ASSERT_EQ(1u, log.Messages().size());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("The download has not finished")) << log.Messages()[0];

    // Disposal aborts the request: the object no longer waits and refuses what reads it.
    www->Dispose();
    EXPECT_FALSE(www->GetIsWaiting());
    EXPECT_FALSE(www->MoveNext());
    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object", ExportTest::RaisedBy([&] { www->GetIsDone(); }));
    www->Dispose();
}
// A local file is read at once: the text is there in the call, with no frame or job run between.
TEST_F(WWWTests, AFileUrlIsReadAtOnce)
{
    // Local files go through the engine's file system, which the player creates at start-up.
    CreateFileSystem();
    ScratchFolder folder;
    folder.Write("words.txt", "local words \xe2\x9c\x93");
    TestLogCapture log;
    WWW* www = WWW::New(String::New(("file://" + folder.Path() + "/words.txt").c_str()));
    EXPECT_EQ("local words \xe2\x9c\x93", Tarnix::Utf8Of(www->GetText()));
    EXPECT_TRUE(www->GetIsDone());
    EXPECT_EQ(nullptr, www->GetError());
    EXPECT_TRUE(log.Messages().empty()) << log.Messages()[0];
    www->Dispose();
    ReleaseFileSystem();
}

// The status error starts at 400; the body of an error is still the text (textures are shown
// through the player, which has a graphics device).
TEST_F(WWWTests, StatusErrorsStartAt400)
{
    const struct
    {
        int status;
        const char* error; // null: none
    } rows[] = {{200, nullptr}, {399, nullptr}, {400, "HTTP/1.1 400 Bad Request"}, {500, "HTTP/1.1 500 Internal Server Error"}};
    for (const auto& row : rows)
    {
        LoopbackHttpServer server({Answer(row.status, {}, "not an image")});
        WWW* www = WWW::New(String::New(Url(server).c_str()));
        ASSERT_TRUE(WaitDone(www));
        String* error = www->GetError();
        if (row.error == nullptr)
            EXPECT_EQ(nullptr, error) << row.status << " " << Tarnix::Utf8Of(error);
        else
            EXPECT_EQ(row.error, Tarnix::Utf8Of(error)) << row.status;
        EXPECT_EQ("not an image", Tarnix::Utf8Of(www->GetText())) << row.status;
        www->Dispose();
    }
}
} // namespace WWWTest
