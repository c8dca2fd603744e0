#pragma once
// What the stand-in GPU does with texels: a render pass's load actions (clears, the 0xCD of
// "don't care"), its draws (MTLRasterizer.h), its store actions (resolves), and mipmap generation. GPU thread, except the deferred
// store-action setter (the encoding thread).

#include "Platform/Metal/MTLCommandBuffer.h"

#include <string>

constexpr int kMTLStandInDepthAttachment = 8;
constexpr int kMTLStandInStencilAttachment = 9;

// A store action given before endEncoding to an attachment whose pass left it unknown.
void MTLStandInSetDeferredStoreAction(MTLCommandBuffer::RenderPass& pass, int attachment, MTLStoreAction action);
// Load actions, the draws, then store actions. False with a message on misuse.
bool MTLStandInExecuteRenderPass(const MTLCommandBuffer::RenderPass& pass, std::string& message);
// Each level from the one above by a box filter.
bool MTLStandInGenerateMipmaps(const MTLTexture& texture, std::string& message);
// A depth value (clamped to [0, 1]) as a depth format stores it, and back.
void MTLStandInEncodeDepth(const MTLPixelFormatInfo& info, double depth, uint8_t* out);
double MTLStandInDecodeDepth(const MTLPixelFormatInfo& info, const uint8_t* in);
