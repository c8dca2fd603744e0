// Web requests through TrelmWebRequest (the platform's URL sessions over the URL-session
// stand-in, the request's steps on the background job queue) beside libcurl's easy interface,
// against one loopback server: 1,000 sequential GETs of 1 KiB, and one download of 64 MiB.
// Each request opens its own connection on both sides (the server closes after one response).
#include "Modules/TrelmWebRequest/Public/DownloadHandlerBuffer.h"
#include "Modules/TrelmWebRequest/Public/TrelmWebRequest.h"
#include "Modules/TrelmWebRequest/Public/TrelmWebRequestManager.h"
#include "PlatformDependent/iPhonePlayer/TrelmWebRequest.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "TestSupport/Web/LoopbackHttpServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>
#include <thread>

namespace
{
constexpr int kSmallGets = 1000;
constexpr size_t kSmallBody = 1024;
// 64 * 2^20 = 67108864 bytes.
constexpr size_t kLargeBody = size_t(64) << 20;

LoopbackResponse Body(size_t size)
{
    LoopbackResponse response;
    response.bodyParts = {std::string(size, 'x')};
    return response;
}

std::string Url(const LoopbackHttpServer& server)
{
    return "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
}

// One request through the engine, waited for on this thread; false unless 200 with the body.
bool EngineGet(const std::string& url, size_t expected)
{
    TrelmWebRequest* request = TrelmWebRequest::Create();
    DownloadHandlerBuffer* download = DownloadHandlerBuffer::Create(nullptr);
    request->SetUrl(url.c_str());
    request->SetDownloadHandler(download);
    // Drops this function's own reference once the request has the handler. From here on the
    // handler is reached through the request.
    download->Release();
    request->Begin();
    while (!request->IsDone())
        std::this_thread::yield();
    // Status and size are read before Release, because the request must not be used after it.
    const bool ok = request->GetResponseCode() == 200 && request->GetDownloadHandler()->GetDataSize() == expected;
    TrelmWebRequest::Release(request);
    return ok;
}

// libcurl may call this many times for one response, so the bytes are appended. Returning any
// count other than size * count would make it abort the transfer.
size_t AppendBody(char* bytes, size_t size, size_t count, void* body)
{
    static_cast<std::string*>(body)->append(bytes, size * count);
    return size * count;
}

bool CurlGet(CURL* curl, const std::string& url, size_t expected)
{
    std::string body;
    // The handle keeps its options between calls, so WRITEDATA has to be set each time: body is a
    // new local string for every request.
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    // Starts at zero so that a failed query cannot look like a 200.
    long code = 0;
    const bool performed = curl_easy_perform(curl) == CURLE_OK;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    return performed && code == 200 && body.size() == expected;
}

void StartEngine()
{
    CreateBackgroundJobQueue();
    GetTrelmWebRequestManager().Initialize();
    // Starts from the current hooks and fills in only the web request part, so the other platform
    // hooks are put back as they were.
    PlatformHooks calls = GetPlatformHooks();
    FillWebRequestCalls(calls.webRequests);
    SetPlatformHooks(calls);
}

template<class Get>
void Run(benchmark::State& state, size_t bodySize, int count, Get get)
{
    // The server starts before the timed loop and lives until Run returns, so its start is not
    // measured.
    LoopbackHttpServer server({Body(bodySize)});
    const std::string url = Url(server);
    for (auto _ : state)
        for (int i = 0; i < count; ++i)
            if (!get(url, bodySize))
            {
                state.SkipWithError("a request failed");
                return;
            }
    // For the small case this is 1000 * 1024 = 1024000 bytes per iteration, counting bodies
    // without headers.
    state.SetBytesProcessed(int64_t(state.iterations()) * count * int64_t(bodySize));
}

void SmallGetsProject(benchmark::State& state)
{
    Run(state, kSmallBody, kSmallGets, &EngineGet);
}

void SmallGetsCurl(benchmark::State& state)
{
    // One handle serves the whole run and is created outside the timing. It is freed after Run,
    // also when Run stops early on a failed request.
    CURL* curl = curl_easy_init();
    Run(state, kSmallBody, kSmallGets, [curl](const std::string& url, size_t size) { return CurlGet(curl, url, size); });
    curl_easy_cleanup(curl);
}

void LargeDownloadProject(benchmark::State& state)
{
    Run(state, kLargeBody, 1, &EngineGet);
}

void LargeDownloadCurl(benchmark::State& state)
{
    CURL* curl = curl_easy_init();
    Run(state, kLargeBody, 1, [curl](const std::string& url, size_t size) { return CurlGet(curl, url, size); });
    curl_easy_cleanup(curl);
}
} // namespace

// Wall time is used because much of the work happens on other threads, which the calling thread's
// CPU time would miss.
BENCHMARK(SmallGetsProject)->Name("SmallGets/project")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SmallGetsCurl)->Name("SmallGets/peer-curl")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LargeDownloadProject)->Name("LargeDownload/project")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LargeDownloadCurl)->Name("LargeDownload/peer-curl")->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    InitializeMainThreadMemory();
    // Done before StartEngine and before any easy handle exists, as libcurl's global setup should
    // precede its other use.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    StartEngine();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    curl_global_cleanup();
    return 0;
}
