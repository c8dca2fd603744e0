#pragma once
// The device and the state objects it makes. Every new... method answers an object with one
// reference for the caller, or null on failure (with *error set where the method takes one).
// Any thread.

#include "Platform/Metal/MTLDescriptors.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Platform/Metal/MTLResource.h"

#include <string>
#include <vector>

class MTLCommandQueue;
class NSError;

// State objects keep a copy of the descriptor they were made from, for inspection.
class MTLSamplerState : public NSObject
{
public:
    MTLDevice* device() const { return m_Device.get(); }
    std::string label() const { return m_Descriptor->label(); }
    const MTLSamplerDescriptor& descriptor() const { return *m_Descriptor; }

private:
    friend class MTLDevice;
    MTLSamplerState(MTLDevice* device, const MTLSamplerDescriptor& descriptor) : m_Device(device), m_Descriptor(MTLRef<MTLSamplerDescriptor>::Adopt(descriptor.copy())) {}
    MTLRef<MTLDevice> m_Device;
    MTLRef<MTLSamplerDescriptor> m_Descriptor;
};

class MTLDepthStencilState : public NSObject
{
public:
    MTLDevice* device() const { return m_Device.get(); }
    std::string label() const { return m_Descriptor->label(); }
    const MTLDepthStencilDescriptor& descriptor() const { return *m_Descriptor; }

private:
    friend class MTLDevice;
    MTLDepthStencilState(MTLDevice* device, const MTLDepthStencilDescriptor& descriptor) : m_Device(device), m_Descriptor(MTLRef<MTLDepthStencilDescriptor>::Adopt(descriptor.copy())) {}
    MTLRef<MTLDevice> m_Device;
    MTLRef<MTLDepthStencilDescriptor> m_Descriptor;
};

class MTLRenderPipelineState : public NSObject
{
public:
    MTLDevice* device() const { return m_Device.get(); }
    std::string label() const { return m_Descriptor->label(); }
    const MTLRenderPipelineDescriptor& descriptor() const { return *m_Descriptor; }

private:
    friend class MTLDevice;
    MTLRenderPipelineState(MTLDevice* device, const MTLRenderPipelineDescriptor& descriptor) : m_Device(device), m_Descriptor(MTLRef<MTLRenderPipelineDescriptor>::Adopt(descriptor.copy())) {}
    MTLRef<MTLDevice> m_Device;
    MTLRef<MTLRenderPipelineDescriptor> m_Descriptor;
};

class MTLComputePipelineState : public NSObject
{
public:
    MTLDevice* device() const { return m_Device.get(); }
    std::string label() const { return m_Descriptor->label(); }
    const MTLComputePipelineDescriptor& descriptor() const { return *m_Descriptor; }
    MTLFunction* function() const { return m_Descriptor->computeFunction(); }
    NSUInteger maxTotalThreadsPerThreadgroup() const { return m_MaxThreads; }
    NSUInteger threadExecutionWidth() const { return 32; }

private:
    friend class MTLDevice;
    MTLComputePipelineState(MTLDevice* device, const MTLComputePipelineDescriptor& descriptor, NSUInteger maxThreads)
        : m_Device(device), m_Descriptor(MTLRef<MTLComputePipelineDescriptor>::Adopt(descriptor.copy())), m_MaxThreads(maxThreads) {}
    MTLRef<MTLDevice> m_Device;
    MTLRef<MTLComputePipelineDescriptor> m_Descriptor;
    NSUInteger m_MaxThreads;
};

// What the stand-in device is like; tests set one before making the device (MTLStandIn.h).
struct MTLStandInProfile
{
    bool hasDevice = true; // false: MTLCreateSystemDefaultDevice answers null
    std::string name = "Stand-in GPU";
    std::vector<uint32_t> featureSets = {0, 1, 2, 3, 4, 5, 6, 7};
    std::vector<NSUInteger> sampleCounts = {1, 2, 4};
    MTLSize maxThreadsPerThreadgroup = {1024, 1024, 64};
    uint64_t recommendedMaxWorkingSetSize = 512ull << 20;
    // Optional methods the system may lack.
    bool functionSetLabel = true;                    // MTLFunction setLabel:
    bool presentDrawableAfterMinimumDuration = true; // MTLCommandBuffer presentDrawable:afterMinimumDuration:
    bool commandBufferGPUTimes = true;               // MTLCommandBuffer GPUStartTime / GPUEndTime
    bool optimizeContentsForGPUAccess = true;        // MTLBlitCommandEncoder optimizeContentsForGPUAccess:
    bool heapDescriptorStorageModeAndSize = true;    // MTLHeapDescriptor storageMode / size
};

class MTLDevice : public NSObject
{
public:
    const std::string& name() const { return m_Profile.name; }
    bool supportsFeatureSet(uint32_t featureSet) const;
    bool supportsTextureSampleCount(NSUInteger count) const;
    MTLSize maxThreadsPerThreadgroup() const { return m_Profile.maxThreadsPerThreadgroup; }
    uint64_t recommendedMaxWorkingSetSize() const { return m_Profile.recommendedMaxWorkingSetSize; }

    MTLCommandQueue* newCommandQueue();
    // Zero-length buffers are refused (null), as on the platform.
    MTLBuffer* newBufferWithLength(NSUInteger length, MTLResourceOptions options);
    MTLBuffer* newBufferWithBytes(const void* bytes, NSUInteger length, MTLResourceOptions options);
    MTLTexture* newTextureWithDescriptor(const MTLTextureDescriptor* descriptor);
    // A 2-D texture over the surface's memory (its size; plane 0 only).
    MTLTexture* newTextureWithDescriptor(const MTLTextureDescriptor* descriptor, IOSurface* surface, NSUInteger plane);
    MTLSamplerState* newSamplerStateWithDescriptor(const MTLSamplerDescriptor* descriptor);
    MTLDepthStencilState* newDepthStencilStateWithDescriptor(const MTLDepthStencilDescriptor* descriptor);
    MTLRenderPipelineState* newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor* descriptor, NSError** error);
    MTLComputePipelineState* newComputePipelineStateWithFunction(MTLFunction* function, NSError** error);
    MTLComputePipelineState* newComputePipelineStateWithDescriptor(const MTLComputePipelineDescriptor* descriptor, NSError** error);
    MTLLibrary* newLibraryWithSource(const std::string& source, const MTLCompileOptions* options, NSError** error);
    MTLFence* newFence();
    MTLHeap* newHeapWithDescriptor(const MTLHeapDescriptor* descriptor);
    MTLSizeAndAlign heapBufferSizeAndAlignWithLength(NSUInteger length, MTLResourceOptions options) const;
    MTLSizeAndAlign heapTextureSizeAndAlignWithDescriptor(const MTLTextureDescriptor* descriptor) const;

    // --- Stand-in ---
    const MTLStandInProfile& standInProfile() const { return m_Profile; }

private:
    friend MTLDevice* MTLCreateSystemDefaultDevice();
    friend class MTLHeap;
    explicit MTLDevice(MTLStandInProfile profile) : m_Profile(std::move(profile)) {}
    MTLTexture* MakeTexture(const MTLTextureDescriptor* descriptor, MTLHeap* heap, IOSurface* surface);

    MTLStandInProfile m_Profile;
};

// A device of the current profile with one reference, or null when the profile has none.
MTLDevice* MTLCreateSystemDefaultDevice();

// Whether a protocol declares an instance method ("MTLFunction", "setLabel:"): the optional
// methods the profile lists; false for anything else.
bool MTLProtocolDeclaresInstanceMethod(const char* protocol, const char* selector);
