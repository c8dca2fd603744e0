/*
 * Parses a shader blob into an entry name, source text and tessellation settings, then compiles
 * that text into functions as they are asked for. Both ways of creating a program end in
 * InitFromSource, which stores the text and at once asks GetFunction for the identity variant, so
 * a program that cannot compile is marked unsupported at creation. Later variants reuse the stored
 * text with another remap code. GetFunction also completes the patch settings, so the blob's
 * tessellation fields must be in place before InitFromSource runs.
 */
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

#include "Platform/Metal/MTLDescriptors.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"

#include <cstdio>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/metal/GpuProgramMetal"

namespace
{
    constexpr uint32_t kPlainHeaderSize = 4;
    constexpr uint32_t kExtendedHeaderSize = 32;      // through patches per threadgroup
    constexpr uint32_t kExtendedHeaderSizeV2 = 36;    // with the tessellation buffer index

    // Copies instead of casting because a word's address in the blob need not be aligned. The
    // value is in host byte order, and the caller must have checked that four bytes are there.
    uint32_t ReadWord(const uint8_t* bytes)
    {
        uint32_t value;
        std::memcpy(&value, bytes, sizeof(value));
        return value;
    }

    bool HasTessellation()
    {
        // Either of bits 16 and 17 is enough.
        return (GetGraphicsCaps().shaderCaps & 0x30000u) != 0;
    }
}

namespace
{
    void ReleasePipeline(MTLRenderPipelineState*& pipeline)
    {
        // The cache keeps null for a key whose pipeline failed to build, so clearing it can meet
        // null entries.
        if (pipeline != nullptr)
            pipeline->release();
    }
}

GpuProgramMetal::GpuProgramMetal() : m_PipelineCache(kMemGfxDevice, nullptr)
{
    // Filling bytes works because the entries are int8_t: 0xFF in each reads back as -1, meaning
    // the channel has no attribute.
    std::memset(m_AttributeIndex, -1, sizeof(m_AttributeIndex));
}

GpuProgramMetal::~GpuProgramMetal()
{
    m_PipelineCache.ClearImmediately(&ReleasePipeline);
}

MTLRenderPipelineState* GpuProgramMetal::GetRenderPipeline(const metal::PipeKey& key, const MetalTargetFormatKey& formats)
{
    // Only the key takes part in the lookup. The formats matter just when the pipeline is built,
    // so they must be the ones the key stands for.
    return m_PipelineCache.Get(key, [&formats](const metal::PipeKey& made) { return CreateRenderPipelineState(made, formats); });
}

GpuProgramMetal* GpuProgramMetal::CreateFromBlob(int programType, const uint8_t* blob, size_t size, const char* shaderName)
{
    GpuProgramMetal* program = TRELM_NEW(GpuProgramMetal, kMemShader)();
    // No bytes is not a failure: the program keeps kind 0, stays supported and nothing is logged.
    if (blob == nullptr || size == 0)
        return program;
    const char* name = shaderName != nullptr ? shaderName : "<unknown>";
    auto malformed = [&](const char* why) {
        TRELM_ERROR("Metal: the program blob of shader '%s' is malformed (%s); the program has no source", name, why);
        program->SetNotSupported(true);
        return program;
    };
    if (size < kPlainHeaderSize)
        return malformed("shorter than its header");
    // Without the magic, the first word is itself the source offset. For the entry "fs_main" that
    // is 4 + 7 + 1 = 12: the word, the name and its NUL.
    const bool extended = ReadWord(blob) == kMetalProgramBlobMagic;
    if (extended)
    {
        // The test against 12 comes first so that the version word at bytes 8 to 11 can be read;
        // the version then decides whether 32 or 36 bytes are required.
        if (size < 12 || size < (ReadWord(blob + 8) >= 2 ? kExtendedHeaderSizeV2 : kExtendedHeaderSize))
            return malformed("shorter than its header");
        program->m_EntryNameOffset = ReadWord(blob + 4);
        program->m_BlobVersion = ReadWord(blob + 8);
        program->m_SourceOffset = ReadWord(blob + 12);
        program->m_TessPartitionMode = ReadWord(blob + 16);
        program->m_TessWinding = ReadWord(blob + 20);
        program->m_MaxTessFactor = ReadWord(blob + 24);
        program->m_PatchesPerThreadgroup = ReadWord(blob + 28);
        program->m_TessBufferIndex = program->m_BlobVersion >= 2 ? ReadWord(blob + 32) : 0;
    }
    else
    {
        program->m_SourceOffset = ReadWord(blob);
        program->m_EntryNameOffset = kPlainHeaderSize;
        program->m_BlobVersion = 0;
    }
    const uint32_t sourceOffset = program->m_SourceOffset;
    // Leaves before the name is looked at, so a blob with no source yields kind 0 without an
    // error, whatever its name offset says.
    if (sourceOffset >= size)
        return program;
    const uint32_t nameOffset = program->m_EntryNameOffset;
    // The source offset is known to be inside the blob here, so a name offset below it is too, and
    // the subtraction in the search below cannot wrap.
    if (nameOffset >= sourceOffset)
        return malformed("its entry name lies at or past its source");
    const void* end = std::memchr(blob + nameOffset, 0, sourceOffset - nameOffset);
    if (end == nullptr)
        return malformed("its entry name does not end before its source");
    // The NUL found above lets the name be passed as a C string. Type 23 is vertex; other types
    // become fragment.
    program->InitFromSource(programType == 23 ? kMetalProgramVertex : kMetalProgramFragment, reinterpret_cast<const char*>(blob + nameOffset),
        reinterpret_cast<const char*>(blob + sourceOffset), size - sourceOffset);
    return program;
}

void GpuProgramMetal::InitFromSource(int kind, const char* entryName, const char* source, size_t length)
{
    SetKind(kind);
    m_Source.assign(source, length);
    m_EntryName = entryName;
    // Compiling now settles whether the program is supported, and the vertex inputs below are read
    // from this function.
    MTLFunction* function = GetFunction(kMetalIdentityRemap);
    if (function == nullptr)
    {
        SetNotSupported(true);
        return;
    }
    if (kind != kMetalProgramVertex)
        return;
    for (const MTLVertexAttribute& attribute : function->vertexAttributes())
    {
        // The attribute index doubles as the channel number, so a larger one would write outside
        // m_AttributeIndex.
        if (attribute.attributeIndex >= NSUInteger(kVertexChannelCount))
            continue;
        m_VertexInputMask |= 1u << attribute.attributeIndex;
        m_AttributeIndex[attribute.attributeIndex] = int8_t(attribute.attributeIndex);
    }
}

bool GpuProgramMetal::CreateFromSource(int kind, const char* source, size_t length, const char* entryName)
{
    InitFromSource(kind == kMetalProgramVertex ? kMetalProgramVertex : kMetalProgramFragment, entryName, source, length);
    return IsSupported();
}

MTLFunction* GpuProgramMetal::GetFunction(uint64_t remap)
{
    auto found = m_Functions.find(remap);
    // Only successes are stored, so a failed code is compiled and logged again at each request.
    if (found != m_Functions.end())
        return found->second.get();
    MTLRef<MTLLibrary> library = MTLRef<MTLLibrary>::Adopt(CompileMetalLibrary(m_Source.data(), m_Source.size(), remap));
    if (!library)
        return nullptr;
    MTLRef<MTLFunction> function = MTLRef<MTLFunction>::Adopt(library->newFunctionWithName(m_EntryName));
    if (!function)
    {
        printf_console("Metal: Failed to get shader entry point '%s'\n", m_EntryName.c_str());
        return nullptr;
    }
    // Taken before the move below empties the reference; the map then owns the function.
    MTLFunction* made = function.get();
    m_Functions.emplace(remap, std::move(function));
    if (GetKind() == kMetalProgramVertex && HasTessellation() && made->patchType() != MTLPatchTypeNone)
    {
        m_PatchType = uint64_t(made->patchType());
        m_PatchControlPointCount = int64_t(made->patchControlPointCount());
        // Zero asks for a default of 32 control points per threadgroup: 3 per patch gives 10
        // patches, while 33 gives 0.
        if (m_PatchesPerThreadgroup == 0 && m_PatchControlPointCount > 0)
            m_PatchesPerThreadgroup = uint32_t(32 / m_PatchControlPointCount);
        // Zero becomes 64 and an odd factor is rounded up, 7 to 8. The result is even, so a later
        // variant passing through here leaves it alone.
        if (m_MaxTessFactor == 0)
            m_MaxTessFactor = 64;
        else if ((m_MaxTessFactor & 1) != 0)
            ++m_MaxTessFactor;
        MTLRef<MTLFunction> kernel = MTLRef<MTLFunction>::Adopt(library->newFunctionWithName("patchKernel"));
        if (kernel)
        {
            m_TessFactorStepFunction = 1;
            m_PatchKernel = std::move(kernel);
        }
    }
    return made;
}

void GpuProgramMetal::SetLabel(const char* name)
{
    if (GetKind() == 0 || name == nullptr)
        return;
    // Programs without source returned above, so they keep an empty label.
    m_Label = name;
    if (m_PatchKernel && GetGraphicsCaps().metal.hasFunctionLabels)
        m_PatchKernel->setLabel(m_Label);
}

MTLLibrary* CompileMetalLibrary(const char* source, size_t length, uint64_t remap)
{
    MTLRef<MTLCompileOptions> options = MTLRef<MTLCompileOptions>::Adopt(MetalNewObject<MTLCompileOptions>(kMetalCompileOptions));
    // Up to its NUL, as the define block's form reads it.
    const std::string text(source, strnlen(source, length));
    if (options)
        options->setFastMathEnabled(text.find("TRELM_DISABLE_FASTMATH") == std::string::npos);
    std::string full;
    if (remap == kMetalIdentityRemap)
    {
        full.assign(source, length);
    }
    else
    {
        int nibbles[16];
        // Entry i is the i-th nibble from the low end: the low eight form the input table, the
        // high eight the output table. A low half of 0x01234560 gives {0,6,5,4,3,2,1,0}.
        for (int i = 0; i < 16; ++i)
            nibbles[i] = int((remap >> (4 * i)) & 0xF);
        // With two digits in each entry the block takes 91 characters and its NUL, so it fits.
        char defines[160];
        std::snprintf(defines, sizeof(defines), "#define XLT_REMAP_I {%d,%d,%d,%d,%d,%d,%d,%d}\n#define XLT_REMAP_O {%d,%d,%d,%d,%d,%d,%d,%d}",
            nibbles[0], nibbles[1], nibbles[2], nibbles[3], nibbles[4], nibbles[5], nibbles[6], nibbles[7],
            nibbles[8], nibbles[9], nibbles[10], nibbles[11], nibbles[12], nibbles[13], nibbles[14], nibbles[15]);
        full = std::string(defines) + "\n" + text;
    }
    NSError* error = nullptr;
    MTLLibrary* library = GetMetalGlobals().device->newLibraryWithSource(full, options.get(), &error);
    // Warnings arrive here as well, so an error object does not mean that the library is null.
    if (error != nullptr)
    {
        const std::string& description = error->localizedDescription();
        printf_console("%s\n%s\n\n", description.empty() ? "<unknown>" : description.c_str(), error->localizedFailureReason().c_str());
        PrintConsoleLines(full.c_str(), 1023);
        error->release();
    }
    return library;
}

GpuProgram* CreateGpuProgramMetal(int programType, const char* source, size_t size, GpuProgramCreation& creation)
{
    GpuProgramMetal* program = GpuProgramMetal::CreateFromBlob(programType, reinterpret_cast<const uint8_t*>(source), size, creation.shaderName);
    // For a fragment program or one without source, the caller's mask is left as it was.
    if (program->GetKind() == kMetalProgramVertex)
        creation.vertexInputMask = program->GetVertexInputMask();
    return program;
}

void GfxDeviceMetal::SetGpuProgramName(GpuProgram* program, const char* name)
{
    // Programs of another class are passed over, such as the placeholder a device may return for
    // empty source.
    if (GpuProgramMetal* metal = dynamic_cast<GpuProgramMetal*>(program))
        metal->SetLabel(name);
}
