#pragma once
// A download stream as other modules see it: bytes arriving from a web request, read while they
// come in. The web module implements it; the audio clips play from one. Any thread: the data and
// the counts are read between Lock and Unlock.

#include <cstdint>

class IWWWStream
{
public:
    virtual void Retain() = 0;
    virtual void Release() = 0;
    virtual bool HasError() const = 0;
    virtual bool IsDone() const = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // Valid while locked.
    virtual const uint8_t* GetData() const = 0;
    virtual uint32_t GetDownloadedBytes() const = 0;
    virtual bool IsTotalSizeKnown() const = 0;
    virtual uint32_t GetTotalSize() const = 0;
    virtual float GetProgress() const = 0; // 0..1
    virtual bool AreHeadersComplete() const = 0;
    // Returns when bytes arrive, the stream fails or finishes, or seconds pass; not locked.
    virtual void WaitForProgress(double seconds) = 0;

protected:
    ~IWWWStream() = default;
};
