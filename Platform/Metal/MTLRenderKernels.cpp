#include "Platform/Metal/MTLRenderKernels.h"

#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLStandInInternal.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace
{
    std::mutex s_Mutex;

    // The Metal device's built-in copy shader ("trelm_copy_texture_vert/frag"): a strip over the
    // whole target whose fragments read the texel of texture 0 under them.
    void CopyVertex(MTLVertexInvocation& call)
    {
        call.position[0] = (call.vertexID & 1) != 0 ? 1.0f : -1.0f;
        call.position[1] = (call.vertexID & 2) != 0 ? -1.0f : 1.0f;
        call.position[2] = 0.0f;
        call.position[3] = 1.0f;
    }
    void CopyFragment(MTLFragmentInvocation& call)
    {
        const MTLTexture* source = call.resources->textures[0];
        if (source == nullptr)
            return;
        const float u = call.position[0] / float(source->width()), v = call.position[1] / float(source->height());
        MTLStandInSampleTexture(source, nullptr, u, v, 0, call.colors[0]);
    }

    std::map<std::string, MTLStandInVertexKernel>& VertexKernels()
    {
        static std::map<std::string, MTLStandInVertexKernel> kernels = {{"trelm_copy_texture_vert", &CopyVertex}};
        return kernels;
    }
    std::map<std::string, MTLStandInFragmentKernel>& FragmentKernels()
    {
        static std::map<std::string, MTLStandInFragmentKernel> kernels = {{"trelm_copy_texture_frag", &CopyFragment}};
        return kernels;
    }

    template<typename K> void Register(std::map<std::string, K>& table, const std::string& name, K kernel)
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        if (kernel)
            table[name] = std::move(kernel);
        else
            table.erase(name);
    }

    template<typename K> K Find(std::map<std::string, K>& table, const std::string& name)
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        auto found = table.find(name);
        return found == table.end() ? K() : found->second;
    }

    // A texel coordinate by the address mode; -1 for outside with ClampToZero.
    int64_t Address(int64_t i, int64_t n, MTLSamplerAddressMode mode)
    {
        switch (mode)
        {
            case MTLSamplerAddressModeRepeat:
                return ((i % n) + n) % n;
            case MTLSamplerAddressModeMirrorRepeat:
            {
                const int64_t t = ((i % (2 * n)) + 2 * n) % (2 * n);
                return t < n ? t : 2 * n - 1 - t;
            }
            case MTLSamplerAddressModeMirrorClampToEdge:
                return std::min(i < 0 ? -i - 1 : i, n - 1);
            case MTLSamplerAddressModeClampToZero:
            case MTLSamplerAddressModeClampToBorderColor: // the default border: transparent black
                return i < 0 || i >= n ? -1 : i;
            case MTLSamplerAddressModeClampToEdge:
            default:
                return std::clamp<int64_t>(i, 0, n - 1);
        }
    }

    // Texel coordinates stay far inside int64 before addressing.
    int64_t Floor(double v) { return int64_t(std::floor(std::clamp(v, -1e15, 1e15))); }
}

void MTLStandInRegisterVertexKernel(const std::string& name, MTLStandInVertexKernel kernel) { Register(VertexKernels(), name, std::move(kernel)); }
void MTLStandInRegisterFragmentKernel(const std::string& name, MTLStandInFragmentKernel kernel) { Register(FragmentKernels(), name, std::move(kernel)); }
MTLStandInVertexKernel MTLStandInFindVertexKernel(const std::string& name) { return Find(VertexKernels(), name); }
MTLStandInFragmentKernel MTLStandInFindFragmentKernel(const std::string& name) { return Find(FragmentKernels(), name); }

void MTLStandInSampleTexture(const MTLTexture* t, const MTLSamplerState* sampler, float u, float v, NSUInteger slice, float rgba[4])
{
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
    if (t == nullptr)
        return;
    const MTLPixelFormatInfo& info = t->formatInfo();
    const bool twoD = t->textureType() == MTLTextureType2D || t->textureType() == MTLTextureType2DArray;
    if (!twoD || !MTLPixelFormatHasCodec(info) || t->sampleCount() != 1 || slice >= t->sliceCount())
        return MTLStandInReportError("sampling a texture of type %u, pixel format %u, slice %llu: the stand-in samples 2-D textures of uncompressed colour formats",
            unsigned(t->textureType()), unsigned(info.format), (unsigned long long)slice);
    const int64_t w = int64_t(t->width()), h = int64_t(t->height());
    bool linear = false, normalised = true;
    MTLSamplerAddressMode sMode = MTLSamplerAddressModeClampToEdge, tMode = MTLSamplerAddressModeClampToEdge;
    if (sampler != nullptr)
    {
        const MTLSamplerDescriptor& d = sampler->descriptor();
        linear = d.magFilter() == MTLSamplerMinMagFilterLinear;
        normalised = d.normalizedCoordinates();
        sMode = d.sAddressMode(), tMode = d.tAddressMode();
    }
    const double x = normalised ? double(u) * double(w) : double(u);
    const double y = normalised ? double(v) * double(h) : double(v);
    const uint8_t* base = t->standInLevelBytes(0, slice);
    const NSUInteger rowBytes = t->levelRowBytes(0);
    // A texel outside with ClampToZero: transparent black, opaque when the format has no alpha.
    const double outside[4] = {0, 0, 0, info.channels == 4 || info.format == MTLPixelFormatA8Unorm ? 0.0 : 1.0};
    auto texel = [&](int64_t i, int64_t j, double out[4]) {
        const int64_t ai = Address(i, w, sMode), aj = Address(j, h, tMode);
        if (ai < 0 || aj < 0)
            return (void)std::copy(outside, outside + 4, out);
        MTLPixelDecode(info, base + NSUInteger(aj) * rowBytes + NSUInteger(ai) * info.bytesPerBlock, out);
    };
    double sum[4] = {};
    if (!linear)
        texel(Floor(x), Floor(y), sum);
    else
    {
        const double fx = x - 0.5, fy = y - 0.5;
        const int64_t i0 = Floor(fx), j0 = Floor(fy);
        const double a = fx - double(i0), b = fy - double(j0);
        double c[4][4];
        texel(i0, j0, c[0]), texel(i0 + 1, j0, c[1]), texel(i0, j0 + 1, c[2]), texel(i0 + 1, j0 + 1, c[3]);
        for (int k = 0; k < 4; ++k)
            sum[k] = (c[0][k] * (1 - a) + c[1][k] * a) * (1 - b) + (c[2][k] * (1 - a) + c[3][k] * a) * b;
    }
    for (int k = 0; k < 4; ++k)
        rgba[k] = float(sum[k]);
}
