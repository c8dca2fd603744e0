#pragma once
// BaseWebCamTexture: what a webcam texture answers for its pixel getters, and the copy of its
// current frame into a caller's buffer in any texture format. No webcam exists on this host and
// no subclass is registered outside tests. Main thread.

#include <cstddef>
#include <cstdint>

class BaseWebCamTexture
{
public:
    virtual ~BaseWebCamTexture() = default;

    virtual bool IsPlaying() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // A texture format code.
    virtual int GetPixelFormat() const = 0;
    // The current frame: GetHeight() rows of GetWidth() pixels in GetPixelFormat(), packed.
    virtual const void* GetCurrentFrameData() const = 0;

    // Converts the current frame into destination (packed rows of destinationFormat). False,
    // with an error and the buffer untouched, when the webcam is not running or the buffer
    // cannot hold the frame.
    bool CopyPixels(int destinationFormat, void* destination, size_t destinationSize) const;
};
