/*
 * Serves an asset's bytes by turning reads into loading requests that a delegate answers on its
 * dispatch queue. hostOpenByteSource() first asks for the content length, then returns a source
 * whose read() builds a request, sleeps in hostLoad() until it is finished and copies out what
 * respondWithData() stored. The request's condition variable joins the two threads, so a request
 * the delegate accepts must be finished or its reader stays blocked. The loader counts the
 * delegate calls in flight, which lets setDelegate(nullptr) wait for them.
 */
#include "Platform/AVFoundation/AVAssetResourceLoader.h"

#include "Platform/AVFoundation/MovieFile.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSError.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

// --- Requests ---

int64_t AVAssetResourceLoadingDataRequest::currentOffset() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Offset + int64_t(m_Bytes.size());
}

void AVAssetResourceLoadingDataRequest::respondWithData(NSData* data)
{
    if (data == nullptr)
        return;
    long answered = 0;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The inner min keeps the unsigned subtraction from wrapping. With a length of 2 and 1
        // byte stored, room is 1, so an answer of 5 bytes adds only its first.
        const size_t room = size_t(m_Length) - std::min(size_t(m_Length), m_Bytes.size());
        m_Bytes.append(static_cast<const char*>(data->bytes()), std::min(room, data->length()));
        answered = long(m_Bytes.size());
    }
    // Called with the mutex released, as the handler may call currentOffset() or takeBytes(),
    // which lock it again.
    if (m_OnResponse)
        m_OnResponse(answered);
}

std::string AVAssetResourceLoadingDataRequest::takeBytes()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::string bytes;
    // The swap leaves the store empty, and currentOffset() counts from the store, so the bytes are
    // taken once the request has finished.
    bytes.swap(m_Bytes);
    return bytes;
}

AVAssetResourceLoadingRequest::AVAssetResourceLoadingRequest(NSURL* url, bool infoRequested, int64_t offset, long length)
    : m_URL(url != nullptr ? static_cast<NSURL*>(url->retain()) : nullptr)
{
    if (infoRequested)
        m_Info = new AVAssetResourceLoadingContentInformationRequest();
    // A request for no bytes has a null dataRequest(); read() asks for at least one byte and so
    // can use it unchecked.
    if (length > 0)
        m_Data = new AVAssetResourceLoadingDataRequest(offset, length);
}

AVAssetResourceLoadingRequest::~AVAssetResourceLoadingRequest()
{
    NSReleaseAndClear(m_Data);
    NSReleaseAndClear(m_Info);
    NSReleaseAndClear(m_URL);
}

void AVAssetResourceLoadingRequest::finishLoading()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Finished = true;
    }
    m_Done.notify_all();
}

void AVAssetResourceLoadingRequest::finishLoadingWithError(NSError*)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Both flags change under one lock, so a waiter that wakes to a finished request also sees
        // that it failed.
        m_Finished = true;
        m_Failed = true;
    }
    m_Done.notify_all();
}

bool AVAssetResourceLoadingRequest::isFinished() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Finished;
}

bool AVAssetResourceLoadingRequest::isCancelled() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Cancelled;
}

void AVAssetResourceLoadingRequest::hostCancel()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Sets the flag only: a thread in hostWaitUntilFinished() sleeps on until a finish call.
    m_Cancelled = true;
}

bool AVAssetResourceLoadingRequest::hostWaitUntilFinished()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // The predicate returns at once when the finish came before the wait, and there is no time
    // limit.
    m_Done.wait(lock, [this] { return m_Finished; });
    return !m_Failed;
}

// --- The loader ---

namespace
{
// The loader whose delegate this thread is calling now.
thread_local const AVAssetResourceLoader* t_InDelegateOf = nullptr;

// The asset's bytes through the delegate's requests.
class ResourceLoaderSource : public MovieByteSource
{
public:
    ResourceLoaderSource(AVAssetResourceLoader* loader, NSURL* url, int64_t length) : m_Loader(loader), m_URL(url), m_Length(length) {}

    int read(uint8_t* buffer, int size) override
    {
        if (size <= 0 || m_Position >= m_Length)
            return 0;
        // Never asks past the end: at position 990 of 1000, a read of 64 asks for 10.
        const long asked = long(std::min<int64_t>(size, m_Length - m_Position));
        NSStrong<AVAssetResourceLoadingRequest> request(new AVAssetResourceLoadingRequest(m_URL, false, m_Position, asked));
        request->release(); // the strong reference holds it
        if (!m_Loader->hostLoad(request.get()))
            return -1;
        const std::string bytes = request->dataRequest()->takeBytes();
        // A request finished without bytes is an error, since the end of the content was already
        // reported as 0 above.
        if (bytes.empty())
            return -1;
        // respondWithData() keeps no more than was asked for, so this stays within the buffer. A
        // shorter answer is a short read, and the position moves by what came.
        std::memcpy(buffer, bytes.data(), bytes.size());
        m_Position += int64_t(bytes.size());
        return int(bytes.size());
    }
    int64_t seek(int64_t offset, int whence) override
    {
        int64_t target = -1;
        if (whence == SEEK_SET)
            target = offset;
        else if (whence == SEEK_CUR)
            target = m_Position + offset;
        else if (whence == SEEK_END)
            target = m_Length + offset;
        // The end itself is a valid target, where the next read gives 0. An unknown whence leaves
        // -1 and is refused here.
        if (target < 0 || target > m_Length)
            return -1;
        m_Position = target;
        return target;
    }
    int64_t size() override { return m_Length; }

private:
    AVAssetResourceLoader* m_Loader;
    NSURL* m_URL;
    int64_t m_Length;
    int64_t m_Position = 0;
};
} // namespace

AVAssetResourceLoader::AVAssetResourceLoader(NSURL* url) : m_URL(url != nullptr ? static_cast<NSURL*>(url->retain()) : nullptr)
{
}

AVAssetResourceLoader::~AVAssetResourceLoader()
{
    NSReleaseAndClear(m_URL);
}

void AVAssetResourceLoader::setDelegate(AVAssetResourceLoaderDelegate* delegate, dispatch_queue_t queue)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Delegate = delegate;
    // The queue goes with the delegate, so hostLoad() refuses new requests by the queue alone.
    m_Queue = delegate != nullptr ? queue : nullptr;
    // The old delegate may go once this returns: its calls end first (a call clearing it from
    // inside does not wait for itself).
    if (delegate == nullptr && t_InDelegateOf != this)
        m_CallsEnded.wait(lock, [this] { return m_CallsInFlight == 0; });
}

AVAssetResourceLoaderDelegate* AVAssetResourceLoader::delegate() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Delegate;
}

dispatch_queue_t AVAssetResourceLoader::delegateQueue() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Queue;
}

bool AVAssetResourceLoader::hostLoad(AVAssetResourceLoadingRequest* request)
{
    dispatch_queue_t queue = delegateQueue();
    if (queue == nullptr || request == nullptr)
        return false;
    // The block holds both objects because the delegate may finish the request inside its call:
    // the waiting reader then wakes and may drop them while the block still runs.
    NSStrong<AVAssetResourceLoader> self(this);
    NSStrong<AVAssetResourceLoadingRequest> held(request);
    dispatch_async(queue, [self, held] {
        AVAssetResourceLoader* loader = self.get();
        AVAssetResourceLoaderDelegate* delegate = nullptr;
        {
            // Reading the delegate and counting the call are one step under the lock, so a thread
            // clearing the delegate either waits for this call or makes it find null.
            std::lock_guard<std::mutex> lock(loader->m_Mutex);
            delegate = loader->m_Delegate;
            if (delegate != nullptr)
                ++loader->m_CallsInFlight;
        }
        bool answers = false;
        if (delegate != nullptr)
        {
            t_InDelegateOf = loader;
            answers = delegate->resourceLoaderShouldWaitForLoadingOfRequestedResource(loader, held.get());
            t_InDelegateOf = nullptr;
            {
                std::lock_guard<std::mutex> lock(loader->m_Mutex);
                --loader->m_CallsInFlight;
            }
            loader->m_CallsEnded.notify_all();
        }
        // A declined request, or one whose delegate was cleared before the block ran, is failed
        // here to wake the reader.
        if (!answers)
            held->finishLoadingWithError(nullptr);
    });
    return request->hostWaitUntilFinished();
}

std::unique_ptr<MovieByteSource> AVAssetResourceLoader::hostOpenByteSource(std::string& error)
{
    // These two bytes are not kept; the source starts again at offset 0.
    NSStrong<AVAssetResourceLoadingRequest> first(new AVAssetResourceLoadingRequest(m_URL, true, 0, 2));
    first->release();
    if (!hostLoad(first.get()))
    {
        error = "the resource loader's delegate did not answer";
        return nullptr;
    }
    const int64_t length = first->contentInformationRequest()->contentLength();
    // The length is still -1 when the delegate finished without setting it. A length of 0 passes
    // and gives a source that is at its end from the start.
    if (length < 0)
    {
        error = "the resource loader's delegate gave no content length";
        return nullptr;
    }
    return std::make_unique<ResourceLoaderSource>(this, m_URL, length);
}
