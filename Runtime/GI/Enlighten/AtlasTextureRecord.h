#pragma once
// One shared output atlas: the three textures every system of the atlas writes into, and how
// many system outputs are bound to it. The kit's threads set the flags after a solve and drop
// bindings when they destroy a system; the main thread reads and clears the flags and frees the
// record once nothing is bound, so both are atomic. The kit writes a solve's texels into the
// output images while the main thread may be uploading them: both hold imageLock.

#include <atomic>
#include <cstdint>
#include <mutex>

struct AtlasTextureRecord
{
    enum { kIrradiance = 0, kDirectionality = 1, kSystemImage = 2, kTextureCount = 3 };

    int32_t textures[kTextureCount] = {};   // instance IDs, 0 while not made
    std::atomic<uint8_t> needsUpload[kTextureCount] = {};
    std::atomic<uint8_t> hasContent[kTextureCount] = {};
    std::atomic<int32_t> bindingCount {1};  // the binding that creates the record
    int32_t secondCount = 0;
    std::mutex imageLock;
};
