#pragma once
// Texture-sheet animation: a particle shows one tile of a tilesX x tilesY sheet or one sprite of
// a list; the frame follows its age, its speed or its age in seconds at a fixed rate.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Object;
class SafeBinaryRead;
class BinaryStreamRead;
class BinaryStreamWrite;
class TypeTreeBuilder;
class PPtrRemapper;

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
};

extern template void UVModule::Transfer(SafeBinaryRead&);
extern template void UVModule::Transfer(BinaryStreamRead&);
extern template void UVModule::Transfer(BinaryStreamWrite&);
extern template void UVModule::Transfer(TypeTreeBuilder&);
extern template void UVModule::Transfer(PPtrRemapper&);
