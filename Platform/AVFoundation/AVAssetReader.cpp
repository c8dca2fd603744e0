/*
 * Delivers decoded samples from an asset through one worker thread and one small queue per output.
 * startReading opens a separate MovieFile for each output and starts its worker; Decode fills the
 * queue and copyNextSampleBuffer drains it, blocking when it is empty. When an output runs dry it
 * reports back to the reader, which becomes completed after its last output or failed on the first
 * error. Outputs must be added and the time range set before startReading, and a reader cannot be
 * started again.
 */
#include "Platform/AVFoundation/AVAssetReader.h"

#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVError.h"
#include "Platform/AVFoundation/MovieFile.h"
#include "Platform/CoreMedia/CMSampleBuffer.h"
#include "Platform/CoreVideo/CVPixelBuffer.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSError.h"

#include <algorithm>
#include <cstring>
#include <pthread.h>

AVAssetReaderTrackOutput::AVAssetReaderTrackOutput(AVAssetTrack* track, bool settingsTaken)
    : m_Track(static_cast<AVAssetTrack*>(track->retain())), m_SettingsTaken(settingsTaken)
{
}

AVAssetReaderTrackOutput::~AVAssetReaderTrackOutput()
{
    StopDecoding();
    m_Track->release();
}

// Any earlier worker is joined first, so the fields can be reset without the lock. They must be
// set before the thread starts, as it reads them at once.
void AVAssetReaderTrackOutput::StartDecoding(std::unique_ptr<MovieFile> movie)
{
    StopDecoding();
    m_Movie = std::move(movie);
    m_Stop = false;
    m_Ended = false;
    m_Error.clear();
    m_Worker = std::thread([this] { Decode(); });
}

// Can be called repeatedly, and on an output that never started: there is then no thread to join
// and nothing to release. It must not be called with m_Mutex held, because the worker needs that
// mutex to see m_Stop and leave.
void AVAssetReaderTrackOutput::StopDecoding()
{
    {
        // m_Stop is set under the mutex so the worker cannot check it, miss the notification and
        // then sleep forever.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
    }
    m_Changed.notify_all();
    // The join has to precede the cleanup below. The worker uses m_Movie without the lock and may
    // still queue the sample it was decoding, which the loop then releases.
    if (m_Worker.joinable())
        m_Worker.join();
    for (CMSampleBuffer* sample : m_Decoded)
        sample->release();
    m_Decoded.clear();
    m_Movie.reset();
}

void AVAssetReaderTrackOutput::Decode()
{
    pthread_setname_np(pthread_self(), "AVAssetDecode");
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            // With kReadAhead at 3, the worker decodes while 0, 1 or 2 samples are queued and
            // sleeps at 3. Only this thread adds samples, so the queue cannot grow past that.
            m_Changed.wait(lock, [this] { return m_Stop || m_Decoded.size() < kReadAhead; });
            if (m_Stop)
                return;
        }
        std::string error;
        // Decoding runs without the lock, so the caller can take queued samples meanwhile.
        CMSampleBuffer* sample = m_Movie->nextSample(error);
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (sample != nullptr)
                m_Decoded.push_back(sample);
            else
            {
                // A null sample means either the end or a failure. An empty m_Error is what tells
                // copyNextSampleBuffer it was the end.
                m_Ended = true;
                m_Error = error;
            }
        }
        m_Changed.notify_all();
        if (sample == nullptr)
            return;
    }
}

AVAssetReaderTrackOutput* AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(AVAssetTrack* track, NSDictionary* outputSettings)
{
    if (track == nullptr)
        return nullptr;
    // Settings that cannot be met still give an output, but one that canAddOutput refuses. An
    // empty dictionary is accepted, while any setting on an audio track is not.
    bool taken = true;
    if (outputSettings != nullptr)
    {
        // Only the pixel format is read; video decodes to 'BGRA' and nothing else.
        for (const std::string& key : outputSettings->allKeys())
        {
            NSNumber* value = dynamic_cast<NSNumber*>(outputSettings->objectForKey(key.c_str()));
            if (key != kCVPixelBufferPixelFormatTypeKey || value == nullptr || value->longLongValue() != kCVPixelFormatType_32BGRA
                || std::strcmp(track->mediaType(), AVMediaTypeVideo) != 0)
                taken = false;
        }
    }
    return static_cast<AVAssetReaderTrackOutput*>((new AVAssetReaderTrackOutput(track, taken))->autorelease());
}

CMSampleBuffer* AVAssetReaderTrackOutput::copyNextSampleBuffer()
{
    // After the end has been reported the worker is joined, so further calls stop here and the
    // output is not counted as finished twice.
    if (m_Reader == nullptr || m_Reader->m_Status != AVAssetReaderStatusReading || !m_Worker.joinable())
        return nullptr;
    std::string error;
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [this] { return !m_Decoded.empty() || m_Ended; });
        // Queued samples go out before the end or an error is reported. If decoding fails after
        // two samples, two calls return them and the third returns null and fails the reader.
        if (!m_Decoded.empty())
        {
            CMSampleBuffer* sample = m_Decoded.front();
            m_Decoded.pop_front();
            // The queue's reference passes to the caller. The notification wakes a worker that was
            // waiting for room.
            lock.unlock();
            m_Changed.notify_all();
            return sample;
        }
        error = m_Error;
    }
    // The lock's scope has ended by now, as StopDecoding takes the same mutex and joins the
    // worker.
    StopDecoding();
    if (!error.empty())
        m_Reader->Fail(error);
    else
        m_Reader->OutputFinished();
    return nullptr;
}

AVAssetReader::AVAssetReader(AVAsset* asset)
    : m_Asset(static_cast<AVAsset*>(asset->retain())), m_TimeRange(CMTimeRangeMake(kCMTimeZero, kCMTimePositiveInfinity))
{
}

// An output may outlive its reader if someone else retains it. With m_Reader cleared, its
// copyNextSampleBuffer returns null instead of using a destroyed reader.
AVAssetReader::~AVAssetReader()
{
    for (AVAssetReaderTrackOutput* output : m_Outputs)
    {
        output->StopDecoding();
        output->m_Reader = nullptr;
        output->release();
    }
    NSReleaseAndClear(m_Error);
    m_Asset->release();
}

AVAssetReader* AVAssetReader::assetReaderWithAsset(AVAsset* asset, NSError** error)
{
    // The asset's "tracks" key must have loaded already, as nothing here starts or waits for a
    // load.
    if (asset == nullptr || !asset->hasByteSource() || asset->statusOfValueForKey("tracks", nullptr) != AVKeyValueStatusLoaded)
    {
        if (error != nullptr)
            *error = static_cast<NSError*>((new NSError(AVFoundationErrorDomain, AVErrorUnknown, "The asset is no loaded movie file"))->autorelease());
        return nullptr;
    }
    return static_cast<AVAssetReader*>((new AVAssetReader(asset))->autorelease());
}

void AVAssetReader::setTimeRange(CMTimeRange range)
{
    if (m_Status == AVAssetReaderStatusUnknown)
        m_TimeRange = range;
}

// An output belongs to one reader for good, and its track must come from the same asset object,
// not merely from another asset for the same file.
bool AVAssetReader::canAddOutput(AVAssetReaderTrackOutput* output) const
{
    return output != nullptr && m_Status == AVAssetReaderStatusUnknown && output->m_Reader == nullptr && output->m_SettingsTaken
        && output->track()->asset() == m_Asset && output->track()->playable();
}

void AVAssetReader::addOutput(AVAssetReaderTrackOutput* output)
{
    if (!canAddOutput(output))
        return;
    output->retain();
    output->m_Reader = this;
    m_Outputs.push_back(output);
}

bool AVAssetReader::startReading()
{
    // A second call while reading answers true and changes nothing. After completion, failure or
    // cancellation it answers false.
    if (m_Status != AVAssetReaderStatusUnknown)
        return m_Status == AVAssetReaderStatusReading;
    if (m_Outputs.empty())
    {
        Fail("The reader has no output");
        return false;
    }
    const CMTime end = CMTimeRangeGetEnd(m_TimeRange);
    // Every file is opened and positioned before any worker starts, so a failure on a later output
    // leaves no thread running for an earlier one.
    std::vector<std::unique_ptr<MovieFile>> movies;
    for (AVAssetReaderTrackOutput* output : m_Outputs)
    {
        std::string error;
        std::unique_ptr<MovieByteSource> source = m_Asset->openByteSource(error);
        std::unique_ptr<MovieFile> movie = source != nullptr ? MovieFile::open(std::move(source), error) : nullptr;
        // The default range ends at positive infinity, which is not numeric, so kCMTimeInvalid is
        // passed as the end. A range from 2 s lasting 3 s passes 5 s.
        if (movie == nullptr || !movie->startDecoding(output->track()->streamIndex(), m_TimeRange.start, CMTIME_IS_NUMERIC(end) ? end : kCMTimeInvalid, error))
        {
            Fail(error);
            return false;
        }
        movies.push_back(std::move(movie));
    }
    // The status changes before the workers start and does not depend on them, since they never
    // touch the reader.
    m_Status = AVAssetReaderStatusReading;
    for (size_t i = 0; i < m_Outputs.size(); ++i)
        m_Outputs[i]->StartDecoding(std::move(movies[i]));
    return true;
}

// A completed or failed reader keeps its status. Cancelling before the start is final too, as
// startReading then returns false.
void AVAssetReader::cancelReading()
{
    if (m_Status == AVAssetReaderStatusReading || m_Status == AVAssetReaderStatusUnknown)
        m_Status = AVAssetReaderStatusCancelled;
    for (AVAssetReaderTrackOutput* output : m_Outputs)
        output->StopDecoding();
}

// One output's failure ends all of them: their workers are joined and the samples still queued are
// dropped.
void AVAssetReader::Fail(const std::string& reason)
{
    NSReleaseAndClear(m_Error);
    m_Error = new NSError(AVFoundationErrorDomain, AVErrorUnknown, reason);
    m_Status = AVAssetReaderStatusFailed;
    for (AVAssetReaderTrackOutput* output : m_Outputs)
        output->StopDecoding();
}

void AVAssetReader::OutputFinished()
{
    // With two outputs, the first to run dry leaves the reader reading and the second completes
    // it. An output that is never drained therefore keeps the status at reading.
    if (++m_FinishedOutputs == m_Outputs.size() && m_Status == AVAssetReaderStatusReading)
        m_Status = AVAssetReaderStatusCompleted;
}
