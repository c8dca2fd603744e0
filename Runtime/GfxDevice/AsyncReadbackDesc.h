#pragma once
// What an asynchronous read-back copies: a region of a texture level, or a byte range of a
// buffer, into CPU memory the request owns. The device fills destination and then marks its
// GfxAsyncReadbackData complete.

#include <cstdint>

struct AsyncReadbackDesc
{
    int32_t resource = 0;      // texture handle, or the buffer's device handle
    void* destination = nullptr;
    int32_t graphicsFormat = 0;  // delivered format; 0 for a buffer
    int32_t dimension = 0;     // 0 buffer, 1 2-D, 2 3-D, 3 cube, 4 2-D array, 5 cube array
    int32_t x = 0;             // for a buffer: the byte offset
    int32_t y = 0;
    int32_t z = 0;             // faces or slices for cube and array textures
    int32_t width = 0;         // for a buffer: bytes
    int32_t height = 0;
    int32_t depth = 0;
    int32_t mip = 0;
};

static_assert(sizeof(AsyncReadbackDesc) == 56, "the read-back description is 56 bytes");
