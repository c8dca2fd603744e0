#pragma once
// The GPU work of realtime reflection probes on cube render textures: the scene captured around
// a probe, the capture blurred into a mip chain whose levels stand for growing roughness, and
// cube textures copied or cross-faded mip by mip. Each face of each mip is one quad whose
// texture coordinates are the cube directions of the face's corners, drawn with one of the
// hidden shaders "Hidden/CubeBlend", "Hidden/CubeCopy" and "Hidden/CubeBlur". Everything works
// face by face, so a refresh can be spread over frames. Main thread.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/Hash128.h"

#include <cstdint>

class GfxDevice;
class Material;
class ReflectionProbe;
class RenderTexture;
class Texture;

// One pooled set of capture targets (the probe manager's render resources).
struct ReflectionProbeRenderData
{
    // What the targets are compatible with; zero at start.
    Hash128 key;
    // No probe uses the record.
    bool free = true;
    // The scene is captured into it and its mips blurred in place.
    PPtr<RenderTexture> capture;
    // The ping-pong partner of the blur.
    PPtr<RenderTexture> scratch;
    // 1 once filled: the two targets are the record's and go with it.
    int32_t count = 0;

    static void Init(ReflectionProbeRenderData& record);
};

// One operation's bound material and per-draw properties (the sheet keeps its memory between
// faces).
struct CubeFaceDrawState
{
    Material* material = nullptr;
    int32_t pass = 0;
    int32_t channels = -1;
    ShaderPropertySheet properties { kMemTempAlloc };
    GfxDevice* device = nullptr;
};

// The cube direction of each corner (0,0), (1,0), (1,1), (0,1) of face 0..5.
extern const float kCubeFaceCorners[6][4][3];

// 1 - 2^-16: the first quad's depth.
constexpr float kCubeFaceFirstDepth = 0.99998474f;

// One face quad into mip of face of target.
void DrawCubeFace(GfxDevice& device, CubeFaceDrawState& state, RenderTexture& target, int mip, int face, float z);
// destination = lerp(a, b, t) for every mip (mip 0 only with automatic mips); false only when
// "Hidden/CubeBlend" is missing.
bool BlendCubemap(Texture* a, Texture* b, RenderTexture* destination, float t);
// Blurs source's mips [firstMip, lastMip] (unsigned) of the masked faces, odd mips into scratch,
// even ones into source; final adds the closing pass with the roughness remap. -1 for a null
// texture or a missing shader; else 1 when face 5 was done on the smallest level.
int ConvolveCubemap(RenderTexture* source, RenderTexture* scratch, uint32_t flags, uint32_t faceMask, uint32_t firstMip, uint32_t lastMip, bool final);
// The level the closing pass samples for mip of a source of width (7 at the 1-texel mip).
float ComputeClosingPassLevel(int width, int mip);
// Captures the scene for probe (null: the sky from the origin) into the record's capture.
void RenderReflectionProbe(ReflectionProbeRenderData& record, ReflectionProbe* probe, int faceMask, bool useOcclusionCulling);
// ConvolveCubemap of the record's capture with its scratch; 0 for a capture of one mip.
int ConvolveReflectionProbe(ReflectionProbeRenderData& record, uint32_t flags, uint32_t faceMask, uint32_t firstMip, uint32_t lastMip, bool final);
// Captures in progress (the sky is unlit by the sun while one runs).
int GetReflectionProbeCaptureCount();
// Counts one capture in progress for its lifetime. Main thread.
class ReflectionProbeCaptureScope
{
public:
    ReflectionProbeCaptureScope();
    ~ReflectionProbeCaptureScope();
    ReflectionProbeCaptureScope(const ReflectionProbeCaptureScope&) = delete;
    ReflectionProbeCaptureScope& operator=(const ReflectionProbeCaptureScope&) = delete;
};
