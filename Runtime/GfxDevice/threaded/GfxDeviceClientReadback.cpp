// Reading back from the GPU through the client: screenshots and read pixels wait for the
// render thread; a grab into a render texture does not; an asynchronous readback is a wrapper
// the main thread polls, whose status the worker publishes with the count of the request it
// belongs to, so that a status of an older request is never taken for the latest one's.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/AsyncReadbackDesc.h"
#include "Runtime/GfxDevice/threaded/GfxClientRenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandLayouts.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedAsyncReadbackData.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

using namespace GfxCommandStream;

// ---------------------------------------------------------------- synchronous
void GfxDeviceClient::CaptureScreenshot(int x, int y, int width, int height, uint8_t* out)
{
    OutsideRecording outside(*this);
    if (!m_Serialize)
        return m_RealDevice->CaptureScreenshot(x, y, width, height, out);
    WriteCommand(kGfxCmd_CaptureScreenshot);
    // The caller's buffer travels as a bare pointer, so the pixels are written straight into it
    // with no copy in between.
    WriteValue(Stream(), GfxCaptureScreenshotCommand{x, y, width, height, out});
    // The wait is what makes the buffer ready on return and lets the caller free it at once.
    SubmitAndWaitForWorker();
}

bool GfxDeviceClient::ReadPixels(ImageReference* image, int x, int y, int width, int height, int destinationX, int destinationY)
{
    OutsideRecording outside(*this);
    if (!m_Serialize)
        return m_RealDevice->ReadPixels(image, x, y, width, height, destinationX, destinationY);
    // Starts at zero, so the method reports failure unless the worker stores something else
    // through the pointer in the command. The local outlives that write because of the wait below.
    uint8_t result = 0;
    WriteCommand(kGfxCmd_ReadPixels);
    WriteValue(Stream(), GfxReadPixelsCommand{image, {x, y, width, height, destinationX, destinationY}, &result});
    SubmitAndWaitForWorker();
    return result != 0;
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceBase* surface, int x, int y, int width, int height)
{
    if (!m_Serialize)
        return m_RealDevice->GrabIntoRenderTexture(RealSurfaceOf(surface), x, y, width, height);
    WriteCommand(kGfxCmd_GrabIntoRenderTexture);
    // The client's surface is queued unresolved, unlike on the direct path, and no result comes
    // back to the caller.
    WriteValue(Stream(), GfxGrabCommand{surface, x, y, width, height});
    Stream().Submit();
}

// ---------------------------------------------------------------- asynchronous
GfxAsyncReadbackData* GfxDeviceClient::CreateAsyncReadbackData()
{
    // The caller gets the wrapper in both modes, so the other readback methods can cast to it
    // without checking how it was made.
    ThreadedAsyncReadbackData* wrapper = TRELM_NEW(ThreadedAsyncReadbackData, kMemGfxThread)();
    if (!m_Serialize)
    {
        wrapper->real = m_RealDevice->CreateAsyncReadbackData();
        return wrapper;
    }
    WriteCommand(kGfxCmd_CreateAsyncReadbackData);
    // The wrapper is returned before the worker has handled this command. Requests issued right
    // away still work because they are queued behind it in the same stream.
    WriteValue<ThreadedAsyncReadbackData*>(Stream(), wrapper);
    Stream().Submit();
    return wrapper;
}

void GfxDeviceClient::DeleteAsyncReadbackData(GfxAsyncReadbackData* data)
{
    if (data == nullptr)
        return;
    ThreadedAsyncReadbackData* wrapper = static_cast<ThreadedAsyncReadbackData*>(data);
    if (!m_Serialize)
    {
        // The real object goes first, since the pointer to it lives in the wrapper freed next.
        m_RealDevice->DeleteAsyncReadbackData(wrapper->real);
        TRELM_DELETE(wrapper, kMemGfxThread);
        return;
    }
    // The wrapper is the worker's from now on.
    WriteCommand(kGfxCmd_DeleteAsyncReadbackData);
    // The wrapper must not be touched after this: commands queued earlier may still use it, so it
    // can't be freed here.
    WriteValue<ThreadedAsyncReadbackData*>(Stream(), wrapper);
    Stream().Submit();
}

void GfxDeviceClient::RequestAsyncReadbackBuffer(GfxAsyncReadbackData* data, const AsyncReadbackDesc& request)
{
    if (data == nullptr)
        return;
    ThreadedAsyncReadbackData* wrapper = static_cast<ThreadedAsyncReadbackData*>(data);
    if (!m_Serialize)
    {
        m_RealDevice->RequestAsyncReadbackBuffer(wrapper->real, request);
        // Without a worker the status is copied over at once, and a wrapper with no real object
        // reports failure.
        wrapper->status = wrapper->real != nullptr ? wrapper->real->status : GfxAsyncReadbackData::kStatusFailed;
        return;
    }
    // Raised before the command is written so that the request carries its own number. If a second
    // request makes the count 2 while the worker has acknowledged only 1, the counts differ and
    // the older status is ignored.
    ++wrapper->requestCount;
    WriteCommand(kGfxCmd_RequestAsyncReadbackBuffer);
    WriteValue<ThreadedAsyncReadbackData*>(Stream(), wrapper);
    WriteValue(Stream(), request);
    WriteValue<int32_t>(Stream(), wrapper->requestCount);
    Stream().Submit();
    // This field is written on the calling side only in the code here; the worker's answer arrives
    // through publishedStatus and is taken over when the object is updated.
    wrapper->status = GfxAsyncReadbackData::kStatusInProgress;
}

void GfxDeviceClient::UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait)
{
    OutsideRecording outside(*this);
    if (data == nullptr)
        return;
    ThreadedAsyncReadbackData* wrapper = static_cast<ThreadedAsyncReadbackData*>(data);
    if (!m_Serialize)
    {
        m_RealDevice->UpdateAsyncReadbackData(wrapper->real, wait);
        wrapper->status = wrapper->real != nullptr ? wrapper->real->status : GfxAsyncReadbackData::kStatusFailed;
        return;
    }
    for (;;)
    {
        // The count before the status: a matching count comes with its request's status.
        if (wrapper->acknowledgedCount.load(std::memory_order_acquire) == wrapper->requestCount)
            wrapper->status = wrapper->publishedStatus.load(std::memory_order_acquire);
        // A finished or failed request returns here without queueing anything, which is also how
        // the waiting loop ends.
        if (wrapper->status != GfxAsyncReadbackData::kStatusInProgress)
            return;
        WriteCommand(kGfxCmd_UpdateAsyncReadbackData);
        WriteValue<ThreadedAsyncReadbackData*>(Stream(), wrapper);
        WriteValue<uint8_t>(Stream(), wait ? 1 : 0);
        WriteValue<int32_t>(Stream(), wrapper->requestCount);
        // A polling caller leaves with the status still in progress and picks up the answer on a
        // later call.
        if (!wait)
            return;
        // After the worker has caught up, the loop reads the published pair again, and it queues
        // another update if the request is still in progress.
        SubmitAndWaitForWorker();
    }
}
