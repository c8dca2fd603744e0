#pragma once
// Texture-sheet animation: a particle shows one tile of a tilesX x tilesY sheet or one sprite of
// a list; the frame follows its age, its speed or its age in seconds at a fixed rate.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleCurveEvaluationKind.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Object;
class ParticleBuffer;
class SafeBinaryRead;
class BinaryStreamRead;
class BinaryStreamWrite;
class TypeTreeBuilder;
class PPtrRemapper;
class ParticleSystemRenderer;

enum UVModuleMode : int32_t
{
    kUVModeGrid = 0,
    kUVModeSprites = 1,
};

enum UVTimeMode : int32_t
{
    kUVTimeLifetime = 0,
    kUVTimeSpeed = 1,
    kUVTimeFramesPerSecond = 2,
};

enum UVAnimationType : int32_t
{
    kUVAnimationWholeSheet = 0,
    kUVAnimationSingleRow = 1,
};

enum UVRowMode : int32_t
{
    kUVRowCustom = 0,
    kUVRowRandom = 1,
    kUVRowMeshIndex = 2,
};

// Sprites when the mode is sprites, else one row or the whole sheet by the animation type.
enum UVLayout : int32_t
{
    kUVLayoutSprites,
    kUVLayoutSingleRow,
    kUVLayoutWholeSheet,
};

// Salts of the per-particle draws: the frame value, the start value, the random row, the mesh
// index (its intermediate word, as the renderer picks meshes).
constexpr uint32_t kUVFrameSalt = 0x13740583u;
constexpr uint32_t kUVStartFrameSalt = 0x56B3DBB0u;
constexpr uint32_t kUVRowSalt = 0xAF502044u;
constexpr uint32_t kUVMeshIndexSalt = 0xBC524E5Fu;

// What a frame pass hands its kernel, settled once per call.
struct SheetKernelArgs
{
    const MinMaxCurve& frame;  // lifetime mode only
    const MinMaxCurve& start;  // at time 0 in every mode
    Vector2f speedMapping;     // (scale, offset) of the speed range; speed mode only
    const ParticleBuffer& particles;
    float* output;
    float cycleFactor;
    // Single row only; tiles at least 1.
    int32_t rowMode;
    int32_t tilesX;
    int32_t tilesY;
    int32_t rowIndex;
    int32_t meshCount;
};

// One entry of the sprite list; a reference that is not a sprite is skipped where it is used.
struct SpriteData
{
    PPtr<Object> sprite;
    static const char* GetTypeString() { return "SpriteData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(sprite, "sprite");
    }
};

// One sprite of the sheet's sprite list as the billboards draw it: its rectangle on the texture,
// the offset of its pivot from its centre (fractions of its size) and its size relative to the
// first sprite's width.
struct SpriteUVEntry
{
    Vector2f uvMin;
    Vector2f uvMax;
    Vector2f pivotOffset;
    Vector2f size;
};
static_assert(sizeof(SpriteUVEntry) == 8 * sizeof(float), "eight floats an entry");

// Interns "_MainTex" for UpdateRendererTextureData; the module's start-up runs it once.
void InternUVModulePropertyNames();

class UVModule : public ParticleSystemModule
{
public:
    explicit UVModule(MemLabelId label);
    static const char* GetTypeString() { return "UVModule"; }
    // One sprite entry with no reference; frames over the whole life of a 1 x 1 sheet.
    void Reset() override;
    // Version 2: every kind keeps the fields in their ranges; a checked read of version 1 takes
    // "randomRow" as the row mode (absent: random rows).
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // "rowIndex" into [0, tilesY - 1], the negative test first.
    void CheckConsistency();

    // Main thread, from the renderer's geometry set-up each frame. Records the renderer's texture
    // ID: in sprite mode the first sprite's texture (and the table rebuilt from the sprite list,
    // one entry per sprite with a usable texture, all entry 0 when they lie on several
    // textures, the default entry when there is none); otherwise material 0's "_MainTex", else
    // the built-in white texture, else 0 (also without a material).
    void UpdateRendererTextureData(ParticleSystemRenderer& renderer);
    // The same, then the draw's sprite texture and key: in sprite mode the first sprite's texture
    // and instance ID (so systems drawing other sprite lists batch apart), otherwise 0 and 0.
    void PrepareSprites(ParticleSystemRenderer& renderer);

    // One sheet position in [0, 1) per particle into output, entries 0 up to the particle count
    // rounded up to 4 (which output and the columns must hold), by the time mode: any mode other
    // than lifetime and speed runs at frames per second.
    void UpdateSheetPositions(const ParticleBuffer& buffer, float* output, int32_t meshCount) const;
    // Cycle factor cycles; the frame value's kind picks the entry.
    void UpdateByLifetime(const ParticleBuffer& buffer, float* output, int32_t meshCount) const;
    // Cycle factor cycles x 0.999999, so the top of the range is the last frame, not the first.
    void UpdateBySpeed(const ParticleBuffer& buffer, float* output, int32_t meshCount) const;
    // Cycle factor fps / (tilesX x tilesY) over the age in seconds.
    void UpdateByFramesPerSecond(const ParticleBuffer& buffer, float* output, int32_t meshCount) const;

    // The entry of one time mode and layout (and, in lifetime mode, kind of the frame value):
    // the kernel of the start value's kind. A constant start and frame in lifetime mode give one
    // position for every particle, computed once.
    template<UVTimeMode Time, UVLayout Layout, CurveEvaluationKind FrameKind>
    static void SelectStartFrameKernel(const SheetKernelArgs& args);
    // Four particles a step; FrameKind is read in lifetime mode only.
    template<UVTimeMode Time, UVLayout Layout, CurveEvaluationKind FrameKind, CurveEvaluationKind StartKind>
    static void SheetPositionKernel(const SheetKernelArgs& args);

    int32_t mode = kUVModeGrid;
    int32_t timeMode = kUVTimeLifetime;
    float fps = 30.0f;
    MinMaxCurve frameOverTime;
    MinMaxCurve startFrame;
    Vector2f speedRange = Vector2f(0.0f, 1.0f);
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    int32_t animationType = kUVAnimationWholeSheet;
    int32_t rowIndex = 0;
    float cycles = 1.0f;
    // The texture-coordinate channels the sheet animates, bit per channel.
    int32_t uvChannelMask = -1;
    int32_t rowMode = kUVRowRandom;
    // Taken over by the renderer when either is set.
    float flipU = 0.0f;
    float flipV = 0.0f;
    dynamic_array<SpriteData> sprites;
    // Built from sprites by UpdateRendererTextureData; not stored, Reset leaves it.
    dynamic_array<SpriteUVEntry> spriteUVs;
};

// The mesh indices of particles first to first + 3 for meshCount (at least 1) meshes: the stored
// index in [0, meshCount - 1] where the buffer keeps one other than -1, else the seed's draw
// modulo meshCount; all 0 for a count below 1.
void GetParticleMeshIndices(int32_t meshCount, const ParticleBuffer& particles, size_t first, int32_t indices[4]);

extern template void UVModule::Transfer(SafeBinaryRead&);
extern template void UVModule::Transfer(BinaryStreamRead&);
extern template void UVModule::Transfer(BinaryStreamWrite&);
extern template void UVModule::Transfer(TypeTreeBuilder&);
extern template void UVModule::Transfer(PPtrRemapper&);
