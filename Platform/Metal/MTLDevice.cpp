#include "Platform/Metal/MTLDevice.h"

#include "Platform/Foundation/NSError.h"
#include "Platform/Metal/MTLCommandBuffer.h"
#include "Platform/Metal/MTLStandInInternal.h"

#include <algorithm>
#include <cstring>

namespace
{
    // Largest buffer and texture memory the stand-in makes (the platform's own limits are of
    // this order); larger requests answer null.
    constexpr NSUInteger kMaxBufferLength = 256ull << 20;
    // Also the upper limit for a heap's size in newHeapWithDescriptor.
    constexpr NSUInteger kMaxTextureBytes = 1ull << 30;
    constexpr NSUInteger kMaxTextureSize = 16384, kMax3DTextureSize = 2048, kMaxArrayLength = 2048;

    // Does nothing when the caller passed no error slot, so callers need not test it first.
    // Pipeline failures and injected compile failures share the same domain and code, and differ
    // by their text.
    void SetError(NSError** error, const std::string& description, const std::string& reason = {})
    {
        if (error != nullptr)
            *error = new NSError("MTLLibraryErrorDomain", 3, description, reason);
    }

    // Works for any multiple except 0, not just powers of two. With 5000 and 4096, 9095 / 4096
    // truncates to 2, giving 8192; an exact multiple stays as it is and 0 stays 0.
    NSUInteger RoundUp(NSUInteger value, NSUInteger multiple) { return (value + multiple - 1) / multiple * multiple; }
}

MTLDevice* MTLCreateSystemDefaultDevice()
{
    MTLStandInProfile profile = MTLStandInGetProfile();
    if (!profile.hasDevice)
        return nullptr;
    return new MTLDevice(std::move(profile));
}

// Reads the current profile on each call, not the copy held by a device, so a profile changed
// after a device was made shows here but not in that device.
bool MTLProtocolDeclaresInstanceMethod(const char* protocol, const char* selector)
{
    const MTLStandInProfile profile = MTLStandInGetProfile();
    // A string_view must not be built from a null pointer, so null becomes the empty string, which
    // matches no pair below and gives false.
    const std::string_view p(protocol != nullptr ? protocol : ""), s(selector != nullptr ? selector : "");
    if (p == "MTLFunction" && s == "setLabel:")
        return profile.functionSetLabel;
    if (p == "MTLBlitCommandEncoder" && s == "optimizeContentsForGPUAccess:")
        return profile.optimizeContentsForGPUAccess;
    if (p == "MTLCommandBuffer" && s == "presentDrawable:afterMinimumDuration:")
        return profile.presentDrawableAfterMinimumDuration;
    if (p == "MTLCommandBuffer" && (s == "GPUStartTime" || s == "GPUEndTime"))
        return profile.commandBufferGPUTimes;
    return false;
}

bool MTLDevice::supportsFeatureSet(uint32_t featureSet) const
{
    MTLStandInCount("supportsFeatureSet:");
    return std::find(m_Profile.featureSets.begin(), m_Profile.featureSets.end(), featureSet) != m_Profile.featureSets.end();
}

bool MTLDevice::supportsTextureSampleCount(NSUInteger count) const
{
    MTLStandInCount("supportsTextureSampleCount:");
    return std::find(m_Profile.sampleCounts.begin(), m_Profile.sampleCounts.end(), count) != m_Profile.sampleCounts.end();
}

MTLCommandQueue* MTLDevice::newCommandQueue()
{
    MTLStandInCount("newCommandQueue");
    return new MTLCommandQueue(this);
}

MTLBuffer* MTLDevice::newBufferWithLength(NSUInteger length, MTLResourceOptions options)
{
    MTLStandInCount("newBufferWithLength:options:");
    // The limit itself is allowed: exactly 256 MiB passes, one byte more is refused.
    if (length == 0 || length > kMaxBufferLength)
        return nullptr;
    return new MTLBuffer(this, length, options, nullptr);
}

// Copies the bytes, so the caller may free or change its memory once this returns. The source must
// hold at least length readable bytes.
MTLBuffer* MTLDevice::newBufferWithBytes(const void* bytes, NSUInteger length, MTLResourceOptions options)
{
    MTLStandInCount("newBufferWithBytes:length:options:");
    if (length == 0 || length > kMaxBufferLength || bytes == nullptr)
        return nullptr;
    MTLBuffer* buffer = new MTLBuffer(this, length, options, nullptr);
    std::memcpy(buffer->standInBytes(), bytes, length);
    return buffer;
}

// Shared end of the texture methods. A null heap means no heap is charged, and surface is handed
// on to the texture. Callers must pass a non-null descriptor, since it is read without a test.
MTLTexture* MTLDevice::MakeTexture(const MTLTextureDescriptor* d, MTLHeap* heap, IOSurface* surface)
{
    // Tested before validation, so an injected fault gives null without an error report even for a
    // bad descriptor.
    if (MTLStandInTakeFault(&MTLStandInFaults::nilTextures))
        return nullptr;
    const MTLPixelFormatInfo* info = MTLPixelFormatGetInfo(d->pixelFormat());
    const MTLTextureType type = d->textureType();
    const NSUInteger maxSide = type == MTLTextureType3D ? kMax3DTextureSize : kMaxTextureSize;
    // Depth counts towards the mipmap chain only for 3D textures.
    const NSUInteger longest = std::max({d->width(), d->height(), type == MTLTextureType3D ? d->depth() : 1});
    // Levels in a full chain down to 1, which is the bit length of the longest side: 1024 x 512
    // has 53 leading zeros in 1024, so 64 - 53 = 11 levels. The lower bound of 1 is needed because
    // __builtin_clzll is undefined for 0, and zero sizes are not refused until below.
    const NSUInteger fullChain = NSUInteger(64 - __builtin_clzll(std::max<NSUInteger>(longest, 1)));
    const bool multisample = type == MTLTextureType2DMultisample;
    // The first failing test names the problem, so order matters. Byte size comes last, computed
    // once the format is known and the sizes are within limits. A multisample type needs a sample
    // count above 1 and other types need exactly 1, so a plain 2D texture with 4 samples is
    // refused even if the device supports 4.
    const char* problem = nullptr;
    if (info == nullptr)
        problem = "no such pixel format";
    else if (d->width() == 0 || d->height() == 0 || d->depth() == 0 || d->arrayLength() == 0 || d->mipmapLevelCount() == 0 || d->sampleCount() == 0)
        problem = "a size, level, slice or sample count of 0";
    else if (d->width() > maxSide || d->height() > maxSide || d->depth() > maxSide || d->arrayLength() > kMaxArrayLength)
        problem = "larger than the device's limits";
    else if ((type == MTLTextureTypeCube || type == MTLTextureTypeCubeArray) && d->width() != d->height())
        problem = "a cube texture that is not square";
    else if (d->mipmapLevelCount() > fullChain || (multisample && d->mipmapLevelCount() != 1))
        problem = "more mipmap levels than the size has";
    else if (multisample != (d->sampleCount() > 1) || !supportsTextureSampleCount(d->sampleCount()))
        problem = "a sample count the type or device does not take";
    else if (MTLTexture::StandInByteSize(*d) > kMaxTextureBytes)
        problem = "more memory than the stand-in gives a texture";
    if (problem != nullptr)
    {
        MTLStandInReportError("newTextureWithDescriptor: %s (format %u, %llux%llux%llu, type %u)", problem, unsigned(d->pixelFormat()),
            (unsigned long long)d->width(), (unsigned long long)d->height(), (unsigned long long)d->depth(), unsigned(type));
        return nullptr;
    }
    // Charged after validation, so a refused descriptor uses up no heap space. The rounding must
    // match heapTextureSizeAndAlignWithDescriptor, or heaps sized from its answers would not fit
    // their textures.
    if (heap != nullptr && !heap->Take(RoundUp(MTLTexture::StandInByteSize(*d), 4096)))
        return nullptr;
    return new MTLTexture(this, *d, heap, surface);
}

MTLTexture* MTLDevice::newTextureWithDescriptor(const MTLTextureDescriptor* descriptor)
{
    MTLStandInCount("newTextureWithDescriptor:");
    return descriptor != nullptr ? MakeTexture(descriptor, nullptr, nullptr) : nullptr;
}

MTLTexture* MTLDevice::newTextureWithDescriptor(const MTLTextureDescriptor* descriptor, IOSurface* surface, NSUInteger plane)
{
    MTLStandInCount("newTextureWithDescriptor:iosurface:plane:");
    if (descriptor == nullptr || surface == nullptr)
        return nullptr;
    const MTLPixelFormatInfo* info = MTLPixelFormatGetInfo(descriptor->pixelFormat());
    // The null test on info must stay ahead of the reads through it. Formats with blocks wider
    // than one pixel are refused, and a surface with 4 bytes per element needs a format with 4
    // bytes per block.
    if (plane != 0 || descriptor->textureType() != MTLTextureType2D || descriptor->mipmapLevelCount() != 1 || info == nullptr ||
        info->blockWidth != 1 || info->bytesPerBlock != surface->bytesPerElement() || descriptor->width() != surface->width() ||
        descriptor->height() != surface->height())
    {
        MTLStandInReportError("newTextureWithDescriptor:iosurface:plane: the descriptor does not match the surface");
        return nullptr;
    }
    return MakeTexture(descriptor, nullptr, surface);
}

MTLSamplerState* MTLDevice::newSamplerStateWithDescriptor(const MTLSamplerDescriptor* descriptor)
{
    MTLStandInCount("newSamplerStateWithDescriptor:");
    return descriptor != nullptr ? new MTLSamplerState(this, *descriptor) : nullptr;
}

MTLDepthStencilState* MTLDevice::newDepthStencilStateWithDescriptor(const MTLDepthStencilDescriptor* descriptor)
{
    MTLStandInCount("newDepthStencilStateWithDescriptor:");
    return descriptor != nullptr ? new MTLDepthStencilState(this, *descriptor) : nullptr;
}

MTLRenderPipelineState* MTLDevice::newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor* descriptor, NSError** error)
{
    MTLStandInCount("newRenderPipelineStateWithDescriptor:error:");
    // The same fault setting serves render and compute pipelines, and it wins over a bad
    // descriptor.
    if (MTLStandInTakeFault(&MTLStandInFaults::nilPipelines))
    {
        SetError(error, "Render pipeline creation failed (stand-in fault)");
        return nullptr;
    }
    if (descriptor == nullptr || descriptor->vertexFunction() == nullptr || descriptor->vertexFunction()->functionType() != MTLFunctionTypeVertex)
    {
        SetError(error, "Render pipeline descriptor has no vertex function");
        return nullptr;
    }
    // A missing fragment function is accepted; one of the wrong type is not.
    if (descriptor->fragmentFunction() != nullptr && descriptor->fragmentFunction()->functionType() != MTLFunctionTypeFragment)
    {
        SetError(error, "The fragment function is not a fragment function");
        return nullptr;
    }
    return new MTLRenderPipelineState(this, *descriptor);
}

// Wraps the function in a temporary descriptor, which can go at return because the pipeline state
// keeps its own copy. Null and non-kernel functions are refused by the descriptor version, and one
// call here records both selectors.
MTLComputePipelineState* MTLDevice::newComputePipelineStateWithFunction(MTLFunction* function, NSError** error)
{
    MTLRef<MTLComputePipelineDescriptor> descriptor = MTLRef<MTLComputePipelineDescriptor>::Adopt(new MTLComputePipelineDescriptor());
    descriptor->setComputeFunction(function);
    MTLStandInCount("newComputePipelineStateWithFunction:error:");
    return newComputePipelineStateWithDescriptor(descriptor.get(), error);
}

MTLComputePipelineState* MTLDevice::newComputePipelineStateWithDescriptor(const MTLComputePipelineDescriptor* descriptor, NSError** error)
{
    MTLStandInCount("newComputePipelineStateWithDescriptor:options:reflection:error:");
    if (MTLStandInTakeFault(&MTLStandInFaults::nilPipelines))
    {
        SetError(error, "Compute pipeline creation failed (stand-in fault)");
        return nullptr;
    }
    if (descriptor == nullptr || descriptor->computeFunction() == nullptr || descriptor->computeFunction()->functionType() != MTLFunctionTypeKernel)
    {
        SetError(error, "Compute pipeline descriptor has no kernel function");
        return nullptr;
    }
    // The profile's width alone becomes the pipeline's total thread limit, 1024 by default.
    return new MTLComputePipelineState(this, *descriptor, m_Profile.maxThreadsPerThreadgroup.width);
}

MTLLibrary* MTLDevice::newLibraryWithSource(const std::string& source, const MTLCompileOptions* options, NSError** error)
{
    MTLStandInCount("newLibraryWithSource:options:error:");
    // A non-empty fault text stops the call before the source is compiled and becomes the error's
    // description.
    const std::string fault = MTLStandInCompileFault();
    if (!fault.empty())
    {
        SetError(error, fault, "Compilation failed");
        return nullptr;
    }
    return MTLLibrary::Compile(this, source, options, error);
}

MTLFence* MTLDevice::newFence()
{
    MTLStandInCount("newFence");
    return new MTLFence(this);
}

MTLHeap* MTLDevice::newHeapWithDescriptor(const MTLHeapDescriptor* descriptor)
{
    MTLStandInCount("newHeapWithDescriptor:");
    // A null descriptor returns before the fault is taken, so it leaves a pending fault untouched.
    if (descriptor == nullptr || MTLStandInTakeFault(&MTLStandInFaults::nilHeaps))
        return nullptr;
    if (descriptor->size() == 0 || descriptor->size() > kMaxTextureBytes ||
        (descriptor->storageMode() != MTLStorageModePrivate && descriptor->storageMode() != MTLStorageModeShared))
        return nullptr;
    return new MTLHeap(this, *descriptor);
}

// The options do not affect the answer. A length of 300 gives size 512 with alignment 256.
MTLSizeAndAlign MTLDevice::heapBufferSizeAndAlignWithLength(NSUInteger length, MTLResourceOptions) const
{
    MTLStandInCount("heapBufferSizeAndAlignWithLength:options:");
    return {RoundUp(length, 256), 256};
}

MTLSizeAndAlign MTLDevice::heapTextureSizeAndAlignWithDescriptor(const MTLTextureDescriptor* descriptor) const
{
    MTLStandInCount("heapTextureSizeAndAlignWithDescriptor:");
    if (descriptor == nullptr)
        return {};
    return {RoundUp(MTLTexture::StandInByteSize(*descriptor), 4096), 4096};
}
