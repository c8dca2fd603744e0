#pragma once
// Reading an asset's decoded samples: a reader over a file asset with one output a track, in
// the asset's time range or a part of it. Video tracks decode to 'BGRA' pixel buffers (the only
// pixel format an output takes), audio tracks to interleaved float PCM. Each output decodes on a
// worker thread of its own ("AVAssetDecode"), a few samples ahead of copyNextSampleBuffer, in
// the track's order; cancelling, failing, finishing or releasing the reader ends the workers
// first. One thread at a time calls a reader and its outputs.

#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Foundation/NSObject.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class AVAsset;
class AVAssetTrack;
class AVAssetReader;
class CMSampleBuffer;
class MovieFile;
class NSDictionary;
class NSError;

enum AVAssetReaderStatus : long
{
    AVAssetReaderStatusUnknown = 0,
    AVAssetReaderStatusReading = 1,
    AVAssetReaderStatusCompleted = 2,
    AVAssetReaderStatusFailed = 3,
    AVAssetReaderStatusCancelled = 4,
};

class AVAssetReaderTrackOutput : public NSObject
{
public:
    // outputSettings: null, or kCVPixelBufferPixelFormatTypeKey = 'BGRA' for video.
    static AVAssetReaderTrackOutput* assetReaderTrackOutputWithTrack(AVAssetTrack* track, NSDictionary* outputSettings);
    AVAssetTrack* track() const { return m_Track; }
    // Buffers are never shared with the decoder here, so either answer copies nothing twice.
    void setAlwaysCopiesSampleData(bool copies) { m_AlwaysCopies = copies; }
    bool alwaysCopiesSampleData() const { return m_AlwaysCopies; }
    // The next sample (one reference, the caller releases it), null once the range is read or
    // the reader is not reading (its status then says why).
    CMSampleBuffer* copyNextSampleBuffer();

    // Samples decoded ahead of copyNextSampleBuffer at most.
    static constexpr size_t kReadAhead = 3;

private:
    friend class AVAssetReader;
    AVAssetReaderTrackOutput(AVAssetTrack* track, bool settingsTaken);
    ~AVAssetReaderTrackOutput() override;
    // The worker decodes movie from now on.
    void StartDecoding(std::unique_ptr<MovieFile> movie);
    // Ends the worker and drops what it decoded; nothing is read after.
    void StopDecoding();
    void Decode();

    AVAssetTrack* m_Track; // retained
    bool m_SettingsTaken;
    bool m_AlwaysCopies = true;
    AVAssetReader* m_Reader = nullptr; // not retained: the reader holds its outputs
    std::unique_ptr<MovieFile> m_Movie; // the worker's while it runs
    std::thread m_Worker;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<CMSampleBuffer*> m_Decoded; // one reference each
    bool m_Stop = false;
    bool m_Ended = false;   // the worker has decoded the last sample (or failed)
    std::string m_Error;    // why it failed, when it did
};

class AVAssetReader : public NSObject
{
public:
    // Null with *error (autoreleased) for an asset that is no loaded file.
    static AVAssetReader* assetReaderWithAsset(AVAsset* asset, NSError** error);

    CMTimeRange timeRange() const { return m_TimeRange; }
    // Before startReading only.
    void setTimeRange(CMTimeRange range);
    bool canAddOutput(AVAssetReaderTrackOutput* output) const;
    void addOutput(AVAssetReaderTrackOutput* output);
    // Opens the file for every output; false (status failed, error set) when that fails.
    bool startReading();
    void cancelReading();
    AVAssetReaderStatus status() const { return m_Status; }
    NSError* error() const { return m_Error; }
    AVAsset* asset() const { return m_Asset; }

private:
    friend class AVAssetReaderTrackOutput;
    explicit AVAssetReader(AVAsset* asset);
    ~AVAssetReader() override;
    void Fail(const std::string& reason);
    void OutputFinished();

    AVAsset* m_Asset; // retained
    CMTimeRange m_TimeRange;
    std::vector<AVAssetReaderTrackOutput*> m_Outputs; // held
    AVAssetReaderStatus m_Status = AVAssetReaderStatusUnknown;
    NSError* m_Error = nullptr;
    size_t m_FinishedOutputs = 0;
};
