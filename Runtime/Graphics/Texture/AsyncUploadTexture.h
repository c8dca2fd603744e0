#pragma once
// The texture client of the asynchronous upload manager: a texture with streamed pixels
// becomes a request whose bytes are read into the ring, post-processed on a job (Crunch data)
// and uploaded on the render thread (2-D, 3-D, cube, 2-D array and cube-array textures). A 2-D
// texture the device can make itself (CanCreateTextureAsync) gets its device record on a job;
// without staging the job also creates and fills it, with staging (bit 7) the render thread
// begins the texture, a job fills it and the render thread finishes it once that job is done.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadTypes.h"
#include "Runtime/Threads/AtomicNode.h"

#include <cstdint>

class Texture;

// Request flag bits (bits 0-1: the colour-space index).
constexpr uint8_t kAsyncTextureConvert = 1 << 2;
constexpr uint8_t kAsyncTextureUnscaledCopy = 1 << 3;
constexpr uint8_t kAsyncTextureHasMips = 1 << 4;
constexpr uint8_t kAsyncTextureDownscaleFallback = 1 << 5;
// The device makes the texture from the file's bytes on a job (its upload record).
constexpr uint8_t kAsyncTextureDeviceCreates = 1 << 6;
// That creation is staged: begun on the render thread, filled on a job, finished there again.
constexpr uint8_t kAsyncTextureStagedCreation = 1 << 7;

// mip count 0-7, anisotropy 8-13, dimension 14-17, lightmap format 18-21, filter 22-24, wraps
// U 25-26, V 27-28, W 29-30.
uint32_t PackAsyncTextureSettings(int mipCount, int aniso, int dimension, int lightmapFormat, int filter, int wrapU, int wrapV, int wrapW);
int AsyncTextureMipCount(uint32_t settings);
int AsyncTextureDimension(uint32_t settings);


// Images of one layout in the ring block (data set when the bytes arrive).
struct AsyncTextureImageSet
{
    uint8_t* data = nullptr;
    uint64_t bytesPerImage = 0;
    int32_t width = 0, height = 0;
    int32_t imageCount = 0;
    int32_t format = 0;
};

struct AsyncTextureUploadRequest : AtomicLink
{
    TextureID textureID = 0;
    TextureID unscaledTextureID = 0;
    uint64_t imageSize = 0;
    uint64_t faceSize = 0;
    uint64_t sliceSize = 0;
    int32_t imageCount = 1;
    int32_t arrayLength = 0;
    int32_t width = 0, height = 0, depth = 1;
    int32_t dataWidth = 0, dataHeight = 0;
    float mipBias = 0.0f;
    int32_t format = 0;
    int32_t fallbackFormat = 4;
    uint32_t settings = 0;
    uint8_t flags = 0;
    void* data = nullptr;
    void* ownedData = nullptr;
    uint64_t ownedSize = 0;
    uint32_t fileOffset = 0;
    uint32_t readSize = 0;
    uint32_t totalSize = 0;
    int32_t mipsToSkip = 0;
    core::string path{kMemTexture};
    core::string name{kMemTexture};
    Texture* notifyTexture = nullptr;
    // With flag bit 2: the device-sized images (RGBA32 for block formats) and the stored
    // pixels placed in device-sized images, after the file bytes in the ring block.
    AsyncTextureImageSet deviceSizeImages;
    AsyncTextureImageSet storedSizeImages;
    uint64_t deviceImagesOffset = 0;
    // Post-processing failed: the request completes without an upload.
    bool failed = false;
    // With kAsyncTextureDeviceCreates: the device's upload record (finished on the render
    // thread, also when creation failed) and whether its texture was made.
    void* deviceRecord = nullptr;
    bool deviceCreated = false;
    // Staged creation: the device's handle of the begun texture (null before the begin step
    // and after the finish), the fill job, and whether the begin step ran.
    void* stageHandle = nullptr;
    JobFence fillFence;
    bool stageBegun = false;

    void Clear();
};

namespace AsyncUploadTexture
{
    // Main thread. The null handle when the request cannot be queued (no manager, a read
    // larger than 4 GB).
    AsyncUploadHandle QueueTextureUpload(Texture& texture, int mipsToSkip, bool notifyTexture);
    // The request's ring block size: the file bytes and the extra pixel, rounded up to 4.
    void ComputeBufferSizes(AsyncTextureUploadRequest& request);
}
