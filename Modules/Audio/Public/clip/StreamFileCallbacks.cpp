/*
 * Lets the audio kit read a growing download as if it were a file. Open waits until the stream
 * knows its total size and allocates a read state, which the kit hands back as the handle to Read,
 * Seek and finally Close. Read copies what has arrived and answers "not ready" when it has caught
 * up with the download; Seek works once the download is complete. The stream is borrowed
 * throughout, so it must outlive the handle.
 */
#include "Modules/Audio/Public/clip/StreamFileCallbacks.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Interfaces/IWWWStream.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#define TRELM_LOG_SOURCE "Modules/Audio/Public/clip/StreamFileCallbacks"

namespace
{
    // Atomic because the limit can be set on one thread while Open reads it on another.
    std::atomic<double> s_OpenTimeLimit{ 5.0 };

    // One per open handle. The size is fixed at opening; position is the next byte to read and
    // moves in Read and Seek.
    struct StreamReadState
    {
        IWWWStream* stream;
        uint32_t position;
        uint32_t size;
    };

    // Unlocks on every way out of a scope, including the early returns in Open, Read and Seek.
    struct StreamLock
    {
        explicit StreamLock(IWWWStream& stream) : m_Stream(stream) { m_Stream.Lock(); }
        ~StreamLock() { m_Stream.Unlock(); }
        StreamLock(const StreamLock&) = delete;
        StreamLock& operator=(const StreamLock&) = delete;
        IWWWStream& m_Stream;
    };
}

namespace StreamFileCallbacks
{
void SetOpenTimeLimitForTests(double seconds)
{
    s_OpenTimeLimit = seconds;
}

void InstallIn(AudioKit::CreateSoundInfo& info, IWWWStream* stream)
{
    info.fileOpen = &Open;
    info.fileClose = &Close;
    info.fileRead = &Read;
    info.fileSeek = &Seek;
    info.userData = stream;
}

AudioKit::Result Open(const char* name, uint32_t* fileSize, void** handle, void* userData)
{
    // The stream comes from the caller's info, never from the name: a name is any text.
    IWWWStream* stream = static_cast<IWWWStream*>(userData);
    TRELM_ERROR_FAIL_COND_V(stream == nullptr || fileSize == nullptr || handle == nullptr, AudioKit::ResultInvalidParam, "Error obtaining IWWWStream from formatted string: %s",
        name != nullptr ? name : "");
    if (stream->HasError())
        return AudioKit::ResultFileEndOfData;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    for (;;)
    {
        {
            // The lock ends with this block, before the wait below, so that whatever fills the
            // stream can take it.
            StreamLock lock(*stream);
            // The error comes before the size: a failed stream is refused even if its size is
            // known.
            if (stream->HasError())
                return AudioKit::ResultFileEndOfData;
            if (stream->IsTotalSizeKnown())
            {
                *fileSize = stream->GetTotalSize();
                StreamReadState* state = TRELM_NEW(StreamReadState, kMemAudio)();
                state->stream = stream;
                state->position = 0;
                state->size = *fileSize;
                *handle = state;
                return AudioKit::ResultOk;
            }
        }
        const double waited = std::chrono::duration<double>(Clock::now() - start).count();
        const double limit = s_OpenTimeLimit.load();
        if (waited > limit)
        {
            bool headers;
            uint32_t downloaded;
            float progress;
            {
                // The figures are gathered in one lock, so they belong together, and logged after
                // it is released.
                StreamLock lock(*stream);
                headers = stream->AreHeadersComplete();
                downloaded = stream->GetDownloadedBytes();
                progress = stream->GetProgress();
            }
            TRELM_WARNING(
                "Playback of audio clip not yet possible; headers are %sdone, %d/? (%.2f%%) bytes downloaded but size is still not known",
                headers ? "" : "not ", int(downloaded), double(progress) * 100.0);
            return kTimedOut;
        }
        // Waits for what is left of the limit, at least a millisecond: with a limit of 5 s and 4.2
        // s gone, up to 0.8 s. The loop then checks again, since progress need not mean the size
        // is known.
        stream->WaitForProgress(std::max(0.001, limit - waited));
    }
}

AudioKit::Result Close(void* handle, void*)
{
    if (handle == nullptr)
        return AudioKit::ResultInvalidParam;
    // Frees the read state and leaves the stream to its owner.
    TRELM_DELETE(static_cast<StreamReadState*>(handle), kMemAudio);
    return AudioKit::ResultOk;
}

AudioKit::Result Read(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead, void*)
{
    if (handle == nullptr || bytesRead == nullptr)
        return AudioKit::ResultInvalidParam;
    StreamReadState& state = *static_cast<StreamReadState*>(handle);
    *bytesRead = 0;
    if (state.position >= state.size)
        return AudioKit::ResultFileEndOfData;
    StreamLock lock(*state.stream);
    // Bytes beyond the size announced at opening are ignored.
    const uint32_t downloaded = std::min(state.stream->GetDownloadedBytes(), state.size);
    // Nothing new at the position yet: the kit asks again.
    if (downloaded <= state.position)
        return state.stream->HasError() ? AudioKit::ResultFileEndOfData : AudioKit::ResultNotReady;
    // With 8 bytes downloaded and the position at 3, a request for 16 gets 5 and a request for 2
    // gets 2. The copy stays under the lock because the data may change as the download grows.
    const uint32_t count = std::min(downloaded - state.position, size);
    std::memcpy(buffer, state.stream->GetData() + state.position, count);
    state.position += count;
    *bytesRead = count;
    return AudioKit::ResultOk;
}

AudioKit::Result Seek(void* handle, uint32_t position, void*)
{
    if (handle == nullptr)
        return AudioKit::ResultInvalidParam;
    StreamReadState& state = *static_cast<StreamReadState*>(handle);
    StreamLock lock(*state.stream);
    const uint32_t downloaded = state.stream->GetDownloadedBytes();
    // Even a seek back to 0 fails until every byte is there.
    if (downloaded != state.size)
        return kSeekFailed;
    // A position equal to the size is accepted; the next Read then reports the end.
    if (position > downloaded)
        return AudioKit::ResultFileEndOfData;
    state.position = position;
    return AudioKit::ResultOk;
}
} // namespace StreamFileCallbacks
