// Four-bone skinning of 10,000 and 100,000 vertices (positions, normals, tangents) through the
// built-in skinning kernel on the OpenGL ES device at ES 3.2 (the host's driver, to glFinish),
// beside the plain C++ loop a user would write for the same matrix blend on the CPU. Items:
// vertices.

#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ComputeSkinning.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "Tools/DataBuilder/ComputeShaderWriter.h"

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Floats per vertex: position at 0 to 2, normal at 3 to 5, tangent at 6 to 8 and the tangent's
// fourth component at 9. That makes 40 bytes, and the output uses the same layout.
constexpr int kStride = 10;
constexpr int kBones = 4;

// Set by the GPU constructor and kept at namespace scope because the device hooks are lambdas that
// capture nothing and still have to reach it.
EAGLContext* s_Context = nullptr;

// Vertices, four-bone skin records (weights then indices) and bone matrices.
struct Mesh
{
    std::vector<float> vertices;
    // Eight words per vertex. The first four hold the bit patterns of float weights, not integers,
    // so they must be copied out with memcpy before use.
    std::vector<uint32_t> skin;
    std::vector<float> bones;
    explicit Mesh(int count) : vertices(size_t(count) * kStride), skin(size_t(count) * 8), bones(kBones * 16)
    {
        for (int b = 0; b < kBones; ++b)
        {
            const float a = 0.3f * float(b + 1), c = std::cos(a), s = std::sin(a);
            // Column-major: a rotation about z by 0.3, 0.6, 0.9 or 1.2 radians, with the
            // translation (b, 1, 2) in elements 12 to 14. SkinOnCPU indexes the matrices on this
            // basis.
            const float m[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, float(b), 1, 2, 1};
            std::memcpy(&bones[size_t(b) * 16], m, sizeof(m));
        }
        for (int v = 0; v < count; ++v)
        {
            // Positions repeat every 997 vertices, with t from 0 up to just below 1; vertex 997
            // has t = 0 again.
            const float t = float(v % 997) / 997.0f;
            const float record[kStride] = {t, 1 - t, 0.5f * t, 0, 0, 1, 1, 0, 0, 1};
            std::memcpy(&vertices[size_t(v) * kStride], record, sizeof(record));
            // The weights add up to 1, so the blended matrix keeps 1 in its last element and needs
            // no division afterwards.
            const float weights[4] = {0.4f, 0.3f, 0.2f, 0.1f};
            std::memcpy(&skin[size_t(v) * 8], weights, sizeof(weights));
            // Each vertex uses all four bones, with the heaviest weight on bone v % 4: vertex 5
            // gets the indices 1, 2, 3, 0.
            for (int i = 0; i < 4; ++i)
                skin[size_t(v) * 8 + 4 + size_t(i)] = uint32_t((v + i) % kBones);
        }
    }
};

// Needs a vector of non-zero length. Blending rotations shortens the tangents, but the bone angles
// span only 0.9 radians, so they cannot cancel out; the normals lie on the rotation axis and keep
// length 1.
void Normalize3(float* v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

// Blends one matrix per vertex and applies it to position, normal and tangent. The output must
// already hold count * kStride floats, since nothing here resizes it.
void SkinOnCPU(const Mesh& mesh, std::vector<float>& out, int count)
{
    for (int v = 0; v < count; ++v)
    {
        const uint32_t* record = &mesh.skin[size_t(v) * 8];
        float m[16] = {};
        for (int i = 0; i < 4; ++i)
        {
            float weight;
            // The weight is a float stored in a uint32_t; memcpy recovers it without breaking the
            // aliasing rules, as a pointer cast would.
            std::memcpy(&weight, &record[i], 4);
            const float* bone = &mesh.bones[size_t(record[4 + i]) * 16];
            for (int k = 0; k < 16; ++k)
                m[k] += bone[k] * weight;
        }
        const float* p = &mesh.vertices[size_t(v) * kStride];
        float* o = &out[size_t(v) * kStride];
        // Only positions take the translation in elements 12 to 14. For vertex 0 its x part is 0.4
        // * 0 + 0.3 * 1 + 0.2 * 2 + 0.1 * 3 = 1.0. Normals and tangents are directions, so the
        // loops below leave it out.
        for (int r = 0; r < 3; ++r)
            o[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
        for (int r = 0; r < 3; ++r)
            o[3 + r] = m[r] * p[3] + m[4 + r] * p[4] + m[8 + r] * p[5];
        for (int r = 0; r < 3; ++r)
            o[6 + r] = m[r] * p[6] + m[4 + r] * p[7] + m[8 + r] * p[8];
        Normalize3(o + 3);
        Normalize3(o + 6);
        // The fourth tangent component is copied as it is, because the matrix blend has no part in
        // it.
        o[9] = p[9];
    }
}

// The device at ES 3.2 with the skinning shader; null when this machine cannot run it.
struct GPU
{
    GfxDeviceGLES* device = nullptr;
    ComputeShader* shader = nullptr;
    // Null when the constructor reached its end. Otherwise it holds the reason for stopping early,
    // shader is still null, and callers must test it before using the other members.
    const char* skip = nullptr;

    GPU()
    {
        StartObjectModel(&RegisterShaderTypes);
        s_Context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
        // The context has to be current before the device is created, since OpenGL calls act on
        // the calling thread's current context.
        if (s_Context == nullptr || !EAGLContext::setCurrentContext(s_Context))
        {
            skip = "no OpenGL ES context";
            return;
        }
        GfxDevicePlatformHooks calls;
        calls.renderingAPI = [] { return GfxRenderingAPI::kNone; }; // the renderer's own level, ES 3.2
        calls.currentContext = [] { return static_cast<void*>(EAGLContext::currentContext()); };
        calls.makeMainContextCurrent = [] { return EAGLContext::setCurrentContext(s_Context); };
        calls.clearCurrentContext = [] { EAGLContext::setCurrentContext(nullptr); };
        calls.glProcAddress = &EAGLContext::getProcAddress;
        // Installed before GfxDeviceCreateGLES, so the device finds the context and the GL entry
        // points through these hooks from the start.
        SetGfxDevicePlatformHooks(calls);
        device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
        // Compute shaders entered OpenGL ES with 3.1, so a lower level cannot run the kernel.
        if (device == nullptr || device->GetContextLevel() < kContextLevelES31)
        {
            skip = "no OpenGL ES 3.1 device";
            return;
        }
        SetGfxDevice(device);
        SetRealGfxDevice(device);
        ShaderPassContext::CreateGlobal();
        shader = NewComputeShader(DescribeSkinningComputeShader());
        shader->AwakeFromLoad(0);
    }

    // Takes a size in bytes. With null data the buffer is created but not filled, which suits the
    // output that the kernel writes. The caller deletes the buffer.
    GfxBuffer* Buffer(const void* data, size_t size)
    {
        GfxBufferDesc desc;
        desc.size = uint32_t(size);
        desc.target = 0x20;
        desc.stride = 4;
        desc.id = GfxDevice::CreateComputeBufferID();
        GfxBuffer* buffer = device->CreateBuffer(desc);
        if (data != nullptr)
            device->SetComputeBufferData(buffer, data, size, 0);
        return buffer;
    }
};

GPU& GetGPU()
{
    // Device start-up happens once, on the first GPU case, and both vertex counts share the
    // result. The CPU loop never calls this, so it runs without a device.
    static GPU gpu;
    return gpu;
}

void BM_ComputeSkinningGPU(benchmark::State& state)
{
    GPU& gpu = GetGPU();
    if (gpu.skip != nullptr)
    {
        state.SkipWithError(gpu.skip);
        return;
    }
    const int count = int(state.range(0));
    const Mesh mesh(count);
    GfxBuffer* vertices = gpu.Buffer(mesh.vertices.data(), mesh.vertices.size() * 4);
    GfxBuffer* skin = gpu.Buffer(mesh.skin.data(), mesh.skin.size() * 4);
    GfxBuffer* bones = gpu.Buffer(mesh.bones.data(), mesh.bones.size() * 4);
    GfxBuffer* output = gpu.Buffer(nullptr, mesh.vertices.size() * 4);
    // The driver compiles the kernel at its first dispatch.
    SkinWithComputeShader(*gpu.shader, *gpu.device, vertices, skin, bones, output, count, 4, 1 | 2 | 4);
    // Waits for the warm-up dispatch, so neither the compile nor that first run spills into the
    // timed loop.
    glFinish();
    for (auto _ : state)
    {
        SkinWithComputeShader(*gpu.shader, *gpu.device, vertices, skin, bones, output, count, 4, 1 | 2 | 4);
        // Blocks until the GPU has finished; without it the loop would time little more than
        // handing over the commands.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * count);
    for (GfxBuffer* buffer : {vertices, skin, bones, output})
        gpu.device->DeleteBuffer(buffer);
}

void BM_ComputeSkinningCPULoop(benchmark::State& state)
{
    const int count = int(state.range(0));
    const Mesh mesh(count);
    // Allocated before the timed loop, so the CPU side measures the blend and not the heap.
    std::vector<float> out(mesh.vertices.size());
    for (auto _ : state)
    {
        SkinOnCPU(mesh, out, count);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
}

// "<Case>/project" beside "<Case>/peer-cpuloop" (tools/bench-ratios); the GPU side is timed by
// the wall clock, since the driver works on its own threads.
const bool s_Registered = [] {
    // Runs during static initialisation, so the cases are registered before main starts. The count
    // passed to Arg is what both functions read back as state.range(0).
    for (int count : {10000, 100000})
    {
        const std::string name = "ComputeSkinning" + std::to_string(count);
        benchmark::RegisterBenchmark((name + "/project").c_str(), BM_ComputeSkinningGPU)->Arg(count)->Unit(benchmark::kMicrosecond)->UseRealTime();
        benchmark::RegisterBenchmark((name + "/peer-cpuloop").c_str(), BM_ComputeSkinningCPULoop)->Arg(count)->Unit(benchmark::kMicrosecond)->UseRealTime();
    }
    return true;
}();
