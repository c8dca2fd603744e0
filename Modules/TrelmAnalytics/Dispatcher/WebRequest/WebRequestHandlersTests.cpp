// The REST client's handlers on their own: the upload handler's reads and chunks over its copy,
// the download handler's forwarding, progress and detaching, and a detach racing the request's end.
#include "Modules/TrelmAnalytics/Dispatcher/RestDownloader.h"
#include "Modules/TrelmAnalytics/Dispatcher/WebRequest/WebRequestDownloadHandler.h"
#include "Modules/TrelmAnalytics/Dispatcher/WebRequest/WebRequestUploadHandler.h"
#include "Modules/TrelmWebRequest/Public/TrelmWebRequest.h"
#include "Modules/TrelmWebRequest/Public/TrelmWebRequestManager.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

namespace
{
// Records what reaches it.
class RecordingDownloader : public RestDownloader
{
public:
    uint64_t Write(const void* bytes, uint64_t length) override
    {
        body.append(static_cast<const char*>(bytes), size_t(length));
        return 0; // takes nothing: the handler still reports the whole length
    }
    void OnContentLength(uint64_t length) override { contentLength = length; }

    std::string body;
    uint64_t contentLength = 0;
};

// Its end blocks until the test lets it go, as a slow listener on the request's worker would.
class HeldDownloader : public RestDownloader
{
public:
    void OnComplete() override
    {
        {
            std::unique_lock lock(m_Lock);
            m_Entered = true;
            m_Changed.notify_all();
            m_Changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_Released; }); // a watchdog, not a timing
        }
        RestDownloader::OnComplete();
        returnedBeforeDetach = !detachReturned.load();
    }
    bool WaitEntered()
    {
        std::unique_lock lock(m_Lock);
        return m_Changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_Entered; });
    }
    void Release()
    {
        std::lock_guard hold(m_Lock);
        m_Released = true;
        m_Changed.notify_all();
    }

    std::atomic<bool> detachReturned{false};
    bool returnedBeforeDetach = false;

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    bool m_Entered = false;
    bool m_Released = false;
};

// Runs the test's own steps at its end and at an abort.
class HookedDownloader : public RestDownloader
{
public:
    void OnComplete() override
    {
        if (onComplete)
            onComplete();
        RestDownloader::OnComplete();
    }
    void OnAbort() override
    {
        if (onAbort)
            onAbort();
        RestDownloader::OnAbort();
    }

    std::function<void()> onComplete, onAbort;
};
} // namespace

TEST(WebRequestUploadHandlerTests, ReadsAndChunksOverItsOwnCopy)
{
    WebRequestUploadHandler* empty = WebRequestUploadHandler::Create(nullptr, 0);
    ASSERT_NE(nullptr, empty);
    char out[16];
    EXPECT_EQ(4294967295u, empty->Read(out, 1, sizeof(out)));
    uint32_t length = 10;
    EXPECT_EQ(nullptr, empty->GetChunk(length));
    EXPECT_EQ(0u, length);
    EXPECT_EQ(1.0f, empty->GetProgress());
    empty->Release();

    std::string body(100, 'a');
    body[40] = 'b';
    WebRequestUploadHandler* handler = WebRequestUploadHandler::Create(body.data(), body.size());
    body.assign(100, 'z'); // the handler keeps its own copy
    length = 10;
    const uint8_t* chunk = handler->GetChunk(length);
    EXPECT_EQ(100u, length) << "every remaining byte, whatever was asked";
    EXPECT_EQ(0u, handler->GetPosition()) << "a chunk does not move the position";
    EXPECT_EQ('a', chunk[0]);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(handler->GetData()) % 16);

    EXPECT_EQ(12u, handler->Read(out, 4, 3));
    EXPECT_EQ(12u, handler->GetPosition());
    handler->Advance(28);
    EXPECT_EQ(60u, handler->GetRemaining());
    EXPECT_EQ('b', handler->GetChunk(length)[0]);
    EXPECT_FLOAT_EQ(0.4f, handler->GetProgress());
    handler->Advance(70);
    EXPECT_EQ(0u, handler->GetRemaining()) << "past the end: nothing remains";
    EXPECT_EQ(0u, handler->Read(out, 1, 4));
    handler->Rewind();
    EXPECT_EQ(100u, handler->GetRemaining());
    handler->Release();
}

TEST(WebRequestDownloadHandlerTests, ForwardsUntilDetachedAndReportsProgress)
{
    GetTrelmWebRequestManager().Initialize();
    TrelmWebRequest* request = TrelmWebRequest::Create();
    ASSERT_NE(nullptr, request);
    RecordingDownloader target;
    WebRequestDownloadHandler* handler = WebRequestDownloadHandler::Create(target, *request);

    EXPECT_EQ(0.5f, handler->GetProgress()) << "no length known yet";
    EXPECT_EQ(5u, handler->ReceiveData("hello", 5));
    EXPECT_EQ(0.5f, handler->GetProgress());
    handler->ReceiveContentLength(20);
    EXPECT_EQ(20u, target.contentLength);
    EXPECT_FLOAT_EQ(0.25f, handler->GetProgress());
    EXPECT_EQ("hello", target.body);
    EXPECT_EQ(nullptr, handler->GetData());
    EXPECT_EQ(5u, handler->GetDataSize());

    handler->OnAbort();
    EXPECT_TRUE(target.IsDone());
    EXPECT_TRUE(target.IsAborted());
    EXPECT_FALSE(handler->IsAborted()) << "the base's aborted flag is not set";
    // The caller's Abort and the request's end on its worker may both tell it: the target hears once.
    target.Reset();
    handler->OnAbort();
    EXPECT_FALSE(target.IsDone()) << "told once";

    target.Reset();
    handler->Detach();
    EXPECT_EQ(0u, handler->ReceiveData("more", 4));
    handler->ReceiveContentLength(99);
    handler->CompleteContent();
    handler->OnAbort();
    EXPECT_EQ("hello", target.body);
    EXPECT_EQ(20u, target.contentLength);
    EXPECT_FALSE(target.IsDone()) << "a detached handler reaches nothing";
    handler->Release();
    TrelmWebRequest::Release(request);
}

// The client detaches and deletes its downloader at shut-down while the request's end may be inside
// it on a worker: the detach returns only once that call has left the target.
TEST(WebRequestDownloadHandlerTests, DetachWaitsForTheEndRunningOnAnotherThread)
{
    GetTrelmWebRequestManager().Initialize();
    TrelmWebRequest* request = TrelmWebRequest::Create();
    ASSERT_NE(nullptr, request);
    HeldDownloader target;
    WebRequestDownloadHandler* handler = WebRequestDownloadHandler::Create(target, *request);

    std::thread worker([handler] { handler->CompleteContent(); });
    ASSERT_TRUE(target.WaitEntered());
    std::thread owner([handler, &target] {
        handler->Detach();
        target.detachReturned = true;
    });
    // Gives a detach that does not wait the time to return early; one that waits cannot.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    target.Release();
    worker.join();
    owner.join();
    EXPECT_TRUE(target.returnedBeforeDetach) << "the detach returned while the target was still in use";
    EXPECT_TRUE(target.IsDone());
    handler->Release();
    TrelmWebRequest::Release(request);
}

// The target reads the request, whose lock the request's worker holds while it tells the handler
// of the end: an abort inside the target on one thread and the end arriving on the worker must
// not wait for each other, and a detach from inside a call does not wait for that call.
TEST(WebRequestDownloadHandlerTests, AnAbortInsideTheTargetAndTheEndOnTheWorkerDoNotWaitForEachOther)
{
    TestWatchdog watchdog("the abort and the end waiting for each other");
    GetTrelmWebRequestManager().Initialize();
    TrelmWebRequest* request = TrelmWebRequest::Create();
    ASSERT_NE(nullptr, request);
    HookedDownloader target;
    WebRequestDownloadHandler* handler = WebRequestDownloadHandler::Create(target, *request);

    std::mutex requestLock; // as the request's own
    std::promise<void> aborting, workerHoldsTheLock;
    target.onAbort = [&] {
        aborting.set_value();
        workerHoldsTheLock.get_future().wait();
        std::lock_guard read(requestLock); // the response code, say
    };
    std::thread aborter([handler] { handler->OnAbort(); });
    aborting.get_future().wait();
    std::thread worker([&] {
        std::lock_guard hold(requestLock);
        workerHoldsTheLock.set_value();
        handler->CompleteContent();
    });
    worker.join();
    aborter.join();
    EXPECT_TRUE(target.IsDone());

    target.Reset();
    target.onAbort = nullptr;
    WebRequestDownloadHandler* again = WebRequestDownloadHandler::Create(target, *request);
    target.onComplete = [again] { again->Detach(); };
    again->CompleteContent();
    EXPECT_TRUE(target.IsDone()) << "the detach inside the end returned";
    again->ReceiveContentLength(5);
    EXPECT_EQ(0u, again->GetDataSize());
    again->Release();
    handler->Release();
    TrelmWebRequest::Release(request);
}
