#pragma once
// The light types of the asynchronous upload pipeline that clients and the device pass around.

#include "Runtime/Jobs/JobFence.h"

#include <cstdint>

class GfxDevice;
struct AsyncUploadRequest;

struct AsyncUploadCallbackArgs
{
    void* userData;
    void* buffer;      // the bytes read
    int32_t readSize;
    void* extraBuffer; // the client's own room after them (null without)
    int32_t extraSize;
};

// What an upload callback answers.
enum AsyncUploadResult
{
    kAsyncUploadDone = 0,
    kAsyncUploadCallAgain = 1,    // again now, within the same time slice
    kAsyncUploadRetryLater = 2    // at the next update
};

struct AsyncUploadCallbacks
{
    // Read thread. success 0: the read failed and the request completes without an upload.
    // Returns the post-processing work (an empty fence when none).
    JobFence (*readDone)(int success, const AsyncUploadCallbackArgs* args) = nullptr;
    // Render thread; an AsyncUploadResult.
    int (*upload)(GfxDevice* device, const AsyncUploadCallbackArgs* args) = nullptr;
    void* userData = nullptr;
};

// Done when the request's generation has moved on. The null handle means nothing is pending.
struct AsyncUploadHandle
{
    AsyncUploadRequest* request = nullptr;
    uint32_t generation = 0;

    bool IsNull() const { return request == nullptr; }
};

struct AsyncUploadSettings
{
    int32_t bufferSizeMB;   // megabytes of the shared ring
    bool persistentBuffer;  // keep the ring of that size between busy periods
};
