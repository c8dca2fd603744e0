#pragma once
// An asset's resource loader: for a URL of a scheme of the application's own, the bytes come
// from its delegate. Each read of the asset becomes a loading request handed to the delegate on
// its queue; the reader waits until the request is finished (or the delegate declines it). The
// first request asks for the content's information too, with the first two bytes. The delegate
// is not retained. Any thread.

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/NSObject.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class AVAssetResourceLoader;
class AVAssetResourceLoadingRequest;
class MovieByteSource;
class NSData;
class NSError;
class NSURL;

class AVAssetResourceLoaderDelegate
{
public:
    // Any thread (the delegate's queue): true when the delegate answers the request, now or later.
    virtual bool resourceLoaderShouldWaitForLoadingOfRequestedResource(AVAssetResourceLoader* loader, AVAssetResourceLoadingRequest* request) = 0;
    virtual void resourceLoaderDidCancelLoadingRequest(AVAssetResourceLoader* loader, AVAssetResourceLoadingRequest* request) = 0;

protected:
    ~AVAssetResourceLoaderDelegate() = default;
};

class AVAssetResourceLoadingContentInformationRequest : public NSObject
{
public:
    const std::string& contentType() const { return m_ContentType; }
    void setContentType(const char* type) { m_ContentType = type != nullptr ? type : ""; }
    // -1 until set.
    int64_t contentLength() const { return m_ContentLength; }
    void setContentLength(int64_t length) { m_ContentLength = length; }
    bool isByteRangeAccessSupported() const { return m_ByteRangeAccess; }
    void setByteRangeAccessSupported(bool supported) { m_ByteRangeAccess = supported; }

private:
    std::string m_ContentType;
    int64_t m_ContentLength = -1;
    bool m_ByteRangeAccess = false;
};

class AVAssetResourceLoadingDataRequest : public NSObject
{
public:
    AVAssetResourceLoadingDataRequest(int64_t offset, long length) : m_Offset(offset), m_Length(length) {}
    int64_t requestedOffset() const { return m_Offset; }
    long requestedLength() const { return m_Length; }
    // Where the next answered byte goes.
    int64_t currentOffset() const;
    // The bytes are copied out (the data may go once the call returns); more than was asked for
    // is dropped.
    void respondWithData(NSData* data);

    // --- Host side ---
    // The bytes answered so far.
    std::string takeBytes();
    // Runs after each answer with the bytes answered so far (a test cancels from it).
    void hostSetResponseHandler(std::function<void(long answered)> handler) { m_OnResponse = std::move(handler); }

private:
    mutable std::mutex m_Mutex;
    const int64_t m_Offset;
    const long m_Length;
    std::string m_Bytes;
    std::function<void(long)> m_OnResponse;
};

class AVAssetResourceLoadingRequest : public NSObject
{
public:
    // infoRequested: a content-information request goes with it. length 0: no data request.
    AVAssetResourceLoadingRequest(NSURL* url, bool infoRequested, int64_t offset, long length);

    NSURL* URL() const { return m_URL; }
    AVAssetResourceLoadingContentInformationRequest* contentInformationRequest() const { return m_Info; }
    AVAssetResourceLoadingDataRequest* dataRequest() const { return m_Data; }
    void finishLoading();
    void finishLoadingWithError(NSError* error);
    bool isFinished() const;
    bool isCancelled() const;

    // --- Host side ---
    // Marks it cancelled (the delegate hears of it on its queue when it has a loader).
    void hostCancel();
    // Until finished or failed; false when it failed.
    bool hostWaitUntilFinished();

private:
    friend class AVAssetResourceLoader;
    ~AVAssetResourceLoadingRequest() override;

    NSURL* m_URL; // retained
    AVAssetResourceLoadingContentInformationRequest* m_Info = nullptr; // owned
    AVAssetResourceLoadingDataRequest* m_Data = nullptr;               // owned
    mutable std::mutex m_Mutex;
    std::condition_variable m_Done;
    bool m_Finished = false;
    bool m_Failed = false;
    bool m_Cancelled = false;
};

class AVAssetResourceLoader : public NSObject
{
public:
    explicit AVAssetResourceLoader(NSURL* url);
    // The delegate (not retained) and the queue its calls run on; null clears both.
    void setDelegate(AVAssetResourceLoaderDelegate* delegate, dispatch_queue_t queue);
    AVAssetResourceLoaderDelegate* delegate() const;
    dispatch_queue_t delegateQueue() const;

    // --- Host side ---
    // Bytes read through the delegate: null with the reason when there is none or it declines
    // the first request. The loader must outlive the source.
    std::unique_ptr<MovieByteSource> hostOpenByteSource(std::string& error);
    // Hands the request to the delegate on its queue and waits for its end; false when there is
    // no delegate, it declines the request or fails it.
    bool hostLoad(AVAssetResourceLoadingRequest* request);

private:
    ~AVAssetResourceLoader() override;

    mutable std::mutex m_Mutex;
    std::condition_variable m_CallsEnded;
    NSURL* m_URL; // retained
    AVAssetResourceLoaderDelegate* m_Delegate = nullptr;
    dispatch_queue_t m_Queue = nullptr;
    int m_CallsInFlight = 0;
};
