/*
 * Holds the out-of-line parts of the descriptor classes: copy constructors, pass attachment
 * setters, texture factories and the heap descriptor's selector test. A copy goes one rule down
 * the tree: nested descriptors are copied through CopyOf or the array's copy constructor, while
 * functions, textures and buffers are shared by reference. The constructors list their members by
 * hand, so a property added to one of these classes must be added to its list too, or copies lose
 * it.
 */
#include "Platform/Metal/MTLDescriptors.h"

#include "Platform/Metal/MTLFramework.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Platform/Metal/MTLResource.h"
#include "Platform/Metal/MTLStandIn.h"

#include <algorithm>
#include <bit>

namespace
{
    // Null stays null. Adopt takes over the one reference that copy() returns with, so nothing is
    // left to release.
    template<typename T> MTLRef<T> CopyOf(const MTLRef<T>& item) { return item ? MTLRef<T>::Adopt(item->copy()) : MTLRef<T>(); }
}

// An implicit copy would share the two stencil objects, and a change made through one descriptor
// would show in the other.
MTLDepthStencilDescriptor::MTLDepthStencilDescriptor(const MTLDepthStencilDescriptor& other)
    : MTLDescriptorBase(other), m_depthCompareFunction(other.m_depthCompareFunction), m_isDepthWriteEnabled(other.m_isDepthWriteEnabled),
      m_frontFaceStencil(CopyOf(other.m_frontFaceStencil)), m_backFaceStencil(CopyOf(other.m_backFaceStencil)), m_label(other.m_label)
{
}

// Functions and the vertex descriptor: the function objects are shared (immutable), the vertex
// descriptor copied.
MTLRenderPipelineDescriptor::MTLRenderPipelineDescriptor(const MTLRenderPipelineDescriptor& other)
    : MTLDescriptorBase(other), m_label(other.m_label), m_vertexFunction(other.m_vertexFunction), m_fragmentFunction(other.m_fragmentFunction),
      m_vertexDescriptor(CopyOf(other.m_vertexDescriptor)), m_depthAttachmentPixelFormat(other.m_depthAttachmentPixelFormat),
      m_stencilAttachmentPixelFormat(other.m_stencilAttachmentPixelFormat), m_sampleCount(other.m_sampleCount),
      m_isAlphaToCoverageEnabled(other.m_isAlphaToCoverageEnabled), m_isRasterizationEnabled(other.m_isRasterizationEnabled),
      m_inputPrimitiveTopology(other.m_inputPrimitiveTopology), m_maxTessellationFactor(other.m_maxTessellationFactor),
      m_isTessellationFactorScaleEnabled(other.m_isTessellationFactorScaleEnabled), m_tessellationFactorFormat(other.m_tessellationFactorFormat),
      m_tessellationControlPointIndexType(other.m_tessellationControlPointIndexType),
      m_tessellationFactorStepFunction(other.m_tessellationFactorStepFunction), m_tessellationOutputWindingOrder(other.m_tessellationOutputWindingOrder),
      m_tessellationPartitionMode(other.m_tessellationPartitionMode), m_ColorAttachments(other.m_ColorAttachments)
{
}

// The function is shared; the stage input is copied, with the attribute and layout slots it holds.
MTLComputePipelineDescriptor::MTLComputePipelineDescriptor(const MTLComputePipelineDescriptor& other)
    : MTLDescriptorBase(other), m_label(other.m_label), m_computeFunction(other.m_computeFunction),
      m_stageInputDescriptor(CopyOf(other.m_stageInputDescriptor)),
      m_threadGroupSizeIsMultipleOfThreadExecutionWidth(other.m_threadGroupSizeIsMultipleOfThreadExecutionWidth)
{
}

// Both attachments exist from the start, so depthAttachment() and stencilAttachment() can be
// written through without a null check.
MTLRenderPassDescriptor::MTLRenderPassDescriptor()
    : m_DepthAttachment(MTLRef<MTLRenderPassDepthAttachmentDescriptor>::Adopt(new MTLRenderPassDepthAttachmentDescriptor())),
      m_StencilAttachment(MTLRef<MTLRenderPassStencilAttachmentDescriptor>::Adopt(new MTLRenderPassStencilAttachmentDescriptor()))
{
}

// The attachments become separate objects, but the textures they name and the visibility buffer
// stay shared with the source.
MTLRenderPassDescriptor::MTLRenderPassDescriptor(const MTLRenderPassDescriptor& other)
    : MTLDescriptorBase(other), m_visibilityResultBuffer(other.m_visibilityResultBuffer), m_renderTargetArrayLength(other.m_renderTargetArrayLength),
      m_ColorAttachments(other.m_ColorAttachments), m_DepthAttachment(CopyOf(other.m_DepthAttachment)),
      m_StencilAttachment(CopyOf(other.m_StencilAttachment))
{
}

void MTLRenderPassDescriptor::setDepthAttachment(const MTLRenderPassDepthAttachmentDescriptor* attachment)
{
    // Null puts a fresh default attachment in place instead of emptying the member, which keeps
    // the getter non-null.
    m_DepthAttachment = MTLRef<MTLRenderPassDepthAttachmentDescriptor>::Adopt(attachment != nullptr ? attachment->copy() : new MTLRenderPassDepthAttachmentDescriptor());
}

void MTLRenderPassDescriptor::setStencilAttachment(const MTLRenderPassStencilAttachmentDescriptor* attachment)
{
    m_StencilAttachment = MTLRef<MTLRenderPassStencilAttachmentDescriptor>::Adopt(attachment != nullptr ? attachment->copy() : new MTLRenderPassStencilAttachmentDescriptor());
}

MTLTextureDescriptor* MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormat format, NSUInteger width, NSUInteger height, bool mipmapped)
{
    MTLTextureDescriptor* descriptor = new MTLTextureDescriptor();
    descriptor->setPixelFormat(format);
    descriptor->setWidth(width);
    descriptor->setHeight(height);
    // The bit width of the longer side is the length of the chain: 300 x 200 gives 9 levels (300,
    // 150, 75, 37, 18, 9, 4, 2, 1). The 1 in the list keeps a 0 x 0 request at one level.
    descriptor->setMipmapLevelCount(mipmapped ? NSUInteger(std::bit_width(std::max<NSUInteger>({width, height, 1}))) : 1);
    return descriptor;
}

MTLTextureDescriptor* MTLTextureDescriptor::textureCubeDescriptorWithPixelFormat(MTLPixelFormat format, NSUInteger size, bool mipmapped)
{
    // The chain depends on the longer side only, so the 2D count holds for a cube's faces too:
    // size 256 gives 9.
    MTLTextureDescriptor* descriptor = texture2DDescriptorWithPixelFormat(format, size, size, mipmapped);
    descriptor->setTextureType(MTLTextureTypeCube);
    return descriptor;
}

bool MTLHeapDescriptor::respondsToSelector(std::string_view selector) const
{
    // Exact selector spellings, the setters with their colon; any other name is answered with
    // false.
    const bool optional = selector == "storageMode" || selector == "setStorageMode:" || selector == "size" || selector == "setSize:";
    if (!optional)
        return false;
    // Asked anew on each call, so the answer can turn true once the pair has been added.
    return MTLStandInGetProfile().heapDescriptorStorageModeAndSize || MTLStandInHeapDescriptorCompatAdded();
}
