// TrelmEngine.Networking's request through its script API against the loopback server: the
// builders (GET, PUT with its body, POST of a form), the method and header setters' refusals,
// the error text of an HTTP and of a network failure, the charset of the text, the operation
// and its completion on the main thread, disposal with and without ownership of the handlers.
#include "Modules/TrelmWebRequest/Public/TrelmWebRequest.h"
#include "Modules/TrelmWebRequest/Public/TrelmWebRequestManager.h"
#include "Modules/TrelmWebRequest/TrelmWebRequestScriptingClasses.h"
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Invocation.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "Runtime/GameCode/AsyncOperation.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/SynchronizationContext.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Platform/Tarnix/String.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Web/LoopbackHttpServer.h"
#include "TestSupport/Web/RefusingLoopbackPort.h"
#include "Scripts/Engine/WebRequest/TrelmWebRequest.h"
#include "Scripts/Engine/WebRequest/WebForm.h"
#include "Scripts/Engine/WebRequest/WebRequestHandlers.h"
#include "Scripts/Engine/WebRequest/WebRequestScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace TrelmWebRequestScriptTest
{
using ExportTest::RaisedBy;
using Tarnix::String;
namespace Networking = TrelmEngine::Networking;
typedef Networking::TrelmWebRequest Request;
typedef Tarnix::ArrayOf<uint8_t> Bytes;

LoopbackResponse Answer(int status, std::vector<std::pair<std::string, std::string>> headers, std::string body)
{
    LoopbackResponse response;
    response.status = status;
    response.headers = std::move(headers);
    response.bodyParts = {std::move(body)};
    return response;
}

Bytes* BytesOf(const std::string& text)
{
    Bytes* bytes = Bytes::New(int32_t(text.size()));
    std::memcpy(bytes->Data(), text.data(), text.size());
    return bytes;
}

std::string TextOf(Bytes* bytes)
{
    return bytes == nullptr ? std::string("<null>") : std::string(reinterpret_cast<const char*>(bytes->Data()), size_t(bytes->GetLength()));
}

String* Str(const std::string& text)
{
    return String::New(text.c_str());
}

class TrelmWebRequestScriptTests : public WebScriptTest::Fixture
{
protected:
    // Sends and serves the main thread until the operation's completion ran.
    void SendAndWait(Request* request)
    {
        Networking::TrelmWebRequestAsyncOperation* operation = request->SendWebRequest();
        ASSERT_NE(nullptr, operation);
        EXPECT_EQ(request, operation->GetWebRequest());
        ASSERT_TRUE(PumpUntil([&] { return request->GetIsDone() && !static_cast<::AsyncOperation*>(operation->m_Ptr)->HasScriptingObject(); }));
    }
};

struct BuilderRow
{
    const char* name;
    LoopbackResponse response;
    std::function<Request*(String* url)> make;
    const char* requestLine;
    std::string bodySeen;
    std::vector<std::string> headersSeen;
    int64_t code;
    bool httpError;
    const char* error; // null: none
    std::string data;
};

TEST_F(TrelmWebRequestScriptTests, BuildersAgainstTheLoopbackServer)
{
    auto form = [] {
        TrelmEngine::WebForm* f = TrelmEngine::WebForm::New();
        f->AddField(Str("name"), Str("Ann Lee"));
        f->AddField(Str("score"), -12);
        return f;
    };
    const BuilderRow rows[] = {
        {"Get", Answer(200, {}, "body"), [](String* url) { return Request::Get(url); }, "GET /p HTTP/1.1", "", {"Content-Length: 0\r\n"}, 200, false,
         nullptr, "body"},
        {"Put with a body", Answer(201, {}, "made"), [](String* url) { return Request::Put(url, BytesOf("12345")); }, "PUT /p HTTP/1.1", "12345",
         {"Content-Type: application/octet-stream\r\n", "Content-Length: 5\r\n"}, 201, false, nullptr, "made"},
        {"Post of a form", Answer(200, {}, "ok"), [&](String* url) { return Request::Post(url, form()); }, "POST /p HTTP/1.1", "name=Ann+Lee&score=-12",
         {"Content-Type: application/x-www-form-urlencoded\r\n"}, 200, false, nullptr, "ok"},
        {"Post of no form: no body", Answer(200, {}, "ok"), [](String* url) { return Request::Post(url, nullptr); }, "POST /p HTTP/1.1", "",
         {"Content-Length: 0\r\n"}, 200, false, nullptr, "ok"},
        {"an HTTP error", Answer(404, {}, "none"), [](String* url) { return Request::Get(url); }, "GET /p HTTP/1.1", "", {}, 404, true,
         "HTTP/1.1 404 Not Found", "none"},
        {"a custom method", Answer(200, {}, ""), [](String* url) { return Request::New(url, Str("patch"), Networking::DownloadHandlerBuffer::New(), nullptr); },
         "PATCH /p HTTP/1.1", "", {}, 200, false, nullptr, ""},
    };
    TestLogCapture log;
    for (const BuilderRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        LoopbackHttpServer server({row.response});
        Request* request = row.make(Str(Url(server, "/p")));
        SendAndWait(request);
        EXPECT_EQ(row.code, request->GetResponseCode());
        EXPECT_EQ(row.httpError, request->GetIsHttpError());
        EXPECT_FALSE(request->GetIsNetworkError());
        if (row.error == nullptr)
            EXPECT_EQ(nullptr, request->GetError());
        else
            EXPECT_EQ(row.error, Tarnix::Utf8Of(request->GetError()));
        EXPECT_EQ(row.data, TextOf(request->GetDownloadHandler()->GetDataProperty()));
        const std::vector<std::string> seen = server.Requests();
        ASSERT_EQ(1u, seen.size());
        EXPECT_EQ(row.requestLine, WebScriptTest::RequestLine(seen[0]));
        EXPECT_EQ(row.bodySeen, WebScriptTest::RequestBody(seen[0]));
        for (const std::string& header : row.headersSeen)
            EXPECT_NE(std::string::npos, seen[0].find(header)) << header << " in " << seen[0];
        request->Dispose();
    }
    EXPECT_TRUE(log.Messages().empty()) << log.Messages()[0];
}

TEST_F(TrelmWebRequestScriptTests, ANetworkFailureHasTheResultsText)
{
    const RefusingLoopbackPort refusing;
    const uint16_t closedPort = refusing.Port();
    Request* request = Request::Get(Str("http://127.0.0.1:" + std::to_string(closedPort) + "/"));
    SendAndWait(request);
    EXPECT_TRUE(request->GetIsNetworkError());
    EXPECT_EQ("Cannot connect to destination host", Tarnix::Utf8Of(request->GetError()));
    request->Dispose();
}

TEST_F(TrelmWebRequestScriptTests, TheTextFollowsTheCharsetAndWarnsOnceForAnUnknownOne)
{
    struct Row
    {
        const char* contentType;
        std::string body;
        std::string text;
        size_t warnings;
    };
    const Row rows[] = {
        {"", "", "", 0},
        {"text/plain", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9", 0},
        {"text/plain; Charset = \"us-ascii\"; x=1", "a\xe9", "a?", 0},
        {"text/plain;charset=utf-16be", std::string("\0h\0i", 4), "hi", 0},
        {"text/html; charset=ISO-8859-1", "caf\xe9", "caf\xc3\xa9", 0},
        {"text/plain; charset='iso-8859-1'", "\xe9", "\xc3\xa9", 0},
        {"text/plain; charset=\"utf-8\" ; format=flowed", "\xe2\x9c\x93", "\xe2\x9c\x93", 0},
        {"text/plain; charset=klingon", "ok", "ok", 1},
        {"text/plain; charset=", "\xc3\xa9", "\xc3\xa9", 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.contentType);
        std::vector<std::pair<std::string, std::string>> headers;
        if (*row.contentType != 0)
            headers.push_back({"Content-Type", row.contentType});
        LoopbackHttpServer server({Answer(200, headers, row.body)});
        Request* request = Request::Get(Str(Url(server)));
        SendAndWait(request);
        TestLogCapture log;
        EXPECT_EQ(row.text, Tarnix::Utf8Of(request->GetDownloadHandler()->GetTextProperty()));
        ASSERT_EQ(row.warnings, log.Messages().size());
        if (row.warnings != 0)
        {
            const std::string type = row.contentType, name = type.substr(type.find('=') + 1);
            EXPECT_EQ(0u, log.Messages()[0].find("Unsupported encoding '" + name + "' ('" + name + "' is not a supported encoding name.); the text is decoded as UTF-8"))
                << log.Messages()[0];
        }
        request->Dispose();
    }
}

TEST_F(TrelmWebRequestScriptTests, SettersRefuseBadArgumentsAndChangesAfterSending)
{
    Request* request = Request::New(Str("http://127.0.0.1:1/"), Str("get"));
    EXPECT_EQ(kWebRequestGet, static_cast<TrelmWebRequest*>(request->m_Ptr)->GetMethod());
    EXPECT_EQ("System.ArgumentException: Cannot set a null or empty request method", RaisedBy([&] { request->SetMethod(Str("")); }));
    EXPECT_EQ("System.ArgumentException: Cannot set a request header with a null or empty name",
              RaisedBy([&] { request->SetRequestHeader(nullptr, Str("v")); }));
    EXPECT_EQ("System.ArgumentException: Cannot set a request header with a null value", RaisedBy([&] { request->SetRequestHeader(Str("X-A"), nullptr); }));
    EXPECT_EQ("", RaisedBy([&] { request->SetRequestHeader(Str("X-Empty"), Str("")); }));
    EXPECT_EQ("System.InvalidOperationException: Cannot override system-specified headers",
              RaisedBy([&] { request->SetRequestHeader(Str("Content-Length"), Str("3")); }));
    EXPECT_EQ("System.ArgumentException: Cannot create a data handler without payload data",
              RaisedBy([&] { Networking::UploadHandlerRaw::New(Bytes::New(0)); }));
    Networking::UploadHandlerRaw* withoutBody = Networking::UploadHandlerRaw::New(nullptr);
    EXPECT_NE(nullptr, withoutBody->m_Ptr);
    withoutBody->Dispose();

    // A refused handler is not remembered.
    Networking::DownloadHandlerBuffer* first = Networking::DownloadHandlerBuffer::New();
    request->SetDownloadHandler(first);
    request->Abort();
    EXPECT_EQ(nullptr, request->SendWebRequest());
    EXPECT_EQ("System.InvalidOperationException: URL can be set only before the request is sent", RaisedBy([&] { request->SetUrl(Str("http://x/")); }));
    EXPECT_EQ("System.InvalidOperationException: The download handler can be set only before the request is sent",
              RaisedBy([&] { request->SetDownloadHandler(Networking::DownloadHandlerBuffer::New()); }));
    EXPECT_EQ(first, request->GetDownloadHandler());
    EXPECT_EQ("Request aborted", Tarnix::Utf8Of(request->GetError()));
    request->Dispose();
}

TEST_F(TrelmWebRequestScriptTests, DisposalTakesOnlyTheOwnedHandlersAndIsIdempotent)
{
    LoopbackHttpServer server({Answer(200, {}, "kept")});
    Networking::DownloadHandlerBuffer* shared = Networking::DownloadHandlerBuffer::New();
    Request* request = Request::New(Str(Url(server)), Str("GET"), shared, nullptr);
    request->SetOwnsDownloadHandler(false);
    SendAndWait(request);
    request->Dispose();
    request->Dispose();
    EXPECT_EQ(nullptr, request->m_Ptr);
    EXPECT_NE(nullptr, shared->m_Ptr);
    EXPECT_EQ("kept", TextOf(shared->GetDataProperty()));
    EXPECT_EQ(0u, std::string(ExportTest::RaisedBy([&] { request->GetIsDone(); })).find("System.ArgumentNullException: "));

    Request* owner = Request::Get(Str(Url(server)));
    Networking::DownloadHandler* owned = owner->GetDownloadHandler();
    owner->Dispose();
    EXPECT_EQ(nullptr, owned->m_Ptr);
    shared->Dispose();
}

// Tests.CompletionWatcher: records each completion with whether its request was done then and
// whether it ran on the main thread.
struct CompletionWatcher : public Tarnix::Object
{
    TARNIX_CLASS(CompletionWatcher, Tarnix::Object)
public:
    static void Record(Tarnix::Object* operation)
    {
        auto* webOperation = static_cast<Networking::TrelmWebRequestAsyncOperation*>(operation);
        s_Seen.push_back({webOperation->GetWebRequest()->GetIsDone(), IsMainThread()});
    }
    static inline std::vector<std::pair<bool, bool>> s_Seen;
};

Tarnix::MulticastDelegate* CompletionHandler()
{
    static const bool s_Registered = [] {
        Tarnix::ClassBuilder<CompletionWatcher>(Tarnix::Image::Create("WebRequestScriptTests.dll"), "Tests", "CompletionWatcher")
            .Method("Record", &CompletionWatcher::Record);
        return true;
    }();
    (void)s_Registered;
    return static_cast<Tarnix::MulticastDelegate*>(
        Tarnix::Delegate::Create(Tarnix::SendOrPostCallback::StaticClass(), nullptr, CompletionWatcher::StaticClass()->FindOwnMethod("Record", 1)));
}

// The operation's completion event runs once, on the main thread, in its jobs, after the request
// finished; a handler added after that runs at once.
TEST_F(TrelmWebRequestScriptTests, TheCompletionEventRunsOnceOnTheMainThreadAfterTheRequest)
{
    LoopbackHttpServer server({Answer(200, {}, "x")});
    Request* request = Request::Get(Str(Url(server)));
    Networking::TrelmWebRequestAsyncOperation* operation = request->SendWebRequest();
    CompletionWatcher::s_Seen.clear();
    operation->AddCompleted(CompletionHandler());
    ASSERT_TRUE(PumpUntil([&] { return !CompletionWatcher::s_Seen.empty(); }));
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    ASSERT_EQ(1u, CompletionWatcher::s_Seen.size());
    EXPECT_TRUE(CompletionWatcher::s_Seen[0].first);
    EXPECT_TRUE(CompletionWatcher::s_Seen[0].second);
    operation->AddCompleted(CompletionHandler());
    EXPECT_EQ(2u, CompletionWatcher::s_Seen.size());
    request->Dispose();
}
// Redirects resolved by WebRequestUtils.RedirectTo, the resolver the module's row installs; a
// Location it cannot parse is logged and ends the request.
TEST_F(TrelmWebRequestScriptTests, RedirectsResolveThroughTheScriptUtilities)
{
    LoopbackResponse moved = Answer(302, {{"Location", "../next?x=1"}}, "");
    LoopbackHttpServer server({moved, Answer(200, {}, "there")});
    Request* request = Request::Get(Str(Url(server, "/a/b")));
    SendAndWait(request);
    EXPECT_EQ(200, request->GetResponseCode());
    EXPECT_EQ("there", TextOf(request->GetDownloadHandler()->GetDataProperty()));
    const std::vector<std::string> seen = server.Requests();
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ("GET /next?x=1 HTTP/1.1", WebScriptTest::RequestLine(seen[1]));
    EXPECT_EQ(Url(server, "/next?x=1"), Tarnix::Utf8Of(request->GetUrl()));
    request->Dispose();

    LoopbackHttpServer badServer({Answer(302, {{"Location", "http://127.0.0.1:99999/"}}, "")});
    TestLogCapture log;
    Request* bad = Request::Get(Str(Url(badServer)));
    SendAndWait(bad);
    EXPECT_TRUE(bad->GetIsNetworkError());
    ASSERT_FALSE(log.Messages().empty());
    EXPECT_EQ(0u, log.Messages()[0].find("TrelmWebRequest redirect failed: UriFormatException: Invalid URI: Invalid port specified.")) << log.Messages()[0];
    EXPECT_EQ(1u, badServer.Requests().size());
    bad->Dispose();
}

// After SendWebRequest each guarded setter raises InvalidOperationException with its own message
// and changes nothing.
TEST_F(TrelmWebRequestScriptTests, GuardedSettersAfterSendingRaiseTheirMessages)
{
    LoopbackResponse slow = Answer(200, {}, "late");
    slow.stallMilliseconds = 300;
    LoopbackHttpServer server({slow});
    Request* request = Request::Get(Str(Url(server)));
    Networking::DownloadHandler* download = request->GetDownloadHandler();
    ASSERT_NE(nullptr, request->SendWebRequest());
    const struct
    {
        const char* what;
        std::function<void()> call;
        const char* raised;
    } rows[] = {
        {"method", [&] { request->SetMethod(Str("POST")); }, "System.InvalidOperationException: Request method can be set only before the request is sent"},
        {"custom method", [&] { request->SetMethod(Str("patch")); }, "System.InvalidOperationException: Request method can be set only before the request is sent"},
        {"url", [&] { request->SetUrl(Str("http://127.0.0.1:1/")); }, "System.InvalidOperationException: URL can be set only before the request is sent"},
        {"chunked transfer", [&] { request->SetChunkedTransfer(true); },
         "System.InvalidOperationException: Chunked transfer can be set only before the request is sent"},
        {"download handler", [&] { request->SetDownloadHandler(nullptr); },
         "System.InvalidOperationException: The download handler can be set only before the request is sent"},
        {"upload handler", [&] { request->SetUploadHandler(nullptr); },
         "System.InvalidOperationException: The upload handler can be set only before the request is sent"},
        {"header", [&] { request->SetRequestHeader(Str("X-A"), Str("1")); },
         "System.InvalidOperationException: Request headers can be set only before the request is sent"},
        {"a second send", [&] { request->SendWebRequest(); },
         "System.InvalidOperationException: TrelmWebRequest has already been sent; cannot begin sending the request again"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.raised, RaisedBy(row.call)) << row.what;
    EXPECT_EQ(download, request->GetDownloadHandler());
    ASSERT_TRUE(PumpUntil([&] { return request->GetIsDone(); }));
    EXPECT_EQ("late", TextOf(download->GetDataProperty()));
    EXPECT_EQ(Url(server), Tarnix::Utf8Of(request->GetUrl()));
    request->Dispose();
}

// Names the native side refuses raise with the refusal's own text; the request keeps going.
TEST_F(TrelmWebRequestScriptTests, RefusedHeadersRaiseWithTheWebErrorText)
{
    LoopbackHttpServer server({Answer(200, {}, "ok")});
    Request* request = Request::Get(Str(Url(server)));
    const std::string overridden = Tarnix::Utf8Of(Request::GetWebErrorString(Request::TrelmWebRequestError(34)));
    const std::string badName = Tarnix::Utf8Of(Request::GetWebErrorString(Request::TrelmWebRequestError(32)));
    const std::string badValue = Tarnix::Utf8Of(Request::GetWebErrorString(Request::TrelmWebRequestError(33)));
    EXPECT_EQ("Cannot override system-specified headers", overridden);
    const struct
    {
        const char* name;
        const char* value;
        std::string text;
    } rows[] = {
        {"Host", "a", overridden}, {"sec-x", "a", overridden}, {"PROXY-y", "a", overridden}, {"Content-Length", "3", overridden},
        {"A B", "a", badName},     {"X-Line", "a\r\nB: c", badValue},
    };
    for (const auto& row : rows)
        EXPECT_EQ("System.InvalidOperationException: " + row.text, RaisedBy([&] { request->SetRequestHeader(Str(row.name), Str(row.value)); }))
            << row.name;
    request->SetRequestHeader(Str("X-Kept"), Str("yes"));
    SendAndWait(request);
    const std::vector<std::string> seen = server.Requests();
    ASSERT_EQ(1u, seen.size());
    EXPECT_NE(std::string::npos, seen[0].find("X-Kept: yes\r\n"));
    EXPECT_EQ(std::string::npos, seen[0].find("sec-x"));
    EXPECT_EQ(std::string::npos, seen[0].find("X-Line"));
    request->Dispose();
}

// A Location naming a local file is answered by the URL utilities as written, and refused by the
// transport: the request ends in a network error and the file's bytes are nowhere.
TEST_F(TrelmWebRequestScriptTests, ARedirectToAFileIsRefusedByTheTransport)
{
    ScratchFolder folder;
    folder.Write("secret.txt", "the secret words");
    const std::string location = "file://" + folder.Path() + "/secret.txt";
    LoopbackHttpServer server({Answer(302, {{"Location", location}}, "moved")});
    Request* request = Request::Get(Str(Url(server)));
    SendAndWait(request);
    EXPECT_TRUE(request->GetIsNetworkError());
    EXPECT_FALSE(request->GetIsHttpError());
    const std::string data = TextOf(request->GetDownloadHandler()->GetDataProperty());
    const std::string error = Tarnix::Utf8Of(request->GetError());
    EXPECT_EQ(std::string::npos, data.find("secret")) << data;
    EXPECT_EQ(std::string::npos, error.find("secret")) << error;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(1u, server.Requests().size());
    request->Dispose();
}

// Disposing a request that is still sending aborts and releases it and disposes the handlers it
// owns; a second Dispose does nothing.
TEST_F(TrelmWebRequestScriptTests, DisposingARunningRequestAbortsIt)
{
    LoopbackResponse slow = Answer(200, {}, "never read");
    slow.stallMilliseconds = 5000;
    LoopbackHttpServer server({slow});
    const size_t before = GetTrelmWebRequestManager().GetRequestCount();
    Request* request = Request::Put(Str(Url(server)), BytesOf("body"));
    Networking::DownloadHandler* download = request->GetDownloadHandler();
    Networking::UploadHandler* upload = request->GetUploadHandler();
    ASSERT_NE(nullptr, request->SendWebRequest());
    ASSERT_TRUE(PumpUntil([&] { return server.Connections() == 1; }));
    request->Dispose();
    EXPECT_EQ(nullptr, request->m_Ptr);
    EXPECT_EQ(nullptr, download->m_Ptr);
    EXPECT_EQ(nullptr, upload->m_Ptr);
    EXPECT_EQ(download, request->GetDownloadHandler()) << "the fields keep their handlers";
    request->Dispose();
    EXPECT_TRUE(PumpUntil([&] { return GetTrelmWebRequestManager().GetRequestCount() <= before; })) << "aborted and released";
}

// Tests.RefusingCertificates: a certificate handler whose override refuses; the engine reaches
// it by name through the module's script-class table, as its transport would.
struct RefusingCertificates : public Networking::CertificateHandler
{
    TARNIX_CLASS(RefusingCertificates, Networking::CertificateHandler)
public:
    bool ValidateCertificate(Bytes* certificateData) override
    {
        ++s_Asked;
        return certificateData != nullptr && certificateData->GetLength() == 3;
    }
    static inline int s_Asked = 0;
};

TEST_F(TrelmWebRequestScriptTests, ValidateCertificateNativeAsksTheOverride)
{
    static const bool s_Registered = [] {
        Tarnix::ClassBuilder<RefusingCertificates>(Tarnix::Image::Create("WebRequestCertificateTests.dll"), "Tests", "RefusingCertificates")
            .Method("ValidateCertificate", &RefusingCertificates::ValidateCertificate, Tarnix::MethodAttributes::Public | Tarnix::MethodAttributes::Virtual);
        return true;
    }();
    (void)s_Registered;
    ScriptingMethodPtr validate = TrelmWebRequestScriptingClasses::GetMethod(TrelmWebRequestScriptingClasses::kValidateCertificateNative);
    ASSERT_NE(nullptr, validate);
    auto ask = [&](Tarnix::Object* handler, Bytes* chain) {
        void* arguments[] = {chain};
        Tarnix::Exception* exception = nullptr;
        Tarnix::Object* answer = Tarnix::Invoke(validate, handler, arguments, &exception);
        EXPECT_EQ(nullptr, exception);
        return answer != nullptr && *static_cast<bool*>(Tarnix::Unbox(answer));
    };
    RefusingCertificates::s_Asked = 0;
    Tarnix::Object* refusing = RefusingCertificates::StaticClass()->NewObject();
    EXPECT_FALSE(ask(refusing, BytesOf("abcd")));
    EXPECT_TRUE(ask(refusing, BytesOf("abc")));
    EXPECT_EQ(2, RefusingCertificates::s_Asked);
    EXPECT_FALSE(ask(Networking::CertificateHandler::StaticClass()->NewObject(), BytesOf("abc"))) << "the base accepts nothing";
    EXPECT_EQ(nullptr, static_cast<Networking::CertificateHandler*>(refusing)->m_Ptr) << "no native part of its own";
}
} // namespace TrelmWebRequestScriptTest
