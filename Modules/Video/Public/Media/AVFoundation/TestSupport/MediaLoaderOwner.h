#pragma once
// The engine-side playback the media loader serves, as tests and benchmarks play it: it creates
// the loader with its PlayerPriv, records what the callbacks report, flushes the update queue
// once a frame, blits each frame it pulls into its texture, keeps the audio-track records and
// plays again when the loader asks for the deferred play.

#include "Modules/Video/Public/Media/AVFoundation/AVFoundationVideoPlayback.h"

#include <string>
#include <vector>

class CVPixelBuffer;
class Texture2D;

// The pixel buffer's rows into the texture's CPU copy (made the buffer's size, BGRA8, when it is
// not) and uploaded. Only 'BGRA' buffers; false for another format or a texture without a CPU copy.
bool BlitPixelBufferToTexture(CVPixelBuffer* buffer, Texture2D& texture);

class MediaLoaderOwner : public AVFoundationVideoPlayback
{
public:
    explicit MediaLoaderOwner(bool hasSplitAlpha = false);
    // Stops the loader's output before letting it go.
    ~MediaLoaderOwner() override;
    MediaLoaderOwner(const MediaLoaderOwner&) = delete;
    MediaLoaderOwner& operator=(const MediaLoaderOwner&) = delete;

    AVFoundationMediaLoader* loader() const { return m_Priv.loader; }
    // Where pulled frames go; null pulls none.
    void SetTexture(Texture2D* texture) { m_Priv.blitter.texture = texture; }

    // One rendered frame: a main run-loop turn, the update queue flushed, then, with a texture,
    // the frame at the clip time pulled and blitted. True when a new frame was blitted.
    bool Frame();
    // Frames until the loader is ready (at most the given count); its readiness.
    bool FramesUntilReady(int limit = 100);

    bool GetSampleProvidersActive() const override { return true; }
    void PlayDeferred() override;

    // What the callbacks reported.
    std::vector<std::string> errors;
    int ready = 0;
    int ended = 0;
    int seeks = 0;
    int deferredPlays = 0;
    int blittedFrames = 0;

    // A seek completion that counts in seeks (the target is the owner).
    static void OnSeekCompleted(void* target);

private:
    PlayerPriv m_Priv;
};
