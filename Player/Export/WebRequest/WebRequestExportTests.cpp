// The 28 internal calls of the web request's script classes, called by their signatures: the
// refusal of a null or released wrapper before anything else happens, the configuration calls
// while Created and after, header validation's codes, the error texts and phrases, the handler
// calls (an empty buffer's bytes, a released handler's), detaching with a zero handler, and the
// begin with its operation, its silent null after an early abort and its exception.
#include "Modules/TrelmWebRequest/Public/DownloadHandlerBuffer.h"
#include "Modules/TrelmWebRequest/Public/TrelmWebRequest.h"
#include "Modules/TrelmWebRequest/Public/UploadHandlerRaw.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/String.h"
#include "Player/Export/ExportTestSupport.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/WebRequest/WebRequestExport.h"
#include "Scripts/Engine/WebRequest/TrelmWebRequest.h"
#include "Scripts/Engine/WebRequest/WebRequestHandlers.h"
#include "Scripts/Engine/WebRequest/WebRequestScriptTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace WebRequestExportTest
{
using ExportTest::RaisedBy;
using ExportTest::Resolve;
using ExportTest::ZeroArguments;
typedef ScriptingObjectPtr Ref;
typedef unsigned char NativeBool;
namespace Networking = TrelmEngine::Networking;

const char* const kCreate = "TrelmEngine.Networking.TrelmWebRequest::Create()";
const char* const kRelease = "TrelmEngine.Networking.TrelmWebRequest::Release()";
const char* const kBegin = "TrelmEngine.Networking.TrelmWebRequest::BeginWebRequest()";
const char* const kAbort = "TrelmEngine.Networking.TrelmWebRequest::Abort()";
const char* const kSetMethod = "TrelmEngine.Networking.TrelmWebRequest::SetMethod(TrelmEngine.Networking.TrelmWebRequest/TrelmWebRequestMethod)";
const char* const kSetCustomMethod = "TrelmEngine.Networking.TrelmWebRequest::SetCustomMethod(System.String)";
const char* const kGetError = "TrelmEngine.Networking.TrelmWebRequest::GetError()";
const char* const kGetUrl = "TrelmEngine.Networking.TrelmWebRequest::GetUrl()";
const char* const kSetUrl = "TrelmEngine.Networking.TrelmWebRequest::SetUrl(System.String)";
const char* const kResponseCode = "TrelmEngine.Networking.TrelmWebRequest::get_responseCode()";
const char* const kIsModifiable = "TrelmEngine.Networking.TrelmWebRequest::get_isModifiable()";
const char* const kIsDone = "TrelmEngine.Networking.TrelmWebRequest::get_isDone()";
const char* const kIsNetworkError = "TrelmEngine.Networking.TrelmWebRequest::get_isNetworkError()";
const char* const kIsHttpError = "TrelmEngine.Networking.TrelmWebRequest::get_isHttpError()";
const char* const kSetChunked = "TrelmEngine.Networking.TrelmWebRequest::SetChunked(System.Boolean)";
const char* const kSetHeader = "TrelmEngine.Networking.TrelmWebRequest::InternalSetRequestHeader(System.String,System.String)";
const char* const kSetUpload = "TrelmEngine.Networking.TrelmWebRequest::SetUploadHandler(TrelmEngine.Networking.UploadHandler)";
const char* const kSetDownload = "TrelmEngine.Networking.TrelmWebRequest::SetDownloadHandler(TrelmEngine.Networking.DownloadHandler)";
const char* const kErrorString = "TrelmEngine.Networking.TrelmWebRequest::GetWebErrorString(TrelmEngine.Networking.TrelmWebRequest/TrelmWebRequestError)";
const char* const kStatusString = "TrelmEngine.Networking.TrelmWebRequest::GetHTTPStatusString(System.Int64)";
const char* const kDownloadRelease = "TrelmEngine.Networking.DownloadHandler::Release()";
const char* const kContentType = "TrelmEngine.Networking.DownloadHandler::GetContentType()";
const char* const kGetBytes = "TrelmEngine.Networking.DownloadHandler::InternalGetByteArray(TrelmEngine.Networking.DownloadHandler)";
const char* const kBufferCreate = "TrelmEngine.Networking.DownloadHandlerBuffer::Create(TrelmEngine.Networking.DownloadHandlerBuffer)";
const char* const kUploadRelease = "TrelmEngine.Networking.UploadHandler::Release()";
const char* const kRawCreate = "TrelmEngine.Networking.UploadHandlerRaw::Create(TrelmEngine.Networking.UploadHandlerRaw,System.Byte[])";
const char* const kRawContentType = "TrelmEngine.Networking.UploadHandlerRaw::InternalSetContentType(System.String)";
const char* const kCertificateRelease = "TrelmEngine.Networking.CertificateHandler::Release()";

std::string Text(Ref string)
{
    return Tarnix::Utf8Of(static_cast<Tarnix::String*>(string));
}

Ref Str(const char* text)
{
    return Tarnix::String::New(text);
}

template<class T>
T* NewScriptObject()
{
    return static_cast<T*>(T::StaticClass()->NewObject());
}

class WebRequestExportTests : public WebScriptTest::Fixture
{
protected:

    // A script request over a new native one; released at the end.
    Networking::TrelmWebRequest* NewRequest()
    {
        auto* request = NewScriptObject<Networking::TrelmWebRequest>();
        request->m_Ptr = Resolve<void*()>(kCreate)();
        m_Requests.push_back(request);
        return request;
    }
    TrelmWebRequest& Native(Networking::TrelmWebRequest* request) { return *static_cast<TrelmWebRequest*>(request->m_Ptr); }

    void TearDown() override
    {
        // Released here, so the wrappers' finalisers find nothing to release again.
        for (Networking::TrelmWebRequest* request : m_Requests)
        {
            Resolve<void(Ref)>(kRelease)(request);
            request->m_Ptr = nullptr;
        }
        Fixture::TearDown();
    }

private:
    std::vector<Networking::TrelmWebRequest*> m_Requests;
};

TEST_F(WebRequestExportTests, EveryInstanceCallRefusesANullOrReleasedWrapperFirst)
{
    const std::vector<ExportTest::RowsOfType> types = {
        {&ZeroArguments<void(Ref)>::Call, {kRelease, kAbort, kDownloadRelease, kUploadRelease, kCertificateRelease}},
        {&ZeroArguments<Ref(Ref)>::Call, {kBegin, kGetUrl, kContentType}},
        {&ZeroArguments<int32_t(Ref, int32_t)>::Call, {kSetMethod}},
        {&ZeroArguments<int32_t(Ref, Ref)>::Call, {kSetCustomMethod, kSetUrl, kSetUpload, kSetDownload}},
        {&ZeroArguments<int32_t(Ref)>::Call, {kGetError}},
        {&ZeroArguments<int64_t(Ref)>::Call, {kResponseCode}},
        {&ZeroArguments<NativeBool(Ref)>::Call, {kIsModifiable, kIsDone, kIsNetworkError, kIsHttpError}},
        {&ZeroArguments<int32_t(Ref, NativeBool)>::Call, {kSetChunked}},
        {&ZeroArguments<int32_t(Ref, Ref, Ref)>::Call, {kSetHeader}},
        {&ZeroArguments<void(Ref, Ref)>::Call, {kRawContentType}},
    };
    const char* const statics[] = {kCreate, kErrorString, kStatusString, kGetBytes, kBufferCreate, kRawCreate};
    Ref released = NewScriptObject<ExportTest::NativeHandle>();
    const InternalCallBindingTable& table = GetWebRequestBindings();
    ASSERT_EQ(28u, table.count);
    size_t instanceCalls = 0;
    for (size_t i = 0; i < table.count; ++i)
    {
        const InternalCallBinding& row = table.bindings[i];
        if (std::find_if(std::begin(statics), std::end(statics), [&](const char* s) { return std::string(s) == row.signature; }) != std::end(statics))
            continue;
        ++instanceCalls;
        ExportTest::ZeroArgumentCall call = ExportTest::FindZeroArgumentCall(types, row.signature);
        ASSERT_NE(nullptr, call) << "no function type listed for " << row.signature;
        for (Ref self : {Ref(nullptr), released})
        {
            const std::string raised = RaisedBy([&] { call(row.function, self); });
            EXPECT_EQ(0u, raised.find("System.ArgumentNullException: ")) << row.signature << ": " << raised;
            EXPECT_NE(std::string::npos, raised.find("_trelm_self")) << row.signature << ": " << raised;
        }
    }
    EXPECT_EQ(22u, instanceCalls);
}

TEST_F(WebRequestExportTests, ConfigurationWhileCreatedAndAfterSending)
{
    Networking::TrelmWebRequest* request = NewRequest();
    EXPECT_EQ("", Text(Resolve<Ref(Ref)>(kGetUrl)(request)));
    EXPECT_EQ(0, Resolve<int64_t(Ref)>(kResponseCode)(request));
    EXPECT_EQ(1, Resolve<NativeBool(Ref)>(kIsModifiable)(request));
    EXPECT_EQ(0, Resolve<NativeBool(Ref)>(kIsDone)(request));

    EXPECT_EQ(0, Resolve<int32_t(Ref, Ref)>(kSetUrl)(request, Str("http://127.0.0.1:1/a")));
    EXPECT_EQ("http://127.0.0.1:1/a", Text(Resolve<Ref(Ref)>(kGetUrl)(request)));
    EXPECT_EQ(0, Resolve<int32_t(Ref, Ref)>(kSetCustomMethod)(request, Str("PATCH")));
    EXPECT_EQ(kWebRequestCustom, Native(request).GetMethod());
    EXPECT_EQ("PATCH", std::string(Native(request).GetCustomMethod().c_str()));
    EXPECT_EQ(0, Resolve<int32_t(Ref, int32_t)>(kSetMethod)(request, 1));
    EXPECT_EQ(kWebRequestPost, Native(request).GetMethod());
    EXPECT_EQ("", std::string(Native(request).GetCustomMethod().c_str()));
    EXPECT_EQ(0, Resolve<int32_t(Ref, NativeBool)>(kSetChunked)(request, 1));

    // Header validation's own codes: a name that is no token, a value with a bare CR, a system name.
    auto setHeader = Resolve<int32_t(Ref, Ref, Ref)>(kSetHeader);
    EXPECT_EQ(0, setHeader(request, Str("X-Empty"), Str("")));
    EXPECT_EQ(32, setHeader(request, Str("a b"), Str("v")));
    EXPECT_EQ(33, setHeader(request, Str("X-A"), Str("a\rb")));
    EXPECT_EQ(34, setHeader(request, Str("Content-Length"), Str("1")));

    // A handler whose wrapper has no native handler detaches the current one.
    auto* buffer = NewScriptObject<Networking::DownloadHandlerBuffer>();
    buffer->m_Ptr = Resolve<void*(Ref)>(kBufferCreate)(buffer);
    ASSERT_NE(nullptr, buffer->m_Ptr);
    EXPECT_EQ(0, Resolve<int32_t(Ref, Ref)>(kSetDownload)(request, buffer));
    EXPECT_EQ(buffer->m_Ptr, Native(request).GetDownloadHandler());
    EXPECT_EQ(0, Resolve<int32_t(Ref, Ref)>(kSetDownload)(request, NewScriptObject<Networking::DownloadHandlerBuffer>()));
    EXPECT_EQ(nullptr, Native(request).GetDownloadHandler());
    Resolve<void(Ref)>(kDownloadRelease)(buffer);
    buffer->m_Ptr = nullptr;

    // Sent (to a port nothing listens on): every setter answers 31 and changes nothing.
    Ref operation = Resolve<Ref(Ref)>(kBegin)(request);
    ASSERT_NE(nullptr, operation);
    EXPECT_TRUE(operation->GetClass() == Networking::TrelmWebRequestAsyncOperation::StaticClass());
    EXPECT_EQ(0, Resolve<NativeBool(Ref)>(kIsModifiable)(request));
    EXPECT_EQ(31, Resolve<int32_t(Ref, Ref)>(kSetUrl)(request, Str("http://127.0.0.1:2/b")));
    EXPECT_EQ("http://127.0.0.1:1/a", Text(Resolve<Ref(Ref)>(kGetUrl)(request)));
    EXPECT_EQ(31, Resolve<int32_t(Ref, int32_t)>(kSetMethod)(request, 0));
    EXPECT_EQ(31, Resolve<int32_t(Ref, Ref)>(kSetCustomMethod)(request, Str("PUT")));
    EXPECT_EQ(31, Resolve<int32_t(Ref, NativeBool)>(kSetChunked)(request, 0));
    EXPECT_EQ(31, setHeader(request, Str("X-B"), Str("v")));
    EXPECT_EQ("System.InvalidOperationException: TrelmWebRequest has already been sent; cannot begin sending the request again",
              RaisedBy([&] { Resolve<Ref(Ref)>(kBegin)(request); }));
    Resolve<void(Ref)>(kAbort)(request);
}

TEST_F(WebRequestExportTests, AnAbortBeforeBeginEndsTheRequestWithoutAnOperation)
{
    Networking::TrelmWebRequest* request = NewRequest();
    Resolve<void(Ref)>(kAbort)(request);
    Ref operation = reinterpret_cast<Ref>(1);
    EXPECT_EQ("", RaisedBy([&] { operation = Resolve<Ref(Ref)>(kBegin)(request); }));
    EXPECT_EQ(nullptr, operation);
    EXPECT_EQ(1, Resolve<NativeBool(Ref)>(kIsDone)(request));
    EXPECT_EQ(1, Resolve<NativeBool(Ref)>(kIsNetworkError)(request));
    EXPECT_EQ(0, Resolve<NativeBool(Ref)>(kIsHttpError)(request));
    EXPECT_EQ(17, Resolve<int32_t(Ref)>(kGetError)(request));
}

TEST_F(WebRequestExportTests, ErrorTextsAndStatusPhrases)
{
    auto errorString = Resolve<Ref(int32_t)>(kErrorString);
    EXPECT_EQ(nullptr, errorString(0));
    EXPECT_EQ("Request aborted", Text(errorString(17)));
    auto statusString = Resolve<Ref(int64_t)>(kStatusString);
    EXPECT_EQ("Not Found", Text(statusString(404)));
    EXPECT_EQ("Unknown HTTP status", Text(statusString(-1)));
}

TEST_F(WebRequestExportTests, HandlerCalls)
{
    // An empty buffer's bytes are an empty array; a released handler's raise.
    auto* buffer = NewScriptObject<Networking::DownloadHandlerBuffer>();
    buffer->m_Ptr = Resolve<void*(Ref)>(kBufferCreate)(buffer);
    auto* bytes = static_cast<Tarnix::ArrayOf<uint8_t>*>(Resolve<Ref(Ref)>(kGetBytes)(buffer));
    ASSERT_NE(nullptr, bytes);
    EXPECT_EQ(0, bytes->GetLength());
    EXPECT_EQ("", Text(Resolve<Ref(Ref)>(kContentType)(buffer)));
    EXPECT_EQ(buffer, static_cast<DownloadHandlerBuffer*>(buffer->m_Ptr)->GetScriptObject());
    Resolve<void(Ref)>(kDownloadRelease)(buffer);
    buffer->m_Ptr = nullptr;
    EXPECT_EQ("System.NullReferenceException: DownloadHandler has already been destroyed", RaisedBy([&] { Resolve<Ref(Ref)>(kGetBytes)(buffer); }));

    // The raw handler copies the bytes (a null array counts as empty) and keeps a content type.
    auto* raw = NewScriptObject<Networking::UploadHandlerRaw>();
    auto* body = Tarnix::ArrayOf<uint8_t>::New(3);
    (*body)[0] = 'a', (*body)[1] = 'b', (*body)[2] = 'c';
    raw->m_Ptr = Resolve<void*(Ref, Ref)>(kRawCreate)(raw, body);
    (*body)[0] = 'z';
    auto& native = *static_cast<UploadHandlerRaw*>(raw->m_Ptr);
    ASSERT_EQ(3u, native.GetRemaining());
    EXPECT_EQ(0, std::memcmp(native.GetData(), "abc", 3));
    Resolve<void(Ref, Ref)>(kRawContentType)(raw, Str("text/plain"));
    EXPECT_EQ("text/plain", std::string(native.GetContentType().c_str()));
    Resolve<void(Ref)>(kUploadRelease)(raw);
    raw->m_Ptr = nullptr;
    auto* empty = NewScriptObject<Networking::UploadHandlerRaw>();
    empty->m_Ptr = Resolve<void*(Ref, Ref)>(kRawCreate)(empty, nullptr);
    EXPECT_EQ(0u, static_cast<UploadHandlerRaw*>(empty->m_Ptr)->GetRemaining());
    Resolve<void(Ref)>(kUploadRelease)(empty);
    empty->m_Ptr = nullptr;
}
} // namespace WebRequestExportTest
