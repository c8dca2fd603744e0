#include "Modules/ParticleSystem/Modules/UVModule.h"

#include "Modules/ParticleSystem/Modules/ParticleSpeedRange.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#include <algorithm>
#include <type_traits>

namespace UVModuleStorage
{
    constexpr float kLargestRate = 100000.0f;
    constexpr float kLastFrame = 0.9999f;

    // A NaN is inside no range and becomes the lower bound.
    float ClampRate(float value)
    {
        if (!(value >= 0.0001f))
            return 0.0001f;
        return std::min(value, kLargestRate);
    }

    int32_t ClampMode3(int32_t value)
    {
        return std::clamp(value, 0, 2);
    }
}

UVModule::UVModule(MemLabelId label)
    : frameOverTime(MakeModuleCurve(label)), startFrame(MakeModuleCurve(label)), sprites(label)
{
    Reset();
}

void UVModule::Reset()
{
    enabled = false;
    mode = kUVModeGrid;
    timeMode = kUVTimeLifetime;
    fps = 30.0f;
    frameOverTime.Reset(kModeCurve, 0.9999f);
    startFrame.Reset(kModeScalar, 0.0f);
    speedRange = Vector2f(0.0f, 1.0f);
    tilesX = 1;
    tilesY = 1;
    animationType = kUVAnimationWholeSheet;
    rowIndex = 0;
    cycles = 1.0f;
    uvChannelMask = -1;
    rowMode = kUVRowRandom;
    sprites.clear();
    sprites.resize_initialized(1);
    flipU = 0.0f;
    flipV = 0.0f;
}

template<class TransferFunction>
void UVModule::Transfer(TransferFunction& transfer)
{
    using namespace UVModuleStorage;
    constexpr bool kClamp = kTransferClampsFields<TransferFunction>;
    transfer.SetVersion(2);
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(mode, "mode");
    if constexpr (kClamp)
        mode = mode > 0 ? kUVModeSprites : kUVModeGrid;
    transfer.Transfer(timeMode, "timeMode");
    if constexpr (kClamp)
        timeMode = ClampMode3(timeMode);
    transfer.Transfer(fps, "fps");
    if constexpr (kClamp)
        fps = ClampRate(fps);
    TransferMinMaxCurveField(frameOverTime, "frameOverTime", transfer);
    if constexpr (kClamp)
        ClampCurveConstants(frameOverTime, 0.0f, kLastFrame);
    TransferMinMaxCurveField(startFrame, "startFrame", transfer);
    if constexpr (kClamp)
        ClampCurveConstants(startFrame, 0.0f, kLastFrame);
    StoredSpeedRange stored{speedRange};
    transfer.Transfer(stored, "speedRange");
    if constexpr (kClamp)
        speedRange = ClampSpeedRange(speedRange);
    transfer.Transfer(tilesX, "tilesX");
    transfer.Transfer(tilesY, "tilesY");
    if constexpr (kClamp)
    {
        tilesX = std::max(tilesX, 1);
        tilesY = std::max(tilesY, 1);
    }
    transfer.Transfer(animationType, "animationType");
    if constexpr (kClamp)
        animationType = animationType > 0 ? kUVAnimationSingleRow : kUVAnimationWholeSheet;
    transfer.Transfer(rowIndex, "rowIndex");
    transfer.Transfer(cycles, "cycles");
    if constexpr (kClamp)
        cycles = ClampRate(cycles);
    transfer.Transfer(uvChannelMask, "uvChannelMask");
    transfer.Transfer(rowMode, "rowMode");
    if constexpr (kClamp)
        rowMode = ClampMode3(rowMode);
    transfer.Transfer(sprites, "sprites");
    transfer.Align();
    transfer.Transfer(flipU, "flipU");
    transfer.Transfer(flipV, "flipV");
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            // Absent in the data: random rows, as the older versions drew them.
            bool randomRow = true;
            transfer.Transfer(randomRow, "randomRow");
            rowMode = randomRow ? kUVRowRandom : kUVRowCustom;
        }
    }
}

void UVModule::CheckConsistency()
{
    if (rowIndex < 0)
        rowIndex = 0;
    // In 64 bits: a scripted tilesY of INT32_MIN has no last row in 32.
    const int64_t last = int64_t(tilesY) - 1;
    if (rowIndex > last)
        rowIndex = int32_t(std::max<int64_t>(last, INT32_MIN));
}

template void UVModule::Transfer(SafeBinaryRead&);
template void UVModule::Transfer(BinaryStreamRead&);
template void UVModule::Transfer(BinaryStreamWrite&);
template void UVModule::Transfer(TypeTreeBuilder&);
template void UVModule::Transfer(PPtrRemapper&);
