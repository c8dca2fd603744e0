/*
 * Checks the pipelines by building them through a program's cache and reading back the descriptor
 * each one was made from. The fixture installs small format tables as platform hooks, makes a
 * device, and compiles one vertex and one fragment program. Tests start from a neutral key, change
 * a field or two, and compare layouts, blending, console text or pipeline identity. The formats
 * travel beside the key, so a test that changes them has to give the key another target format
 * index too. The last test turns to the device and its shared vertex declarations.
 */
#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Platform/Metal/MTLDescriptors.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalPlatformHooks.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalPipelines.h"
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"
#include "TestSupport/Core/ConsoleCapture.h"

#include <cstring>
#include <string>
#include <thread>

namespace
{
    // The attribute numbers 0 and 2 match the channels that Declaration() fills, leaving a gap at
    // 1. The bodies do no work, as the tests look only at the inputs and the pipeline state.
    const char* const kPipelineShaders = R"(struct VertexIn { float3 position [[attribute(0)]]; float4 color [[attribute(2)]]; };
struct VertexOut { float4 position [[position]]; float4 color; };
vertex VertexOut vs_main(VertexIn in [[stage_in]]) { VertexOut o; return o; }
fragment half4 fs_main(VertexOut in [[stage_in]]) { return half4(1); }
)";

    // The rows of the platform's vertex-format tables these tests use.
    MTLVertexFormat FormatForChannel(const VertexChannelDesc& channel)
    {
        // The low four bits of the dimension hold the component count, so three floats give 27 + 3
        // = 30, the value the tests expect for a position.
        if (channel.format == 0)
            return MTLVertexFormat(27 + (channel.dimension & 0xF)); // Float .. Float4
        return channel.format == 2 && (channel.dimension & 0xF) == 4 ? 9 : 0; // UChar4Normalized
    }
    // Accepts types 3 to 6 and gives formats 28 to 31, the same numbers FormatForChannel produces
    // for one to four floats. Type 5 becomes 30.
    MTLVertexFormat FormatForDataType(MTLDataType type) { return type >= 3 && type <= 6 ? MTLVertexFormat(25 + type) : 0; }
    uint32_t DataTypeSize(MTLDataType type, MTLVertexFormat* format)
    {
        if (format != nullptr)
            *format = FormatForDataType(type);
        // The sizes are 4, 8, 16 and 16: a three-component vector takes as much room as four
        // components. Any other type reports 256, which would show up at once in an offset or
        // stride.
        return type >= 3 && type <= 6 ? (type == 3 ? 4 : type == 4 ? 8 : 16) : 256;
    }

    class MetalPipelinesTest : public MetalDeviceTestFixture
    {
    protected:
        // The base fixture comes first, and the hooks are in place before the device and the
        // programs are made. The current hooks are copied and three entries replaced, so the
        // others stay as they were.
        void SetUp() override
        {
            MetalDeviceTestFixture::SetUp();
            GfxDeviceMetalPlatformHooks hooks = GetGfxDeviceMetalPlatformHooks();
            hooks.vertexFormatForChannel = &FormatForChannel;
            hooks.vertexFormatForDataType = &FormatForDataType;
            hooks.dataTypeSize = &DataTypeSize;
            SetGfxDeviceMetalPlatformHooks(hooks);
            ASSERT_NE(nullptr, MakeDevice());
            vertex = Program(1, "vs_main");
            fragment = Program(2, "fs_main");
            formats.colorFormats[0] = MTLPixelFormatBGRA8Unorm;
            formats.colorCount = 1;
            // A format with stencil, so that the blend test can see it repeated as the stencil
            // attachment's format.
            formats.depthFormat = MTLPixelFormatDepth32Float_Stencil8;
        }
        void TearDown() override
        {
            // Programs and declarations are deleted before the base fixture is torn down, each
            // with the memory label it was allocated under.
            for (GpuProgramMetal* program : programs)
                TRELM_DELETE(program, kMemShader);
            for (VertexDeclarationMetal* declaration : declarations)
                TRELM_DELETE(declaration, kMemGfxDevice);
            MetalDeviceTestFixture::TearDown();
        }
        // Compiles an entry point; kind 1 is used for vertex programs and 2 for fragment programs.
        // The program is listed before it is compiled, so TearDown deletes it even after a
        // failure. The check is an EXPECT because a fatal assertion needs a function returning
        // void.
        GpuProgramMetal* Program(int kind, const char* entry)
        {
            programs.push_back(TRELM_NEW(GpuProgramMetal, kMemShader)());
            EXPECT_TRUE(programs.back()->CreateFromSource(kind, kPipelineShaders, std::strlen(kPipelineShaders), entry));
            return programs.back();
        }
        // Position float3 at 0 and colour UNorm8 x 4 at 12 of stream 0.
        VertexDeclarationMetal* Declaration()
        {
            // The position covers bytes 0 to 11 and the colour 12 to 15, so the channels of stream
            // 0 reach 16.
            VertexChannelsInfo channels;
            std::memset(&channels, 0, sizeof(channels));
            channels.channels[0] = VertexChannelDesc{0, 0, 0, 3};
            channels.channels[2] = VertexChannelDesc{0, 12, 2, 4};
            declarations.push_back(TRELM_NEW(VertexDeclarationMetal, kMemGfxDevice)(channels));
            return declarations.back();
        }
        // A key without any bound stream: each stride byte says there is none until a test
        // overwrites it. Buffer 1 as the first vertex buffer keeps stream 0 apart from buffer 0,
        // which the constant layout uses.
        metal::PipeKey Key(VertexDeclarationMetal* declaration, const DeviceBlendState* blend = nullptr)
        {
            metal::PipeKey key;
            key.vertexProgram = vertex, key.fragmentProgram = fragment, key.declaration = declaration, key.blend = blend;
            key.outputRemap = kMetalIdentityRemap;
            std::memset(key.strides, metal::kPipeNoStream, sizeof(key.strides));
            key.firstVertexBuffer = 1;
            return key;
        }
        // The current formats are passed beside the key and are represented in it only by
        // targetFormatIndex. Changing formats under an unchanged key could therefore return a
        // pipeline built for the earlier ones.
        MTLRenderPipelineState* Pipeline(const metal::PipeKey& key) { return vertex->GetRenderPipeline(key, formats); }

        GpuProgramMetal* vertex = nullptr;
        GpuProgramMetal* fragment = nullptr;
        MetalTargetFormatKey formats;
        std::vector<GpuProgramMetal*> programs;
        std::vector<VertexDeclarationMetal*> declarations;
    };
}

// Two keys that differ only in the stride byte of stream 0 must give two pipelines, one stepping
// per vertex and one constant.
TEST_F(MetalPipelinesTest, TheDeclarationDescribesEachStreamByItsStrideByte)
{
    VertexDeclarationMetal* declaration = Declaration();
    metal::PipeKey strided = Key(declaration);
    strided.strides[0] = 32;
    metal::PipeKey constant = Key(declaration);
    constant.strides[0] = 0;
    MTLRenderPipelineState* first = Pipeline(strided);
    MTLRenderPipelineState* second = Pipeline(constant);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second) << "one stride byte apart: two pipelines";
    // Asking again with an equal key has to return the very same object, not an equal copy.
    EXPECT_EQ(first, Pipeline(strided));

    const MTLVertexDescriptor& a = *first->descriptor().vertexDescriptor();
    EXPECT_EQ(30u, a.attributes().peek(0)->format()) << "Float3";
    EXPECT_EQ(9u, a.attributes().peek(2)->format()) << "UChar4Normalized";
    EXPECT_EQ(12u, a.attributes().peek(2)->offset());
    EXPECT_EQ(1u, a.attributes().peek(2)->bufferIndex()) << "stream 0 at the first vertex buffer";
    // Layout 1 is stream 0, as the key's first vertex buffer is 1.
    EXPECT_EQ(32u, a.layouts().peek(1)->stride());
    EXPECT_EQ(MTLVertexStepFunctionPerVertex, a.layouts().peek(1)->stepFunction());
    EXPECT_EQ(1u, a.layouts().peek(1)->stepRate());

    // Stride 0: a constant element, as wide as the stream's channels reach.
    const MTLVertexDescriptor& b = *second->descriptor().vertexDescriptor();
    // The position reaches 0 + 4 * 3 = 12 and the colour 12 + 1 * 4 = 16; the larger one becomes
    // the stride.
    EXPECT_EQ(16u, b.layouts().peek(1)->stride());
    EXPECT_EQ(MTLVertexStepFunctionConstant, b.layouts().peek(1)->stepFunction());
    EXPECT_EQ(0u, b.layouts().peek(1)->stepRate());
    EXPECT_EQ(nullptr, b.layouts().peek(2)) << "streams without a binding get no layout";
}

// The key's first vertex buffer is 1, yet both attributes must read buffer 0: the constant layout
// does not use that field.
TEST_F(MetalPipelinesTest, WithoutADeclarationEveryAttributeIsAConstantOfBufferZero)
{
    MTLRenderPipelineState* pipeline = Pipeline(Key(nullptr));
    ASSERT_NE(nullptr, pipeline);
    const MTLVertexDescriptor& vertexDescriptor = *pipeline->descriptor().vertexDescriptor();
    for (size_t attribute : {size_t(0), size_t(2)})
    {
        EXPECT_EQ(0u, vertexDescriptor.attributes().peek(attribute)->bufferIndex());
        EXPECT_EQ(0u, vertexDescriptor.attributes().peek(attribute)->offset());
    }
    // Formats now come from the shader's types and not from channels, so the colour is four
    // floats, 31, where the declaration made it 9.
    EXPECT_EQ(30u, vertexDescriptor.attributes().peek(0)->format());
    EXPECT_EQ(31u, vertexDescriptor.attributes().peek(2)->format());
    EXPECT_EQ(16u, vertexDescriptor.layouts().peek(0)->stride());
    EXPECT_EQ(MTLVertexStepFunctionConstant, vertexDescriptor.layouts().peek(0)->stepFunction());
    EXPECT_EQ(0u, vertexDescriptor.layouts().peek(0)->stepRate());
}

// Runs each blend state through a pipeline of its own and compares the first colour attachment.
// The last two cases differ only in their sample count, 1 against 4, which alone decides alpha to
// coverage.
TEST_F(MetalPipelinesTest, BlendStatesBecomeAttachmentBlending)
{
    struct Case
    {
        uint8_t writeMask, src, dst;
        bool alphaToMask;
        uint8_t samples;
        bool blending;
        MTLBlendFactor metalSrc, metalDst;
        bool alphaToCoverage;
    };
    const Case cases[] = {
        {15, kBlendOne, kBlendZero, false, 1, false, MTLBlendFactorOne, MTLBlendFactorZero, false},       // opaque: no blending
        {7, kBlendOne, kBlendZero, false, 1, true, MTLBlendFactorOne, MTLBlendFactorZero, false},         // a mask alone still blends
        {15, kBlendSrcAlpha, kBlendOneMinusSrcAlpha, false, 1, true, MTLBlendFactorSourceAlpha, MTLBlendFactorOneMinusSourceAlpha, false},
        {15, kBlendOne, kBlendZero, true, 1, false, MTLBlendFactorOne, MTLBlendFactorZero, false},        // one sample: no alpha to coverage
        {15, kBlendOne, kBlendZero, true, 4, false, MTLBlendFactorOne, MTLBlendFactorZero, true},
    };
    for (const Case& c : cases)
    {
        GfxBlendState desc;
        // Colour and alpha share one factor here, so checking the RGB factors below is enough to
        // tell the cases apart.
        desc.targets[0].writeMask = c.writeMask, desc.targets[0].srcColor = desc.targets[0].srcAlpha = c.src;
        desc.targets[0].dstColor = desc.targets[0].dstAlpha = c.dst;
        desc.alphaToMask = c.alphaToMask;
        formats.sampleCount = c.samples;
        metal::PipeKey key = Key(nullptr, device->CreateBlendState(desc));
        key.targetFormatIndex = int16_t(c.samples); // another sample count is another format set
        MTLRenderPipelineState* pipeline = Pipeline(key);
        ASSERT_NE(nullptr, pipeline);
        const MTLRenderPipelineColorAttachmentDescriptor& attachment = *pipeline->descriptor().colorAttachments().peek(0);
        EXPECT_EQ(c.blending, attachment.isBlendingEnabled()) << int(c.writeMask) << " " << int(c.src);
        // For opaque targets the builder sets no factors or mask. The expected one, zero and 15
        // are then the defaults of a new Metal attachment descriptor.
        EXPECT_EQ(c.metalSrc, attachment.sourceRGBBlendFactor());
        EXPECT_EQ(c.metalDst, attachment.destinationRGBBlendFactor());
        EXPECT_EQ(c.writeMask, attachment.writeMask());
        EXPECT_EQ(c.alphaToCoverage, pipeline->descriptor().isAlphaToCoverageEnabled());
        EXPECT_EQ(MTLPixelFormatDepth32Float_Stencil8, pipeline->descriptor().stencilAttachmentPixelFormat());
    }

    // A format that takes no blending: the message, and the attachment stays opaque.
    ConsoleCapture console;
    // An integer format is missing from the builder's list of blendable formats.
    formats.colorFormats[0] = MTLPixelFormatRGBA32Uint;
    GfxBlendState alpha;
    // One factor that differs from the opaque set is enough to send the target down the blending
    // path.
    alpha.targets[0].srcColor = kBlendSrcAlpha;
    metal::PipeKey integerKey = Key(nullptr, device->CreateBlendState(alpha));
    // The loop used indices 1 and 4, so 9 marks yet another format set.
    integerKey.targetFormatIndex = 9;
    MTLRenderPipelineState* integer = Pipeline(integerKey);
    ASSERT_NE(nullptr, integer);
    EXPECT_FALSE(integer->descriptor().colorAttachments().peek(0)->isBlendingEnabled());
    EXPECT_EQ("Metal: Blending not supported for format " + std::to_string(MTLPixelFormatRGBA32Uint) + "\n", console.Text());
}

// A key whose pipeline failed keeps its nil: no second build, no second message.
TEST_F(MetalPipelinesTest, AFailedKeyIsNotBuiltAgain)
{
    ConsoleCapture console;
    MTLStandInFaults faults;
    // Just one creation is made to fail. If the second call built again, it would get a pipeline
    // or print another message, and either would break the checks below.
    faults.nilPipelines = 1;
    MTLStandInSetFaults(faults);
    vertex->SetLabel("Broken");
    const metal::PipeKey key = Key(nullptr);
    EXPECT_EQ(nullptr, Pipeline(key));
    EXPECT_EQ(nullptr, Pipeline(key));
    EXPECT_EQ("Metal: Error creating pipeline state (Broken): Render pipeline creation failed (stand-in fault)\n", console.Text());
    // Counting starts afresh here, so the count of 1 below belongs to the changed key alone.
    MTLStandInResetCounters();
    metal::PipeKey other = key;
    // The trailing bytes are part of the compared key, which is why a key has to start out zeroed.
    other.zero[6] = 1; // any byte makes another key
    EXPECT_NE(nullptr, Pipeline(other));
    EXPECT_EQ(1, MTLStandInSelectorCount("newRenderPipelineStateWithDescriptor:error:"));

    // Without both programs there is nothing to build.
    metal::PipeKey missing = Key(nullptr);
    // The builder returns before it reaches the device and prints nothing.
    missing.fragmentProgram = nullptr;
    EXPECT_EQ(nullptr, Pipeline(missing));
}

// A tessellated draw reads control points from the first vertex buffer, one per control point,
// and the program learns the stride.
TEST_F(MetalPipelinesTest, TessellatedDrawsDescribeTheirControlPoints)
{
    // The control point holds 16 bytes at offset 0 and 8 bytes at 16, ending at 24. It declares no
    // per-patch data, so that stride is expected to be 0.
    const char* const source = R"(struct ControlPoint { float4 position [[attribute(0)]]; float2 uv [[attribute(1)]]; };
struct VertexOut { float4 position [[position]]; };
[[patch(triangle, 3)]] vertex VertexOut ds_main(patch_control_point<ControlPoint> in [[stage_in]]) { VertexOut o; return o; }
)";
    GpuProgramMetal* tessellated = TRELM_NEW(GpuProgramMetal, kMemShader)();
    programs.push_back(tessellated);
    ASSERT_TRUE(tessellated->CreateFromSource(1, source, std::strlen(source), "ds_main"));
    metal::PipeKey key = Key(nullptr);
    key.vertexProgram = tessellated;
    key.flags = metal::kPipeTessellated;
    // Control points are then expected at buffer 3; per-patch data would use buffer 4.
    key.firstVertexBuffer = 3;
    // Goes to this program's own cache, since Pipeline() asks the fixture's plain vertex program.
    MTLRenderPipelineState* pipeline = tessellated->GetRenderPipeline(key, formats);
    ASSERT_NE(nullptr, pipeline);
    const MTLVertexDescriptor& vertexDescriptor = *pipeline->descriptor().vertexDescriptor();
    EXPECT_EQ(3u, vertexDescriptor.attributes().peek(0)->bufferIndex());
    EXPECT_EQ(0u, vertexDescriptor.attributes().peek(0)->offset());
    EXPECT_EQ(16u, vertexDescriptor.attributes().peek(1)->offset());
    ASSERT_NE(nullptr, vertexDescriptor.layouts().peek(3));
    EXPECT_EQ(32u, vertexDescriptor.layouts().peek(3)->stride()) << "24 bytes rounded up to the largest member";
    EXPECT_EQ(MTLVertexStepFunctionPerPatchControlPoint, vertexDescriptor.layouts().peek(3)->stepFunction());
    // The stride reaches the program as a side effect of building the pipeline, so it can be read
    // only after the call above.
    EXPECT_EQ(32u, tessellated->GetControlPointStride());
    EXPECT_EQ(0u, tessellated->GetPatchDataStride());
    EXPECT_EQ(16u, pipeline->descriptor().maxTessellationFactor()) << "64 capped at 16";
}

// The device makes one declaration per layout, whatever thread asks.
TEST_F(MetalPipelinesTest, TheDeviceKeepsOneDeclarationPerLayout)
{
    VertexChannelsInfo channels;
    // The whole structure is compared byte by byte at the end, so no byte of it may be left
    // undefined.
    std::memset(&channels, 0, sizeof(channels));
    channels.channels[0] = VertexChannelDesc{0, 0, 0, 3};
    VertexDeclaration* first = device->GetVertexDeclaration(channels);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, device->GetVertexDeclaration(channels));
    VertexDeclaration* other = nullptr;
    channels.channels[1] = VertexChannelDesc{0, 12, 0, 3};
    // The join comes before other is read, so the two threads never touch it at the same time.
    std::thread asker([&] { other = device->GetVertexDeclaration(channels); });
    asker.join();
    ASSERT_NE(nullptr, other);
    EXPECT_NE(first, other);
    EXPECT_EQ(0, std::memcmp(&static_cast<VertexDeclarationMetal*>(other)->GetChannels(), &channels, sizeof(channels)));
    // Both channels lie in stream 0 and the value is still 1: it is a flag, not a count.
    EXPECT_EQ(1, other->usesStream[0]);
}
