#pragma once
// Libraries from shader source and their functions. The source is not compiled: the stand-in
// preprocesses it (the options' macros, #if/#ifdef/#else/#endif, #define, #error), then finds
// the vertex, fragment and kernel functions with their stage inputs ([[stage_in]] structs'
// [[attribute(n)]] fields) and patch declarations. Kernels run as CPU functions registered
// under the function's name (MTLStandInRegisterKernel). Any thread.

#include "Platform/Metal/MTLRef.h"
#include "Platform/Metal/MTLTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class MTLDevice;
class MTLTexture;

struct MTLVertexAttribute
{
    std::string name;
    NSUInteger attributeIndex = 0;
    MTLDataType attributeType = 0;
    bool isActive = true;
    bool isPatchData = false;
    bool isPatchControlPointData = false;
};
typedef MTLVertexAttribute MTLAttribute;

class MTLFunction : public NSObject
{
public:
    MTLDevice* device() const { return m_Device.get(); }
    const std::string& name() const { return m_Name; }
    MTLFunctionType functionType() const { return m_Type; }
    MTLPatchType patchType() const { return m_PatchType; }
    NSInteger patchControlPointCount() const { return m_PatchControlPoints; }
    // The [[stage_in]] attributes of a vertex function / of a kernel.
    const std::vector<MTLVertexAttribute>& vertexAttributes() const { return m_Attributes; }
    const std::vector<MTLAttribute>& stageInputAttributes() const { return m_Attributes; }
    // Optional on older systems (the device profile says).
    const std::string& label() const { return m_Label; }
    void setLabel(std::string label) { m_Label = std::move(label); }
    bool respondsToSelector(std::string_view selector) const override;

    // --- Stand-in ---
    bool fastMathEnabled() const { return m_FastMath; }
    // The source text its library was made from.
    const std::string& standInLibrarySource() const { return *m_LibrarySource; }

private:
    friend class MTLLibrary;
    MTLFunction() = default;

    MTLRef<MTLDevice> m_Device;
    std::string m_Name;
    std::string m_Label;
    MTLFunctionType m_Type = MTLFunctionTypeVertex;
    MTLPatchType m_PatchType = MTLPatchTypeNone;
    NSInteger m_PatchControlPoints = 0;
    bool m_FastMath = true;
    std::vector<MTLVertexAttribute> m_Attributes;
    std::shared_ptr<const std::string> m_LibrarySource;
};

class MTLLibrary : public NSObject
{
public:
    MTLDevice* device() const { return m_Device.get(); }
    const std::string& label() const { return m_Label; }
    void setLabel(std::string label) { m_Label = std::move(label); }
    std::vector<std::string> functionNames() const;
    // A new function object (one reference), or null for a name the source does not define.
    MTLFunction* newFunctionWithName(const std::string& name) const;

private:
    friend class MTLDevice;
    struct Entry
    {
        std::string name;
        MTLFunctionType type;
        MTLPatchType patchType;
        NSInteger patchControlPoints;
        std::vector<MTLVertexAttribute> attributes;
    };
    // Null with *error set (description: the compiler's message; failure reason "Compilation
    // failed") when the source does not preprocess or holds an active #error.
    static MTLLibrary* Compile(MTLDevice* device, const std::string& source, const class MTLCompileOptions* options, class NSError** error);
    MTLLibrary() = default;

    MTLRef<MTLDevice> m_Device;
    std::string m_Label;
    bool m_FastMath = true;
    std::vector<Entry> m_Functions;
    std::shared_ptr<const std::string> m_Source;
};

// What a CPU kernel is handed for one thread of a dispatch.
struct MTLKernelInvocation
{
    MTLSize threadPositionInGrid;
    MTLSize threadgroupPositionInGrid;
    MTLSize threadPositionInThreadgroup;
    MTLSize threadsPerThreadgroup;
    MTLSize threadgroupsPerGrid;
    MTLSize threadsPerGrid;
    // Bound buffers (at their offsets; setBytes data as well) and their bytes from there, and
    // bound textures; null where nothing is bound.
    uint8_t* buffers[31] = {};
    NSUInteger bufferLengths[31] = {};
    MTLTexture* textures[31] = {};
};
typedef std::function<void(const MTLKernelInvocation&)> MTLStandInKernel;

// Binds a CPU kernel to a kernel function name (an empty kernel unbinds it). A dispatch of a
// pipeline whose function has no kernel fails its command buffer.
void MTLStandInRegisterKernel(const std::string& name, MTLStandInKernel kernel);
MTLStandInKernel MTLStandInFindKernel(const std::string& name);

// The classes these inline members hold references to.
#include "Platform/Metal/MTLDevice.h"
