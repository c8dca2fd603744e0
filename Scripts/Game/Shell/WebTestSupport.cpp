/*
 * Lets tests run web requests against a loopback server and look at what arrives. The fixture sets
 * up a graphics device, the background job queue, the request manager and the platform's web
 * calls, and its loops run main-thread jobs and frames so that requests can progress. WebRecorder
 * collects textures in a static list that lasts until Clear, and free functions build server
 * answers and split received requests.
 */
#include "Scripts/Game/Shell/WebTestSupport.h"

#include "Modules/TrelmWebRequest/Public/TrelmWebRequestManager.h"
#include "Platform/ServiceKit/ServicePump.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "PlatformDependent/iPhonePlayer/TrelmWebRequest.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Texture.h"
#include "TestSupport/Web/LoopbackHttpServer.h"

#include <chrono>
#include <thread>

namespace GameTest
{
void WebRecorder::OnTexture(TrelmEngine::Texture2D* texture)
{
    if (s_Textures == nullptr)
        Clear();
    s_Textures->Add(texture);
}

// Puts a new list in place rather than emptying the old one; OnTexture uses this to make the
// first.
void WebRecorder::Clear()
{
    Tarnix::Collector::StoreReference(&s_Textures, Tarnix::List<TrelmEngine::Texture2D*>::New());
}

int32_t WebRecorder::Count()
{
    return s_Textures == nullptr ? 0 : s_Textures->Count();
}

// Valid only for an index below Count(), which is 0 while there is no list.
TrelmEngine::Texture2D* WebRecorder::At(int32_t index)
{
    return (*s_Textures)[index];
}

void WebRecorder::Fail(Tarnix::String* text)
{
    Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), Tarnix::Utf8Of(text).c_str());
}

void RegisterWebTestScripts(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<WebRecorder>(game, "GameTest", "WebRecorder")
        .StaticField("textures", &WebRecorder::s_Textures, TrelmEngine::RegistrationHelpers::kPrivateStatic)
        .Method("OnTexture", &WebRecorder::OnTexture).Method("Fail", &WebRecorder::Fail);
    Tarnix::ClassBuilder<UploadRecord>(game, "GameTest", "UploadRecord", TrelmEngine::RegistrationHelpers::kSerializableRecord)
        .Field("name", &UploadRecord::name)
        .Field("score", &UploadRecord::score)
        .Field("online", &UploadRecord::online);
}

TextureDevice::TextureDevice()
{
    SetGfxDevice(&m_Device);
    // Saved before the flags are added, so that the destructor can put the global caps back.
    m_SavedCaps = GetGraphicsCaps();
    for (uint32_t format : {uint32_t(kFormatRGBA8_UNorm), uint32_t(kFormatRGBA8_SRGB)})
        GetGraphicsCaps().formatCaps[format] |= 1u | 2u;
}

TextureDevice::~TextureDevice()
{
    // The device is set to null, not to one that was there before, so two of these must not
    // overlap.
    GetGraphicsCaps() = m_SavedCaps;
    SetGfxDevice(nullptr);
}

void WebFixture::SetUp()
{
    SaveFixture::SetUp();
    device = std::make_unique<TextureDevice>();
    // TearDown leaves the queue in place, so a later test may find it already made.
    if (GetBackgroundJobQueue() == nullptr)
        CreateBackgroundJobQueue();
    GetTrelmWebRequestManager().Initialize();
    // Works on a copy of the current hooks and replaces only the web requests, so the others stay
    // as they were.
    PlatformHooks calls = GetPlatformHooks();
    FillWebRequestCalls(calls.webRequests);
    SetPlatformHooks(calls);
}

void WebFixture::TearDown()
{
    // Comes first, while the device and the base fixture that the running requests may need still
    // exist.
    FinishRequests();
    SaveFixture::TearDown();
    device.reset();
}

// Answers false after 2000 rounds of at least 10 ms, some 20 seconds. The condition is tested
// after the jobs and answers of its round, and a frame runs in every third round.
bool WebFixture::RunUntil(const std::function<bool()>& condition)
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

// Does not sleep, so it gives the network no time of its own; RunUntil is the one that waits.
void WebFixture::RunFrames(int frames)
{
    for (int i = 0; i < frames; ++i)
    {
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        ServiceKit::DrainServiceAnswers();
        Frame();
    }
}

void WebFixture::FinishRequests()
{
    // Bounded to 20000 rounds of at least 1 ms, so a stuck request fails the check below instead
    // of hanging the run.
    for (int i = 0; i < 20000 && GetTrelmWebRequestManager().GetRequestCount() > 0; ++i)
    {
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        if (i % 10 == 0)
            Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(GetTrelmWebRequestManager().GetRequestCount(), 0u);
}

// The path follows the port directly and so must begin with a slash.
std::string WebFixture::Url(const LoopbackHttpServer& server, const char* path)
{
    return "http://127.0.0.1:" + std::to_string(server.Port()) + path;
}

LoopbackResponse Answer(int status, const std::string& body, const char* contentType)
{
    LoopbackResponse response;
    response.status = status;
    // Any status but 200 and 404 gets "Error", another success code included.
    response.reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Error";
    if (contentType != nullptr)
        response.headers.push_back({"Content-Type", contentType});
    if (!body.empty())
        response.bodyParts = {body};
    return response;
}

std::string BodyOf(const std::string& request)
{
    const size_t end = request.find("\r\n\r\n");
    // Skips the four characters of the first blank line; later ones belong to the body. A request
    // without one gives an empty string, just as an empty body does.
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}
} // namespace GameTest
