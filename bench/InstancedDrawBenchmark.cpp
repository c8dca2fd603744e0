// Instanced drawing on the OpenGL ES device (the host's driver through the EAGL stand-in, a
// pbuffer context), to glFinish: 10,000 renderer instances of one quad packed by the instancing
// batcher and drawn with the builder's vertex-colour instancing variant, beside the same quads
// drawn one by one through the device with the plain variant, each with its own world matrix.
// Both draw the same image (checked once; a difference fails both sides).
//
//   InstancedQuads/project             RenderInstances: packing jobs, uploads, instanced draws
//   InstancedQuads/peer-singledraws    10,000 DrawBuffers calls, one world matrix each

#include "Runtime/Rendering/RenderNodes/InstancingBatcher.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceShaderHooks.h"
#include "Runtime/GfxDevice/GpuProgramValueStream.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/InstancingSettings.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/GpuPrograms/PrepareValuesFromSheet.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Tools/DataBuilder/ShaderWriter.h"
#include "bench/GLESBenchScene.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Draws a grid of small coloured quads into an offscreen target in two ways and times whole
    // frames of each. GetDrawScene builds the device, programs, buffers, nodes and records once,
    // and both benchmarks share them. DrawInstanced hands the records to the batcher, which asks
    // Prepare for the geometry; DrawOneByOne walks the same nodes and sets their matrices itself.
    // BeginFrame and Apply have to run first in either frame, to set the target, states, camera
    // and program. A setup failure is kept as a message that both benchmarks report instead of
    // timing.
    constexpr uint32_t kQuads = 10000;
    // Wide enough for the grid: the last column starts at 99 * 2.5 + 0.25 = 247.75 and ends at
    // 249.75. There are 10,000 / 100 = 100 rows, so the height works out the same.
    constexpr int kTarget = 256;
    // 100 columns of 2 x 2 pixel quads, 2.5 pixels apart.
    constexpr int kColumns = 100;
    // The spacing is larger than the quad, so no two quads overlap and the order of drawing cannot
    // change the image.
    constexpr float kSpacing = 2.5f, kQuadSize = 2.0f;

    // 16 bytes: the position at 0 and the colour at 12. The vertex channels in MakeDrawScene
    // repeat these offsets, so the two have to change together.
    struct Vertex
    {
        float x, y, z;
        uint8_t color[4];
    };

    // The programs take nothing from properties: their matrices are the device's built-ins.
    class NoValues : public GpuProgramValueSource
    {
        // False means no value was found, and all four lookups answer so.
        bool GetValues(int32_t, Kind, const uint8_t*&, int&) const override { return false; }
        bool GetTexture(const GpuTextureParameter&, int32_t&) const override { return false; }
        bool GetBuffer(int32_t, int32_t&) const override { return false; }
        bool GetConstantBuffer(int32_t, int32_t[3]) const override { return false; }
    };

    // Apply passes the addresses of the parameters and of the stream to the device, so a Program
    // has to stay in place while it is drawn with.
    struct Program
    {
        GpuProgramCreation creation;
        GpuProgram* program = nullptr;
        dynamic_array<uint8_t> stream{ kMemTempAlloc };
    };

    // Everything both benchmarks draw with. It is made once and lives until the process ends.
    struct DrawScene
    {
        GfxDeviceGLES* device = nullptr;
        GLuint target = 0;
        Program plain, instanced;
        GfxBuffer* vertices = nullptr;
        GfxBuffer* indices = nullptr;
        VertexDeclaration* declaration = nullptr;
        RenderNodeQueue queue{ kMemTempJobAlloc };
        std::vector<InstanceRecord> records;
        InstancingBatcher batcher;
        // Null when the setup succeeded, otherwise the reason it failed.
        const char* skip = nullptr;
    };

    // Global because Prepare is a plain function with no argument through which the scene could
    // reach it.
    DrawScene* s_Scene = nullptr;

    // The callback RenderInstances uses to get the geometry. It ignores the queue and the numbers
    // it is given, since all nodes share one quad.
    bool Prepare(const RenderNodeQueue&, uint32_t, uint32_t, uint32_t, MeshDrawBuffers& buffers, DrawBuffersRange& range)
    {
        buffers.indexBuffer = s_Scene->indices;
        buffers.streamCount = 1;
        buffers.streams[0].buffer = s_Scene->vertices;
        buffers.streams[0].stride = sizeof(Vertex);
        buffers.declaration = s_Scene->declaration;
        range.topology = kPrimitiveTriangles;
        // Two triangles over the four corners.
        range.indexCount = 6;
        range.vertexCount = 4;
        return true;
    }

    // Returns null on success and a message otherwise. The program and its filled value stream are
    // left in made.
    const char* MakeProgram(DrawScene& scene, Program& made, const core::string& code)
    {
        made.program = scene.device->CreateGpuProgram(4, code.c_str(), code.size(), made.creation);
        // A program object can exist without a program that built, so both are checked. The cast
        // holds because the scene's device is the GLES one.
        if (made.program == nullptr || !static_cast<GlslGpuProgramGLES*>(made.program)->HasProgram())
            return "a vertex-colour variant does not build on this device";
        // The parameters come out of the creation above, so the stream can only be filled after
        // it.
        FillParameterBuffer(*made.creation.parameters.Get(), NoValues(), made.stream);
        return nullptr;
    }

    // Puts the one program in the first two of the six slots, with its parameters and stream
    // beside it. The initialisers leave the other four null.
    void Apply(DrawScene& scene, Program& program)
    {
        GpuProgram* programs[6] = { program.program, program.program };
        const void* params[6] = { program.creation.parameters.Get(), program.creation.parameters.Get() };
        const void* prepared[6] = { &program.stream, &program.stream };
        scene.device->SetShadersThreadable(programs, params, prepared);
    }

    // Only the pointer goes to UpdateBuffer, so data has to hold at least size bytes.
    GfxBuffer* MakeBuffer(GfxDevice& device, const void* data, uint32_t size, uint32_t stride, uint32_t target)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = target;
        desc.stride = stride;
        GfxBuffer* buffer = device.CreateBuffer(desc);
        device.UpdateBuffer(buffer, data, 0);
        return buffer;
    }

    // The target bound through the device, cleared, states for plain opaque quads.
    void BeginFrame(DrawScene& scene)
    {
        GfxDeviceGLES& device = *scene.device;
        // Both kinds of frame start from invalidated state, so neither relies on what the other
        // left set.
        device.InvalidateState();
        if (FrameBufferGLES* frameBuffer = device.GetFrameBuffer())
            frameBuffer->BeginPass(false);
        // Bound after BeginPass, so that the scene's own target is the one the clear and the draws
        // go to.
        device.BindFramebuffer(GL_FRAMEBUFFER, scene.target);
        glViewport(0, 0, kTarget, kTarget);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        device.SetBlendState(device.CreateBlendState(GfxBlendState()));
        GfxRasterState raster;
        // No culling, so the winding of the quad does not matter under the projection.
        raster.cullMode = CullMode::Off;
        device.SetRasterState(device.CreateRasterState(raster));
        GfxDepthState depth;
        // Depth is neither written nor compared; all the quads lie at z = 0.
        depth.depthWrite = false;
        depth.depthFunc = kCompareDisabled;
        device.SetDepthState(device.CreateDepthState(depth));
        // With an identity view, world positions go straight into the pixel projection.
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetViewMatrix(identity);
        device.SetProjectionMatrix(GLESBench::PixelProjection(kTarget));
        // Has to follow both matrix calls, as it combines what they set.
        device.UpdateViewProjectionMatrix();
    }

    // The world matrices are not set here: the batcher takes them from the queue's nodes, which
    // the records name by index.
    void DrawInstanced(DrawScene& scene)
    {
        BeginFrame(scene);
        Apply(scene, scene.instanced);
        scene.batcher.RenderInstances(*scene.device, scene.queue, scene.records.data(), uint32_t(scene.records.size()), 0x9, Prepare);
        // Inside the frame, so that any wait for the queue's dependencies is timed as well.
        scene.queue.SyncDependencies();
        // Waits until GL has completed the commands, so the time covers the drawing and not just
        // its submission.
        glFinish();
    }

    // Program, buffers and range are set up once before the loop; only the world matrix changes
    // between draws, which leaves the cost of a matrix update and a draw call per quad.
    void DrawOneByOne(DrawScene& scene)
    {
        BeginFrame(scene);
        Apply(scene, scene.plain);
        VertexStreamSource source;
        source.buffer = scene.vertices;
        source.stride = sizeof(Vertex);
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangles;
        range.indexCount = 6;
        range.vertexCount = 4;
        for (uint32_t i = 0; i < kQuads; ++i)
        {
            scene.device->SetWorldMatrix(scene.queue.GetNode(i).worldMatrix);
            scene.device->DrawBuffers(scene.indices, 2, &source, 1, &range, 1, scene.declaration);
        }
        glFinish();
    }

    // Reads whichever framebuffer is bound, so it has to follow a draw into the scene's target.
    // The result is 256 * 256 * 4 = 262,144 bytes.
    std::vector<uint8_t> ReadTarget()
    {
        std::vector<uint8_t> pixels(size_t(kTarget) * kTarget * 4);
        // Rows without padding, to match the size of the vector.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kTarget, kTarget, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Builds the scene in order of dependence and ends by drawing it both ways. Returns null when
    // the scene can be timed, or the message of the first step that failed.
    const char* MakeDrawScene(DrawScene& scene)
    {
        // Programs and the batcher find their buffers and values by property name.
        FastPropertyName::StaticInitialize();
        if (const char* failed = GLESBench::MakeDevice(scene.device))
            return failed;
        if (const char* failed = GLESBench::MakeTarget(kTarget, kTarget, scene.target))
            return failed;
        // The batcher packs in jobs, so the queue has to exist before the first instanced draw at
        // the end of this function.
        CreateJobQueue("Job", "Worker", 1);
        // The base instance of each run reaches the program as a sheet value.
        GfxDeviceShaderHooks hooks;
        hooks.writeSheetValues = &PrepareValuesFromSheet;
        SetGfxDeviceShaderHooks(hooks);
        // As the player's device set-up computes them.
        SetInstancingSettings(ComputeInstancingSettings(GetGraphicsCaps(), scene.device->GetRenderer()));
        // Kept in a local because variants and the iterator found in it refer into this object.
        const ShaderDescription description = DescribeVertexColorShader();
        // The pass has its plain variant first, then the instancing one and others (stereo).
        const std::vector<ShaderVariantDescription>& variants = description.subShaders[0].passes[0].variants;
        // Found by its keyword, so its place among the variants does not matter.
        const auto instanced = std::find_if(variants.begin(), variants.end(), [](const ShaderVariantDescription& variant) {
            return std::find(variant.keywords.begin(), variant.keywords.end(), "INSTANCING_ON") != variant.keywords.end();
        });
        // The check for an empty list also covers variants[0] below.
        if (variants.empty() || instanced == variants.end())
            return "the vertex-colour shader has no instancing variant";
        if (const char* failed = MakeProgram(scene, scene.plain, variants[0].code))
            return failed;
        if (const char* failed = MakeProgram(scene, scene.instanced, instanced->code))
            return failed;
        // Both stages get the same parameters, as Apply gives the same program to both slots.
        const GpuProgramParameters* stages[kInstancingStageCount] = { scene.instanced.creation.parameters.Get(), scene.instanced.creation.parameters.Get() };
        scene.batcher.SetupFromPrograms(stages);
        if (!scene.batcher.IsUsable())
            return "the instancing variant has no usable instancing buffer";

        // Four different corner colours, so a quad that is turned or mirrored would show up in the
        // image comparison.
        const Vertex vertices[4] = { { 0, 0, 0, { 255, 128, 0, 255 } }, { kQuadSize, 0, 0, { 0, 255, 128, 255 } },
                                     { kQuadSize, kQuadSize, 0, { 128, 0, 255, 255 } }, { 0, kQuadSize, 0, { 255, 255, 255, 255 } } };
        // The triangles share the diagonal from corner 0 to corner 2.
        const uint16_t indices[6] = { 0, 1, 2, 0, 2, 3 };
        scene.vertices = MakeBuffer(*scene.device, vertices, sizeof(vertices), sizeof(Vertex), kGfxBufferTargetVertex);
        scene.indices = MakeBuffer(*scene.device, indices, sizeof(indices), 2, kGfxBufferTargetIndex);
        VertexChannelsInfo channels = {};
        // Channel 0 is the position, three components at offset 0; channel 3 is the colour, four
        // components at offset 12.
        channels.channels[0] = { 0, 0, 0, 3 };
        channels.channels[3] = { 0, 12, 2, 4 };
        scene.declaration = scene.device->GetVertexDeclaration(channels);

        scene.queue.GetNodes().resize_uninitialized(kQuads);
        // The resize leaves the nodes uninitialised, so they are zeroed whole; the loop below then
        // sets nothing but their matrices.
        std::memset(static_cast<void*>(scene.queue.GetNodes().data()), 0, sizeof(RenderNode) * kQuads);
        scene.queue.SetNodeCount(kQuads);
        scene.records.resize(kQuads);
        for (uint32_t i = 0; i < kQuads; ++i)
        {
            // The quarter pixel keeps the edges off pixel centres, where rasterising could go
            // either way. Column 1 spans 2.75 to 4.75 and covers the centres 3.5 and 4.5, two
            // pixels.
            scene.queue.GetNode(i).worldMatrix.SetTranslate(Vector3f(kSpacing * float(i % kColumns) + 0.25f, kSpacing * float(i / kColumns) + 0.25f, 0));
            // The first word is the index of the node, so record i stands for node i.
            scene.records[i] = { { i, 0, 0, 0 } };
        }

        // The single draws give the reference image. The comparison is exact, byte for byte, so
        // even a rounding difference in a colour stops both benchmarks.
        DrawOneByOne(scene);
        const std::vector<uint8_t> single = ReadTarget();
        DrawInstanced(scene);
        if (ReadTarget() != single)
            return "the instanced draws do not give the image of the single draws";
        return nullptr;
    }

    DrawScene& GetDrawScene()
    {
        if (s_Scene == nullptr)
        {
            // Assigned before MakeDrawScene runs, because the instanced draw in there already
            // calls Prepare, which reads s_Scene.
            s_Scene = new DrawScene();
            // A failure is remembered too, so the second benchmark reports it without building the
            // scene again.
            s_Scene->skip = MakeDrawScene(*s_Scene);
        }
        return *s_Scene;
    }

    void InstancedQuadsProject(benchmark::State& state)
    {
        DrawScene& scene = GetDrawScene();
        if (scene.skip != nullptr)
            return state.SkipWithError(scene.skip);
        for (auto _ : state)
            DrawInstanced(scene);
        // Counts quads, so the report gives quads per second.
        state.SetItemsProcessed(int64_t(state.iterations()) * kQuads);
    }

    void InstancedQuadsSingleDraws(benchmark::State& state)
    {
        DrawScene& scene = GetDrawScene();
        if (scene.skip != nullptr)
            return state.SkipWithError(scene.skip);
        for (auto _ : state)
            DrawOneByOne(scene);
        state.SetItemsProcessed(int64_t(state.iterations()) * kQuads);
    }
}

// Wall time, because work done on job threads or in the driver's threads would be missing from the
// main thread's CPU time.
BENCHMARK(InstancedQuadsProject)->Name("InstancedQuads/project")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(InstancedQuadsSingleDraws)->Name("InstancedQuads/peer-singledraws")->Unit(benchmark::kMillisecond)->UseRealTime();
