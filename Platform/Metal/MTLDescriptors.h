/*
 * Declares the records a caller fills in before asking for a state, pass, texture or heap, with
 * the defaults each starts from. Property macros give the classes their getters and setters, and
 * MTL_DESCRIPTOR_CLASS gives them a name and a typed copy(). Indexed parts sit in
 * MTLDescriptorArray, which makes a slot's object when it is first asked for, so reading through
 * operator[] changes the descriptor while peek does not. Copying an owner copies its nested
 * descriptors but shares the functions, textures and buffers it refers to.
 */
#pragma once
// The descriptor classes: plain records of what a state, pass, texture or heap is made from.
// The device copies what it keeps, so a descriptor may change after use. Made with one
// reference (new, or through their class from the framework's class table: MTLFramework.h).
// One thread at a time per object.

#include "Platform/Metal/MTLPixelFormat.h"
#include "Platform/Metal/MTLRef.h"

#include <map>
#include <string>

class MTLFunction;
class MTLTexture;
class MTLBuffer;

// Copies of descriptors are new objects with one reference.
class MTLDescriptorBase : public NSObject
{
public:
    // The name of the object's actual class, through a base pointer. The static kClassName beside
    // it serves code that knows the type only as a template argument, such as MTLDescriptorArray's
    // error texts.
    virtual const char* className() const = 0;

protected:
    MTLDescriptorBase() = default;
    // The NSObject part is built afresh instead of copied, so the source's reference count does
    // not pass to the new object.
    MTLDescriptorBase(const MTLDescriptorBase&) : NSObject() {}
    // Leaves the target's NSObject part alone: the owners of an assigned-to object do not change
    // with its values.
    MTLDescriptorBase& operator=(const MTLDescriptorBase&) { return *this; }
};

// Put first in a class body; it also opens the public section. copy() runs the class's own copy
// constructor, which therefore decides what is copied deeply. It is not virtual, so it must be
// called through the exact type: through a base class's pointer it would make a base object and
// drop the derived members.
#define MTL_DESCRIPTOR_CLASS(Name) \
public: \
    static constexpr const char* kClassName = #Name; \
    const char* className() const override { return kClassName; } \
    Name* copy() const { return new Name(*this); }

// Indexed sub-objects (colorAttachments[i], attributes[i], layouts[i]): made on first access,
// copied deeply with their owner. Null (with a stand-in error) past the last index.
template<typename T, size_t N> class MTLDescriptorArray
{
public:
    // The slots start null; no objects are made until one is accessed or set.
    MTLDescriptorArray() = default;
    // Empty slots stay empty in the copy, so peek still tells which indices were never used.
    MTLDescriptorArray(const MTLDescriptorArray& other)
    {
        for (size_t i = 0; i < N; ++i)
            if (other.m_Items[i])
                m_Items[i] = MTLRef<T>::Adopt(other.m_Items[i]->copy());
    }
    // This also rules out assigning any class that holds such an array; those are duplicated with
    // copy() or their copy constructor.
    MTLDescriptorArray& operator=(const MTLDescriptorArray&) = delete;

    // Not const, since it may fill the slot: a const array can only be read with peek. The pointer
    // stays owned by the array, and a later setObject on the same index can release the object
    // behind it.
    T* operator[](size_t index);
    // The platform copies the given descriptor into the slot; null empties it.
    void setObject(const T* item, size_t index);
    // The slot's object without making one (null when never accessed).
    const T* peek(size_t index) const { return index < N ? m_Items[index].get() : nullptr; }
    // The capacity, not the number of slots in use. Loops over it should expect null from peek.
    static constexpr size_t size() { return N; }

private:
    MTLRef<T> m_Items[N];
};

// Declared before the template bodies below, which call it. The attribute has the compiler check
// the arguments against the format string, hence %zu for the size_t values.
void MTLStandInReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));

template<typename T, size_t N> T* MTLDescriptorArray<T, N>::operator[](size_t index)
{
    if (index >= N)
    {
        MTLStandInReportError("%s index %zu out of range (%zu)", T::kClassName, index, N);
        return nullptr;
    }
    // The new object comes with one reference, which Adopt takes as the slot's own. Later accesses
    // return the same object, so settings made through colorAttachments()[0] add up over several
    // calls.
    if (!m_Items[index])
        m_Items[index] = MTLRef<T>::Adopt(new T());
    return m_Items[index].get();
}

// The caller keeps its item, and later changes to it do not reach the slot. An index past the end
// is reported and changes nothing.
template<typename T, size_t N> void MTLDescriptorArray<T, N>::setObject(const T* item, size_t index)
{
    if (index >= N)
    {
        MTLStandInReportError("%s index %zu out of range (%zu)", T::kClassName, index, N);
        return;
    }
    // The copy is made before the old object is let go, so passing the slot's own object is fine.
    m_Items[index] = item != nullptr ? MTLRef<T>::Adopt(item->copy()) : MTLRef<T>();
}

// --- Depth and stencil ---
class MTLStencilDescriptor : public MTLDescriptorBase
{
    // With these defaults the test passes for every fragment and the stored value is kept whatever
    // the outcome; both masks cover all 32 bits.
    MTL_DESCRIPTOR_CLASS(MTLStencilDescriptor)
    MTL_PROPERTY(MTLCompareFunction, stencilCompareFunction, setStencilCompareFunction, MTLCompareFunctionAlways)
    MTL_PROPERTY(MTLStencilOperation, stencilFailureOperation, setStencilFailureOperation, MTLStencilOperationKeep)
    MTL_PROPERTY(MTLStencilOperation, depthFailureOperation, setDepthFailureOperation, MTLStencilOperationKeep)
    MTL_PROPERTY(MTLStencilOperation, depthStencilPassOperation, setDepthStencilPassOperation, MTLStencilOperationKeep)
    MTL_PROPERTY(uint32_t, readMask, setReadMask, 0xFFFFFFFFu)
    MTL_PROPERTY(uint32_t, writeMask, setWriteMask, 0xFFFFFFFFu)
};

// By default depth neither rejects fragments nor is written: the compare function is Always and
// writing is off, and both must be set for ordinary depth testing.
class MTLDepthStencilDescriptor : public MTLDescriptorBase
{
    MTL_DESCRIPTOR_CLASS(MTLDepthStencilDescriptor)
public:
    // Spelled out because declaring the copy constructor below stops the compiler from supplying a
    // default one.
    MTLDepthStencilDescriptor() = default;
    MTLDepthStencilDescriptor(const MTLDepthStencilDescriptor& other);
    MTL_PROPERTY(MTLCompareFunction, depthCompareFunction, setDepthCompareFunction, MTLCompareFunctionAlways)
    MTL_PROPERTY(bool, isDepthWriteEnabled, setDepthWriteEnabled, false)
    MTL_OBJECT_PROPERTY(MTLStencilDescriptor, frontFaceStencil, setFrontFaceStencil)
    MTL_OBJECT_PROPERTY(MTLStencilDescriptor, backFaceStencil, setBackFaceStencil)
    MTL_PROPERTY(std::string, label, setLabel, {})
};

// --- Vertex and stage input ---
class MTLVertexAttributeDescriptor : public MTLDescriptorBase
{
    // bufferIndex names the buffer the attribute is fetched from, and so the entry of layouts()
    // whose stride and step apply; offset counts bytes from the start of one element.
    MTL_DESCRIPTOR_CLASS(MTLVertexAttributeDescriptor)
    MTL_PROPERTY(MTLVertexFormat, format, setFormat, 0)
    MTL_PROPERTY(NSUInteger, offset, setOffset, 0)
    MTL_PROPERTY(NSUInteger, bufferIndex, setBufferIndex, 0)
};

class MTLVertexBufferLayoutDescriptor : public MTLDescriptorBase
{
    // stride is the distance in bytes between elements. It starts at 0, so a layout that is used
    // needs it set.
    MTL_DESCRIPTOR_CLASS(MTLVertexBufferLayoutDescriptor)
    MTL_PROPERTY(NSUInteger, stride, setStride, 0)
    MTL_PROPERTY(MTLVertexStepFunction, stepFunction, setStepFunction, MTLVertexStepFunctionPerVertex)
    MTL_PROPERTY(NSUInteger, stepRate, setStepRate, 1)
};

// Needs no copy constructor of its own: the two arrays copy their slots deeply. Valid indices are
// 0 to 30; index 31 is reported and gives null.
class MTLVertexDescriptor : public MTLDescriptorBase
{
    MTL_DESCRIPTOR_CLASS(MTLVertexDescriptor)
public:
    MTLDescriptorArray<MTLVertexAttributeDescriptor, 31>& attributes() { return m_Attributes; }
    MTLDescriptorArray<MTLVertexBufferLayoutDescriptor, 31>& layouts() { return m_Layouts; }
    // Through a const descriptor only peek and size are usable, so looking at a descriptor cannot
    // add default entries to it.
    const MTLDescriptorArray<MTLVertexAttributeDescriptor, 31>& attributes() const { return m_Attributes; }
    const MTLDescriptorArray<MTLVertexBufferLayoutDescriptor, 31>& layouts() const { return m_Layouts; }

private:
    MTLDescriptorArray<MTLVertexAttributeDescriptor, 31> m_Attributes;
    MTLDescriptorArray<MTLVertexBufferLayoutDescriptor, 31> m_Layouts;
};

// The stage-input counterpart of MTLVertexAttributeDescriptor, reached through
// MTLStageInputOutputDescriptor.
class MTLAttributeDescriptor : public MTLDescriptorBase
{
    MTL_DESCRIPTOR_CLASS(MTLAttributeDescriptor)
    MTL_PROPERTY(uint32_t, format, setFormat, 0) // an attribute format: the vertex-format codes
    MTL_PROPERTY(NSUInteger, offset, setOffset, 0)
    MTL_PROPERTY(NSUInteger, bufferIndex, setBufferIndex, 0)
};

class MTLBufferLayoutDescriptor : public MTLDescriptorBase
{
    MTL_DESCRIPTOR_CLASS(MTLBufferLayoutDescriptor)
    MTL_PROPERTY(NSUInteger, stride, setStride, 0)
    MTL_PROPERTY(MTLStepFunction, stepFunction, setStepFunction, MTLStepFunctionPerVertex)
    MTL_PROPERTY(NSUInteger, stepRate, setStepRate, 1)
};

// The compute pipeline's form of the vertex descriptor, with an index buffer's type and slot
// added. The arrays are offered only through non-const accessors, so a const descriptor's slots
// cannot be read.
class MTLStageInputOutputDescriptor : public MTLDescriptorBase
{
    MTL_DESCRIPTOR_CLASS(MTLStageInputOutputDescriptor)
public:
    MTLDescriptorArray<MTLAttributeDescriptor, 31>& attributes() { return m_Attributes; }
    MTLDescriptorArray<MTLBufferLayoutDescriptor, 31>& layouts() { return m_Layouts; }
    MTL_PROPERTY(MTLIndexType, indexType, setIndexType, MTLIndexTypeUInt16)
    MTL_PROPERTY(NSUInteger, indexBufferIndex, setIndexBufferIndex, 0)

private:
    MTLDescriptorArray<MTLAttributeDescriptor, 31> m_Attributes;
    MTLDescriptorArray<MTLBufferLayoutDescriptor, 31> m_Layouts;
};

// --- Pipelines ---
class MTLRenderPipelineColorAttachmentDescriptor : public MTLDescriptorBase
{
    // A slot that was merely accessed holds an object whose format is still Invalid, so an unused
    // attachment may be either null or Invalid. The blend factors and operations matter only once
    // blending is enabled.
    MTL_DESCRIPTOR_CLASS(MTLRenderPipelineColorAttachmentDescriptor)
    MTL_PROPERTY(MTLPixelFormat, pixelFormat, setPixelFormat, MTLPixelFormatInvalid)
    MTL_PROPERTY(bool, isBlendingEnabled, setBlendingEnabled, false)
    MTL_PROPERTY(MTLBlendFactor, sourceRGBBlendFactor, setSourceRGBBlendFactor, 1)
    MTL_PROPERTY(MTLBlendFactor, destinationRGBBlendFactor, setDestinationRGBBlendFactor, 0)
    MTL_PROPERTY(MTLBlendOperation, rgbBlendOperation, setRgbBlendOperation, 0)
    MTL_PROPERTY(MTLBlendFactor, sourceAlphaBlendFactor, setSourceAlphaBlendFactor, 1)
    MTL_PROPERTY(MTLBlendFactor, destinationAlphaBlendFactor, setDestinationAlphaBlendFactor, 0)
    MTL_PROPERTY(MTLBlendOperation, alphaBlendOperation, setAlphaBlendOperation, 0)
    MTL_PROPERTY(MTLColorWriteMask, writeMask, setWriteMask, MTLColorWriteMaskAll)
};

class MTLRenderPipelineDescriptor : public MTLDescriptorBase
{
    MTL_DESCRIPTOR_CLASS(MTLRenderPipelineDescriptor)
public:
    MTLRenderPipelineDescriptor() = default;
    MTLRenderPipelineDescriptor(const MTLRenderPipelineDescriptor& other);
    // Eight slots, indices 0 to 7. The entry's format must agree with the texture the render pass
    // binds at the same index.
    MTLDescriptorArray<MTLRenderPipelineColorAttachmentDescriptor, 8>& colorAttachments() { return m_ColorAttachments; }
    const MTLDescriptorArray<MTLRenderPipelineColorAttachmentDescriptor, 8>& colorAttachments() const { return m_ColorAttachments; }
    MTL_PROPERTY(std::string, label, setLabel, {})
    MTL_OBJECT_PROPERTY(MTLFunction, vertexFunction, setVertexFunction)
    MTL_OBJECT_PROPERTY(MTLFunction, fragmentFunction, setFragmentFunction)
    MTL_OBJECT_PROPERTY(MTLVertexDescriptor, vertexDescriptor, setVertexDescriptor)
    MTL_PROPERTY(MTLPixelFormat, depthAttachmentPixelFormat, setDepthAttachmentPixelFormat, MTLPixelFormatInvalid)
    MTL_PROPERTY(MTLPixelFormat, stencilAttachmentPixelFormat, setStencilAttachmentPixelFormat, MTLPixelFormatInvalid)
    MTL_PROPERTY(NSUInteger, sampleCount, setSampleCount, 1)
    MTL_PROPERTY(bool, isAlphaToCoverageEnabled, setAlphaToCoverageEnabled, false)
    MTL_PROPERTY(bool, isRasterizationEnabled, setRasterizationEnabled, true)
    MTL_PROPERTY(MTLPrimitiveTopologyClass, inputPrimitiveTopology, setInputPrimitiveTopology, MTLPrimitiveTopologyClassUnspecified)
    MTL_PROPERTY(NSUInteger, maxTessellationFactor, setMaxTessellationFactor, 16)
    MTL_PROPERTY(bool, isTessellationFactorScaleEnabled, setTessellationFactorScaleEnabled, false)
    MTL_PROPERTY(uint32_t, tessellationFactorFormat, setTessellationFactorFormat, 0)
    MTL_PROPERTY(uint32_t, tessellationControlPointIndexType, setTessellationControlPointIndexType, 0)
    MTL_PROPERTY(uint32_t, tessellationFactorStepFunction, setTessellationFactorStepFunction, 0)
    MTL_PROPERTY(MTLWinding, tessellationOutputWindingOrder, setTessellationOutputWindingOrder, MTLWindingClockwise)
    MTL_PROPERTY(uint32_t, tessellationPartitionMode, setTessellationPartitionMode, 0)

private:
    MTLDescriptorArray<MTLRenderPipelineColorAttachmentDescriptor, 8> m_ColorAttachments;
};

// The function and the stage input are object properties that a copy treats differently: the first
// is shared, the second duplicated.
class MTLComputePipelineDescriptor : public MTLDescriptorBase
{
    MTL_DESCRIPTOR_CLASS(MTLComputePipelineDescriptor)
public:
    MTLComputePipelineDescriptor() = default;
    MTLComputePipelineDescriptor(const MTLComputePipelineDescriptor& other);
    MTL_PROPERTY(std::string, label, setLabel, {})
    MTL_OBJECT_PROPERTY(MTLFunction, computeFunction, setComputeFunction)
    MTL_OBJECT_PROPERTY(MTLStageInputOutputDescriptor, stageInputDescriptor, setStageInputDescriptor)
    MTL_PROPERTY(bool, threadGroupSizeIsMultipleOfThreadExecutionWidth, setThreadGroupSizeIsMultipleOfThreadExecutionWidth, false)
};

// --- Passes ---
class MTLRenderPassAttachmentDescriptor : public MTLDescriptorBase
{
    // What colour, depth and stencil attachments have in common: level, slice and depthPlane pick
    // one image of the texture, and the resolve members do the same for the resolve target. Copies
    // share both textures. Load and store start as DontCare, so a pass that must clear, or keep
    // its result, has to say so.
    MTL_DESCRIPTOR_CLASS(MTLRenderPassAttachmentDescriptor)
    MTL_OBJECT_PROPERTY(MTLTexture, texture, setTexture)
    MTL_PROPERTY(NSUInteger, level, setLevel, 0)
    MTL_PROPERTY(NSUInteger, slice, setSlice, 0)
    MTL_PROPERTY(NSUInteger, depthPlane, setDepthPlane, 0)
    MTL_OBJECT_PROPERTY(MTLTexture, resolveTexture, setResolveTexture)
    MTL_PROPERTY(NSUInteger, resolveLevel, setResolveLevel, 0)
    MTL_PROPERTY(NSUInteger, resolveSlice, setResolveSlice, 0)
    MTL_PROPERTY(NSUInteger, resolveDepthPlane, setResolveDepthPlane, 0)
    MTL_PROPERTY(MTLLoadAction, loadAction, setLoadAction, MTLLoadActionDontCare)
    MTL_PROPERTY(MTLStoreAction, storeAction, setStoreAction, MTLStoreActionDontCare)
};

class MTLRenderPassColorAttachmentDescriptor : public MTLRenderPassAttachmentDescriptor
{
public:
    // Hides the base's name, and copy() below likewise returns this type. MTLDescriptorArray
    // relies on both: without them the slot's copy would be a plain attachment, without the clear
    // colour.
    static constexpr const char* kClassName = "MTLRenderPassColorAttachmentDescriptor";
    const char* className() const override { return kClassName; }
    MTLRenderPassColorAttachmentDescriptor* copy() const { return new MTLRenderPassColorAttachmentDescriptor(*this); }
    // The outer parentheses keep the commas of the braces from being read as further macro
    // arguments. The default is opaque black.
    MTL_PROPERTY(MTLClearColor, clearColor, setClearColor, (MTLClearColor{0, 0, 0, 1}))
};

class MTLRenderPassDepthAttachmentDescriptor : public MTLRenderPassAttachmentDescriptor
{
public:
    static constexpr const char* kClassName = "MTLRenderPassDepthAttachmentDescriptor";
    const char* className() const override { return kClassName; }
    MTLRenderPassDepthAttachmentDescriptor* copy() const { return new MTLRenderPassDepthAttachmentDescriptor(*this); }
    // Used when the load action is Clear; 1.0 is the far end of the usual 0 to 1 depth range.
    MTL_PROPERTY(double, clearDepth, setClearDepth, 1.0)
    MTL_PROPERTY(MTLMultisampleDepthResolveFilter, depthResolveFilter, setDepthResolveFilter, MTLMultisampleDepthResolveFilterSample0)
};

class MTLRenderPassStencilAttachmentDescriptor : public MTLRenderPassAttachmentDescriptor
{
public:
    static constexpr const char* kClassName = "MTLRenderPassStencilAttachmentDescriptor";
    const char* className() const override { return kClassName; }
    MTLRenderPassStencilAttachmentDescriptor* copy() const { return new MTLRenderPassStencilAttachmentDescriptor(*this); }
    MTL_PROPERTY(uint32_t, clearStencil, setClearStencil, 0)
};

// Colour attachments appear on access, while the depth and stencil ones are present from
// construction. Whether a pass has depth is therefore told by the attachment's texture, not by a
// null attachment.
class MTLRenderPassDescriptor : public MTLDescriptorBase
{
    MTL_DESCRIPTOR_CLASS(MTLRenderPassDescriptor)
public:
    MTLRenderPassDescriptor();
    MTLRenderPassDescriptor(const MTLRenderPassDescriptor& other);
    // "renderPassDescriptor": a new descriptor with one reference.
    static MTLRenderPassDescriptor* renderPassDescriptor() { return new MTLRenderPassDescriptor(); }
    MTLDescriptorArray<MTLRenderPassColorAttachmentDescriptor, 8>& colorAttachments() { return m_ColorAttachments; }
    const MTLDescriptorArray<MTLRenderPassColorAttachmentDescriptor, 8>& colorAttachments() const { return m_ColorAttachments; }
    // Stays owned by the pass, and is writable even through a const descriptor. setDepthAttachment
    // replaces the object, so a pointer fetched earlier must not be used after it.
    MTLRenderPassDepthAttachmentDescriptor* depthAttachment() const { return m_DepthAttachment.get(); }
    void setDepthAttachment(const MTLRenderPassDepthAttachmentDescriptor* attachment);
    MTLRenderPassStencilAttachmentDescriptor* stencilAttachment() const { return m_StencilAttachment.get(); }
    // Stores a copy of the given attachment; null restores the defaults.
    void setStencilAttachment(const MTLRenderPassStencilAttachmentDescriptor* attachment);
    MTL_OBJECT_PROPERTY(MTLBuffer, visibilityResultBuffer, setVisibilityResultBuffer)
    MTL_PROPERTY(NSUInteger, renderTargetArrayLength, setRenderTargetArrayLength, 0)

private:
    MTLDescriptorArray<MTLRenderPassColorAttachmentDescriptor, 8> m_ColorAttachments;
    // Kept non-null by the constructors and the setter, as is the stencil one.
    MTLRef<MTLRenderPassDepthAttachmentDescriptor> m_DepthAttachment;
    MTLRef<MTLRenderPassStencilAttachmentDescriptor> m_StencilAttachment;
};

// --- Samplers, textures, heaps, compilation ---
class MTLSamplerDescriptor : public MTLDescriptorBase
{
    // Defaults give nearest filtering from the base level with coordinates clamped to the edge.
    // lodMaxClamp starts at the largest finite float, which leaves the upper end unlimited.
    MTL_DESCRIPTOR_CLASS(MTLSamplerDescriptor)
    MTL_PROPERTY(MTLSamplerMinMagFilter, minFilter, setMinFilter, MTLSamplerMinMagFilterNearest)
    MTL_PROPERTY(MTLSamplerMinMagFilter, magFilter, setMagFilter, MTLSamplerMinMagFilterNearest)
    MTL_PROPERTY(MTLSamplerMipFilter, mipFilter, setMipFilter, MTLSamplerMipFilterNotMipmapped)
    MTL_PROPERTY(NSUInteger, maxAnisotropy, setMaxAnisotropy, 1)
    MTL_PROPERTY(MTLSamplerAddressMode, sAddressMode, setSAddressMode, MTLSamplerAddressModeClampToEdge)
    MTL_PROPERTY(MTLSamplerAddressMode, tAddressMode, setTAddressMode, MTLSamplerAddressModeClampToEdge)
    MTL_PROPERTY(MTLSamplerAddressMode, rAddressMode, setRAddressMode, MTLSamplerAddressModeClampToEdge)
    MTL_PROPERTY(bool, normalizedCoordinates, setNormalizedCoordinates, true)
    MTL_PROPERTY(float, lodMinClamp, setLodMinClamp, 0.0f)
    MTL_PROPERTY(float, lodMaxClamp, setLodMaxClamp, 3.40282347e+38f)
    MTL_PROPERTY(MTLCompareFunction, compareFunction, setCompareFunction, MTLCompareFunctionNever)
    MTL_PROPERTY(std::string, label, setLabel, {})
};

class MTLTextureDescriptor : public MTLDescriptorBase
{
    MTL_DESCRIPTOR_CLASS(MTLTextureDescriptor)
public:
    // The class's factory methods: new descriptors with one reference. A mipmapped one has the
    // whole chain down to 1 x 1.
    static MTLTextureDescriptor* texture2DDescriptorWithPixelFormat(MTLPixelFormat format, NSUInteger width, NSUInteger height, bool mipmapped);
    // One size serves as width and height, as cube faces are square.
    static MTLTextureDescriptor* textureCubeDescriptorWithPixelFormat(MTLPixelFormat format, NSUInteger size, bool mipmapped);
    MTL_PROPERTY(MTLTextureType, textureType, setTextureType, MTLTextureType2D)
    MTL_PROPERTY(MTLPixelFormat, pixelFormat, setPixelFormat, MTLPixelFormatRGBA8Unorm)
    MTL_PROPERTY(NSUInteger, width, setWidth, 1)
    MTL_PROPERTY(NSUInteger, height, setHeight, 1)
    MTL_PROPERTY(NSUInteger, depth, setDepth, 1)
    MTL_PROPERTY(NSUInteger, mipmapLevelCount, setMipmapLevelCount, 1)
    MTL_PROPERTY(NSUInteger, sampleCount, setSampleCount, 1)
    MTL_PROPERTY(NSUInteger, arrayLength, setArrayLength, 1)
    MTL_PROPERTY(MTLTextureUsage, usage, setUsage, MTLTextureUsageShaderRead)
public:
    // The resource options and the two modes they hold stay in step, as on the platform.
    MTLResourceOptions resourceOptions() const { return m_ResourceOptions; }
    // Replaces the whole word, so both modes change together, and a mode set earlier is lost.
    void setResourceOptions(MTLResourceOptions options) { m_ResourceOptions = options; }
    MTLCPUCacheMode cpuCacheMode() const { return MTLCacheModeOfOptions(m_ResourceOptions); }
    // The cache mode is the low four bits. The mode is not masked, so it must stay below 16 or it
    // would spill into the storage bits.
    void setCpuCacheMode(MTLCPUCacheMode mode) { m_ResourceOptions = (m_ResourceOptions & ~15u) | mode; }
    MTLStorageMode storageMode() const { return MTLStorageModeOfOptions(m_ResourceOptions); }
    // The storage mode is bits 4 to 7: with options 0x01, mode 2 gives (0x01 & ~0xF0) | 0x20 =
    // 0x21, and the cache mode in the low bits survives.
    void setStorageMode(MTLStorageMode mode) { m_ResourceOptions = (m_ResourceOptions & ~0xF0u) | uint32_t(mode) << 4; }

private:
    // The one place both modes are stored; their getters derive them from it, so neither can
    // disagree with the options.
    MTLResourceOptions m_ResourceOptions = 0;
};

// The heap descriptor's storageMode/size pair is optional on older systems: the platform layer
// adds it through MTLStandInHeapDescriptorCompat (MTLFramework.h) when the profile leaves it out.
class MTLHeapDescriptor : public MTLDescriptorBase
{
    // Size, storage and cache mode are separate values here, not parts of one options word as in
    // the texture descriptor. The size starts at 0 and has to be set.
    MTL_DESCRIPTOR_CLASS(MTLHeapDescriptor)
    MTL_PROPERTY(NSUInteger, size, setSize, 0)
    MTL_PROPERTY(MTLStorageMode, storageMode, setStorageMode, MTLStorageModePrivate)
    MTL_PROPERTY(MTLCPUCacheMode, cpuCacheMode, setCpuCacheMode, MTLCPUCacheModeDefaultCache)
public:
    // To be asked before using storageMode or size, as the members exist in C++ even when the
    // profile lacks the pair.
    bool respondsToSelector(std::string_view selector) const override;
};

// Named because the comma in the map's type would split it into two arguments of MTL_PROPERTY.
// Each macro name occurs once, and iteration goes in name order.
typedef std::map<std::string, std::string> MTLPreprocessorMacros;

class MTLCompileOptions : public MTLDescriptorBase
{
    // Fast math is on unless turned off, which lets the compiler reorder floating-point work and
    // assume there are no NaNs or infinities.
    MTL_DESCRIPTOR_CLASS(MTLCompileOptions)
    MTL_PROPERTY(bool, fastMathEnabled, setFastMathEnabled, true)
    MTL_PROPERTY(uint32_t, languageVersion, setLanguageVersion, 0x10000)
    // Macros defined before the source, name to value ("" defines the name as 1).
    MTL_PROPERTY(MTLPreprocessorMacros, preprocessorMacros, setPreprocessorMacros, {})
};

// The classes these inline members hold references to.
#include "Platform/Metal/MTLDevice.h"
