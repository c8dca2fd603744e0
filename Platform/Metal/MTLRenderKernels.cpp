/*
 * Supplies CPU versions of shader functions and the texture reads they make. Two tables map
 * function names to vertex and fragment kernels; they are built on first use and one mutex guards
 * lookups and changes by name. The sampling entry points turn a sampler state into a SampleMode
 * and end in Sample, which addresses, decodes and filters texels of one mip level. The blit kernel
 * calls Sample with a mode of its own, while the copy kernel goes through the public entry point
 * with no sampler. Vertex and fragment kernels of a pair agree on which varyings carry what.
 */
#include "Platform/Metal/MTLRenderKernels.h"

#include "Platform/Metal/MTLDataShaderKernels.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLRenderPassExecution.h"
#include "Platform/Metal/MTLStandInInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

namespace
{
    // Guards the contents of both kernel tables in Register and Find. It is held only for the map
    // operation, not while a kernel runs.
    std::mutex s_Mutex;

    // The Metal device's built-in copy shader ("trelm_copy_texture_vert/frag"): a strip over the
    // whole target whose fragments read the texel of texture 0 under them.
    void CopyVertex(MTLVertexInvocation& call)
    {
        // Bit 0 of the vertex id picks left or right and bit 1 picks top or bottom, so ids 0 to 3
        // give (-1, 1), (1, 1), (-1, -1), (1, -1): two strip triangles over all of clip space.
        call.position[0] = (call.vertexID & 1) != 0 ? 1.0f : -1.0f;
        call.position[1] = (call.vertexID & 2) != 0 ? -1.0f : 1.0f;
        call.position[2] = 0.0f;
        call.position[3] = 1.0f;
    }
    void CopyFragment(MTLFragmentInvocation& call)
    {
        // With no texture bound the colour stays as it came in.
        const MTLTexture* source = call.resources->textures[0];
        if (source == nullptr)
            return;
        // Dividing by the source's size, not the target's, makes this a one-to-one copy without
        // scaling. Pixel centre 0.5 on a source 4 wide gives u = 0.125, which Sample multiplies
        // back to 0.5 and floors to texel 0.
        const float u = call.position[0] / float(source->width()), v = call.position[1] / float(source->height());
        MTLStandInSampleTexture(source, nullptr, u, v, 0, call.colors[0]);
    }

    // Filtering and addressing of one sample: what a sampler state or a shader's constant
    // sampler says.
    struct SampleMode
    {
        // The defaults are what a null sampler gets: nearest texel, normalised coordinates,
        // clamped to the edge.
        bool linear = false, normalised = true;
        MTLSamplerAddressMode s = MTLSamplerAddressModeClampToEdge, t = MTLSamplerAddressModeClampToEdge;
        // Set for a comparison: each texel is 1 where the reference passes against its depth,
        // else 0, before filtering.
        bool compare = false;
        // Read only when compare is set; ModeOf fills it in for ordinary samples too.
        MTLCompareFunction function = MTLCompareFunctionNever;
        double reference = 0.0;
        // Set for a cube's face (its slice): addressed clamped to the face's edges.
        bool cubeFace = false;
        // Sample does no range check of its own on the level, so whoever sets it must clamp it
        // first, as MTLStandInSampleCube does.
        NSUInteger level = 0;
    };
    // Declared ahead of its definition because BlitFragment calls it.
    void Sample(const MTLTexture* texture, const SampleMode& mode, float u, float v, NSUInteger slice, float rgba[4]);

    // Column-major 4 x 4 matrix at offset of buffer 0 times v; zeros when the buffer is short.
    void Transform(const MTLStageResources& r, size_t offset, const float v[4], float out[4])
    {
        // Stays zero if the buffer is missing or too short, so the result is then the zero vector,
        // w included. The matrix at offset 64 needs a buffer of at least 128 bytes.
        float m[16] = {};
        if (r.buffers[0] != nullptr && r.bufferLengths[0] >= offset + sizeof(m))
            std::memcpy(m, r.buffers[0] + offset, sizeof(m));
        // Element (row, column) is m[4 * column + row], so a translation sits in m[12] to m[14]
        // and takes effect through v[3].
        for (int row = 0; row < 4; ++row)
            out[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
    }

    // The Metal device's drawn clear ("mtlClearVertexShader/FragmentShader"): the position through
    // VGlobals' world (at 0) and view-projection (at 64) matrices, the colour (attribute 3) as it
    // came.
    void ClearVertex(MTLVertexInvocation& call)
    {
        float world[4];
        // The order matters: the world matrix is applied first and its result goes through the
        // view-projection matrix into the clip position.
        Transform(*call.resources, 0, call.attributes[0], world);
        Transform(*call.resources, 64, world, call.position);
        // Varyings 0 to 3 carry the colour; ClearFragment copies the same four.
        std::memcpy(call.varyings, call.attributes[3], 4 * sizeof(float));
    }
    void ClearFragment(MTLFragmentInvocation& call) { std::memcpy(call.colors[0], call.varyings, 4 * sizeof(float)); }

    // The Metal device's final blit ("vprog/fshader"): attribute 0 holds (x, y, u, v); texture 0
    // is sampled linearly, clamped to the edge.
    void BlitVertex(MTLVertexInvocation& call)
    {
        // One attribute packs both position and texture coordinate. The position is already in
        // clip space, and w = 1 makes the interpolation of u and v plain linear.
        const float* in = call.attributes[0];
        call.position[0] = in[0], call.position[1] = in[1], call.position[2] = 0.0f, call.position[3] = 1.0f;
        call.varyings[0] = in[2], call.varyings[1] = in[3];
    }
    void BlitFragment(MTLFragmentInvocation& call)
    {
        // The mode is made here and not from a bound sampler, so whatever sampler the draw binds
        // has no effect on this blit.
        SampleMode mode;
        mode.linear = true;
        Sample(call.resources->textures[0], mode, call.varyings[0], call.varyings[1], 0, call.colors[0]);
    }

    // The device's built-in shaders' kernels and the data's (MTLDataShaderKernels.h).
    struct KernelTables
    {
        // Keys are the shader function names that draws look up, so they must match those names
        // exactly.
        std::map<std::string, MTLStandInVertexKernel> vertex = {
            {"trelm_copy_texture_vert", &CopyVertex}, {"mtlClearVertexShader", &ClearVertex}, {"vprog", &BlitVertex}};
        std::map<std::string, MTLStandInFragmentKernel> fragment = {
            {"trelm_copy_texture_frag", &CopyFragment}, {"mtlClearFragmentShader", &ClearFragment}, {"fshader", &BlitFragment}};
        // The maps' initialisers run before this body, so the data kernels are added to tables
        // that already hold the built-in ones.
        KernelTables() { MTLAddDataShaderKernels(vertex, fragment); }
    };
    KernelTables& Tables()
    {
        // Built on the first call, with other threads waiting until it is done. A registration
        // made during static initialisation therefore finds complete tables, whatever the order of
        // the source files.
        static KernelTables tables;
        return tables;
    }
    std::map<std::string, MTLStandInVertexKernel>& VertexKernels() { return Tables().vertex; }
    std::map<std::string, MTLStandInFragmentKernel>& FragmentKernels() { return Tables().fragment; }

    template<typename K> void Register(std::map<std::string, K>& table, const std::string& name, K kernel)
    {
        // Registering a name again replaces its kernel, built-in ones included.
        std::lock_guard<std::mutex> lock(s_Mutex);
        // An empty function removes the entry. A built-in kernel removed this way does not come
        // back by itself, because the tables are filled once.
        if (kernel)
            table[name] = std::move(kernel);
        else
            table.erase(name);
    }

    template<typename K> K Find(std::map<std::string, K>& table, const std::string& name)
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        auto found = table.find(name);
        // The kernel is copied while the lock is held, so the caller can run its copy after
        // another thread replaces or erases the entry. An unknown name gives an empty function,
        // which tests false.
        return found == table.end() ? K() : found->second;
    }

    // A texel coordinate by the address mode; -1 for outside with ClampToZero.
    int64_t Address(int64_t i, int64_t n, MTLSamplerAddressMode mode)
    {
        // Maps texel index i onto a row or column of n texels. n must be above zero, since the
        // repeating modes divide by it.
        switch (mode)
        {
            case MTLSamplerAddressModeRepeat:
                // The remainder of a negative number is negative in C++, hence the added n: with n
                // = 4, i = -1 gives -1, then 3, the last texel.
                return ((i % n) + n) % n;
            case MTLSamplerAddressModeMirrorRepeat:
            {
                // The pattern repeats every 2n texels, with the second half running backwards.
                // With n = 4, i = 4 gives t = 4 and texel 3, and i = -1 gives t = 7 and texel 0,
                // so edge texels appear twice in a row.
                const int64_t t = ((i % (2 * n)) + 2 * n) % (2 * n);
                return t < n ? t : 2 * n - 1 - t;
            }
            case MTLSamplerAddressModeMirrorClampToEdge:
                // Mirrors once about zero and then clamps: -1 becomes 0, -2 becomes 1, and
                // anything beyond the last texel stays on it.
                return std::min(i < 0 ? -i - 1 : i, n - 1);
            case MTLSamplerAddressModeClampToZero:
            case MTLSamplerAddressModeClampToBorderColor: // the default border: transparent black
                // The -1 is no texel index; Sample's texel step must test for it before computing
                // an address.
                return i < 0 || i >= n ? -1 : i;
            case MTLSamplerAddressModeClampToEdge:
            default:
                return std::clamp<int64_t>(i, 0, n - 1);
        }
    }

    // Texel coordinates stay far inside int64 before addressing; a NaN one reads texel 0.
    int64_t Floor(double v) { return std::isnan(v) ? 0 : int64_t(std::floor(std::clamp(v, -1e15, 1e15))); }
}

// The table is fetched as an argument, before Register takes the mutex, so building the tables on
// first use does not happen under the lock.
void MTLStandInRegisterVertexKernel(const std::string& name, MTLStandInVertexKernel kernel) { Register(VertexKernels(), name, std::move(kernel)); }
void MTLStandInRegisterFragmentKernel(const std::string& name, MTLStandInFragmentKernel kernel) { Register(FragmentKernels(), name, std::move(kernel)); }
MTLStandInVertexKernel MTLStandInFindVertexKernel(const std::string& name) { return Find(VertexKernels(), name); }
MTLStandInFragmentKernel MTLStandInFindFragmentKernel(const std::string& name) { return Find(FragmentKernels(), name); }

namespace
{
    // Translates a sampler state into the fields Sample understands. The level stays 0 and the mip
    // filter is not carried over; cube sampling reads that from the descriptor itself.
    SampleMode ModeOf(const MTLSamplerState* sampler)
    {
        SampleMode mode;
        if (sampler != nullptr)
        {
            const MTLSamplerDescriptor& d = sampler->descriptor();
            // The magnification filter decides for all samples; the minification filter is not
            // consulted.
            mode.linear = d.magFilter() == MTLSamplerMinMagFilterLinear;
            mode.normalised = d.normalizedCoordinates();
            mode.s = d.sAddressMode(), mode.t = d.tAddressMode();
            mode.function = d.compareFunction();
        }
        return mode;
    }

    // The reference is the left operand: with Less, reference 0.4 passes against a stored 0.5 and
    // 0.6 does not.
    bool Passes(MTLCompareFunction f, double reference, double stored)
    {
        switch (f)
        {
            case MTLCompareFunctionLess: return reference < stored;
            case MTLCompareFunctionEqual: return reference == stored;
            case MTLCompareFunctionLessEqual: return reference <= stored;
            case MTLCompareFunctionGreater: return reference > stored;
            case MTLCompareFunctionNotEqual: return reference != stored;
            case MTLCompareFunctionGreaterEqual: return reference >= stored;
            case MTLCompareFunctionAlways: return true;
            case MTLCompareFunctionNever:
            default: return false;
        }
    }
}

void MTLStandInSampleTexture(const MTLTexture* t, const MTLSamplerState* sampler, float u, float v, NSUInteger slice, float rgba[4])
{
    // The mode's level is left at 0, so the sampler's mip filter plays no part here.
    SampleMode mode = ModeOf(sampler);
    Sample(t, mode, u, v, slice, rgba);
}

void MTLStandInSampleCube(const MTLTexture* t, const MTLSamplerState* sampler, const float direction[3], float level, float rgba[4])
{
    SampleMode mode = ModeOf(sampler);
    // The face coordinates computed below lie in 0 to 1, so the sampler's own coordinate and
    // address settings are overridden.
    mode.normalised = true;
    mode.s = mode.t = MTLSamplerAddressModeClampToEdge;
    mode.cubeFace = true;
    // The face of the major axis and its (s, t) as the cube map's faces lie: +x, -x, +y, -y, +z, -z.
    const float x = direction[0], y = direction[1], z = direction[2];
    // Ties go to x before y and y before z, so each direction lands on exactly one face. The face
    // number doubles as the slice handed to Sample.
    const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    NSUInteger face = 0;
    float sc = 0, tc = 0, ma = 0;
    if (ax >= ay && ax >= az)
        face = x >= 0 ? 0 : 1, sc = x >= 0 ? -z : z, tc = -y, ma = ax;
    else if (ay >= az)
        face = y >= 0 ? 2 : 3, sc = x, tc = y >= 0 ? z : -z, ma = ay;
    else
        face = z >= 0 ? 4 : 5, sc = z >= 0 ? x : -x, tc = -y, ma = az;
    // Maps -ma..ma to 0..1. Direction (1, 0.5, 0) picks face 0 with sc = 0, tc = -0.5 and ma = 1,
    // giving u = 0.5 and v = 0.25. A zero direction would divide by zero; scale 0 sends it to the
    // middle of face 0.
    const float scale = ma > 0 ? 0.5f / ma : 0.0f;
    const float u = sc * scale + 0.5f, v = tc * scale + 0.5f;
    // The level clamped to the texture's; a mip-linear sampler blends the two around it, a
    // nearest one takes the nearer, one without mips level 0.
    const MTLSamplerMipFilter mip = sampler != nullptr ? sampler->descriptor().mipFilter() : MTLSamplerMipFilterNotMipmapped;
    const float top = t != nullptr ? float(t->mipmapLevelCount() - 1) : 0.0f;
    // Written as !(level > 0) so that a NaN level, like a negative one, becomes level 0.
    const float clamped = mip == MTLSamplerMipFilterNotMipmapped || !(level > 0.0f) ? 0.0f : std::min(level, top);
    if (mip != MTLSamplerMipFilterLinear)
    {
        // A level halfway between two goes to the higher number: 1.5 takes level 2.
        mode.level = NSUInteger(std::lround(clamped));
        return Sample(t, mode, u, v, face, rgba);
    }
    // Level 1.25 reads level 1 and then moves a quarter of the way to level 2.
    const float below = std::floor(clamped), weight = clamped - below;
    mode.level = NSUInteger(below);
    Sample(t, mode, u, v, face, rgba);
    // This return also keeps the second read inside the texture: a level clamped to the last one
    // is whole, so its weight is 0 and the level after it is not asked for.
    if (weight == 0.0f)
        return;
    float above[4];
    mode.level += 1;
    Sample(t, mode, u, v, face, above);
    for (int k = 0; k < 4; ++k)
        rgba[k] += (above[k] - rgba[k]) * weight;
}

float MTLStandInSampleCompare(const MTLTexture* t, const MTLSamplerState* sampler, float u, float v, NSUInteger slice, float reference)
{
    SampleMode mode = ModeOf(sampler);
    // Turns each depth into a pass or fail before filtering, so the result is the filtered share
    // of passing texels and not a test against a blended depth.
    mode.compare = true;
    mode.reference = reference;
    float rgba[4];
    Sample(t, mode, u, v, slice, rgba);
    // The comparison result is in red; a null or refused texture gives 0.
    return rgba[0];
}

namespace
{
    void Sample(const MTLTexture* t, const SampleMode& mode, float u, float v, NSUInteger slice, float rgba[4])
    {
        // Zeroed first so that each early return below leaves a defined result.
        rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
        if (t == nullptr)
            return;
        const MTLPixelFormatInfo& info = t->formatInfo();
        // A cube is accepted only through the cube path, and 2-D textures and arrays only through
        // the other, so a slice cannot be mistaken for a face.
        const bool twoD = mode.cubeFace ? t->textureType() == MTLTextureTypeCube : t->textureType() == MTLTextureType2D || t->textureType() == MTLTextureType2DArray;
        // A format with stencil alone has no depth to read and is refused below.
        const bool depth = info.kind == MTLPixelKind::kDepthStencil && info.depthBytes != 0;
        if (!twoD || !(MTLPixelFormatHasCodec(info) || depth) || (mode.compare && !depth) || t->sampleCount() != 1 || slice >= t->sliceCount())
            return MTLStandInReportError("sampling a texture of type %u, pixel format %u, slice %llu%s: the stand-in samples 2-D textures and cubes of uncompressed colour "
                                         "and depth formats and compares depth formats only",
                unsigned(t->textureType()), unsigned(info.format), (unsigned long long)slice, mode.compare ? " with a comparison" : "");
        // Coordinates scale by the size of the chosen level, not of level 0: u = 0.5 is x = 2 on a
        // level 4 wide. Unnormalised coordinates are taken as texels already.
        const int64_t w = int64_t(t->levelWidth(mode.level)), h = int64_t(t->levelHeight(mode.level));
        const double x = mode.normalised ? double(u) * double(w) : double(u);
        const double y = mode.normalised ? double(v) * double(h) : double(v);
        const uint8_t* base = t->standInLevelBytes(mode.level, slice);
        const NSUInteger rowBytes = t->levelRowBytes(mode.level);
        // A texel outside with ClampToZero: transparent black, opaque when the format has no alpha.
        const double outside[4] = {0, 0, 0, info.channels == 4 || info.format == MTLPixelFormatA8Unorm ? 0.0 : 1.0};
        // Fetches one texel as four doubles. Each index is addressed separately, so a filter
        // footprint over an edge wraps, mirrors or clamps texel by texel.
        auto texel = [&](int64_t i, int64_t j, double out[4]) {
            const int64_t ai = Address(i, w, mode.s), aj = Address(j, h, mode.t);
            // Tested before the pointer is formed. In a comparison such a texel counts as 0
            // whatever the compare function.
            if (ai < 0 || aj < 0)
                return (void)std::copy(outside, outside + 4, out);
            const uint8_t* at = base + NSUInteger(aj) * rowBytes + NSUInteger(ai) * info.bytesPerBlock;
            if (!depth)
                return MTLPixelDecode(info, at, out);
            // With two of four equally weighted texels passing, a linear comparison gives 0.5.
            const double d = MTLStandInDecodeDepth(info, at);
            const double value = mode.compare ? (Passes(mode.function, mode.reference, d) ? 1.0 : 0.0) : d;
            out[0] = value, out[1] = out[2] = 0.0, out[3] = 1.0;
        };
        double sum[4] = {};
        // Texel i covers i up to but not including i + 1, so x = 2.9 reads texel 2.
        if (!mode.linear)
            texel(Floor(x), Floor(y), sum);
        else
        {
            // Texel centres lie at half coordinates, hence the shift: x = 2.25 gives fx = 1.75, so
            // i0 = 1 and a = 0.75, a quarter of texel 1 and three quarters of texel 2.
            const double fx = x - 0.5, fy = y - 0.5;
            const int64_t i0 = Floor(fx), j0 = Floor(fy);
            const double a = fx - double(i0), b = fy - double(j0);
            double c[4][4];
            // c[0] and c[1] are the row at j0, c[2] and c[3] the row after it; both filter
            // branches rely on this order.
            texel(i0, j0, c[0]), texel(i0 + 1, j0, c[1]), texel(i0, j0 + 1, c[2]), texel(i0 + 1, j0 + 1, c[3]);
            // sRGB texels take the other branch, because their decoded linear values are not whole
            // steps of 1/255.
            if (info.kind == MTLPixelKind::kUnorm8 && !info.srgb)
            {
                // 8-bit texels filter in fixed point as the GPUs' samplers do: 8-bit weights, each
                // lerp rounded to a whole step (an RGBM lightmap's decode magnifies the steps).
                const int64_t wa = int64_t(a * 256.0), wb = int64_t(b * 256.0);
                // Adding 128, half of 256, before the shift rounds to the nearest step. From 10 to
                // 20 with weight 64: 640 + 128 = 768, shifted to 3, giving 13.
                auto lerp = [](int64_t p, int64_t q, int64_t w) { return p + (((q - p) * w + 128) >> 8); };
                for (int k = 0; k < 4; ++k)
                {
                    int64_t t[4];
                    // Brings the decoded values back to whole steps from 0 to 255 for the integer
                    // arithmetic.
                    for (int i = 0; i < 4; ++i)
                        t[i] = std::lround(c[i][k] * 255.0);
                    // Rows are blended and rounded first, then the column between them; swapping
                    // the order could change the last step.
                    sum[k] = double(lerp(lerp(t[0], t[1], wa), lerp(t[2], t[3], wa), wb)) / 255.0;
                }
            }
            else
                for (int k = 0; k < 4; ++k)
                    sum[k] = (c[0][k] * (1 - a) + c[1][k] * a) * (1 - b) + (c[2][k] * (1 - a) + c[3][k] * a) * b;
        }
        for (int k = 0; k < 4; ++k)
            rgba[k] = float(sum[k]);
    }
}
