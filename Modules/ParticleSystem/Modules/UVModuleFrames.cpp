/*
 * Computes where on the sheet each particle stands, four particles at a time. UpdateSheetPositions
 * picks the time mode, whose method packs the arguments; layout, frame kind and start kind are
 * then chosen once per call as template arguments, so the loop does not test them. The kernel
 * takes start + cycle factor x frame value, keeps the fraction and, for single rows, squeezes it
 * into the band of a row. Whole groups are read and written, so the columns and the output must
 * hold the count rounded up to 4.
 */
#include "Modules/ParticleSystem/Modules/UVModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Geometry/ParticleMeshMatrices.h"
#include "Modules/ParticleSystem/Modules/ParticleSpeedRange.h"
#include "Modules/ParticleSystem/Modules/ShapeLaneMath.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"

#include <algorithm>

// Named: the area builds in batches, where file-local names of several files meet.
namespace UVFrameKernels
{
    using namespace math4;

    // The kinds that choose between two values per particle or may do so, and therefore need a
    // random number. For the others the kernel passes 0 and saves the draw.
    constexpr bool Draws(CurveEvaluationKind kind)
    {
        return kind == kCurveKindTwoConstants || kind == kCurveKindTwoFastCurves || kind == kCurveKindPlain;
    }

    // The sheet position of a frame value: its fraction above its floor.
    inline float4 Fraction(float4 x)
    {
        // 2.75 gives 0.75, a whole number gives 0, and -0.25 gives 0.75, so negative values wrap
        // around from the end.
        return x - shapelanes::Floor(x);
    }

    // offset + speed x scale into [0, 1]; the speed by the refined reciprocal square root, 0 at rest.
    inline float4 SpeedFraction(const ParticleBuffer& p, size_t i, const Vector2f& mapping)
    {
        const float4 x = Load(p.velocity.x.data() + i) + Load(p.animatedVelocity.x.data() + i);
        const float4 y = Load(p.velocity.y.data() + i) + Load(p.animatedVelocity.y.data() + i);
        const float4 z = Load(p.velocity.z.data() + i) + Load(p.animatedVelocity.z.data() + i);
        // Speed is q x 1/sqrt(q): for q = 25 that is 25 x 0.2 = 5. At q = 0 it would be 0 x
        // infinity, a NaN, hence the selection of 0.
        const float4 q = x * x + (y * y + z * z);
        const float4 speed = Select(CompareEqual(q, Splat(0.0f)), Splat(0.0f), q * Rsqrt(q));
        // With scale 0.25 and offset -0.5 a speed of 4 gives 0.5, and a speed of 8 gives 1.5,
        // which is held at 1.
        return Min(Max(Splat(mapping.y) + speed * Splat(mapping.x), Splat(0.0f)), Splat(1.0f));
    }

    // What the single-row kernels settle once per call: the row height in sheet positions, the
    // fixed row of row mode 0, the reciprocal of the mesh count.
    struct RowBand
    {
        float height = 0.0f;
        float fixedRow = 0.0f;
        float rows = 1.0f;
        float meshReciprocal = 0.0f;
    };

    RowBand MakeRowBand(const SheetKernelArgs& a)
    {
        RowBand band;
        // Comes to 1 / tilesY: on a 4 x 2 sheet 1/8 x 4 = 0.5. The product is taken in 64 bits, as
        // two large tile counts would overflow 32.
        band.height = (1.0f / float(int64_t(a.tilesX) * a.tilesY)) * float(a.tilesX);
        // Limited again here because rowIndex may be set without CheckConsistency having run. The
        // clamp needs tilesY of at least 1, which MakeArgs ensures.
        band.fixedRow = float(std::clamp<int64_t>(a.rowIndex, 0, int64_t(a.tilesY) - 1));
        band.rows = float(a.tilesY);
        if (a.meshCount >= 1)
            band.meshReciprocal = Lane(Rcp(Splat(float(a.meshCount))), 0);
        return band;
    }

    // p mapped into the band of its row.
    inline float4 IntoRow(float4 p, float4 row, const RowBand& band)
    {
        const float4 h = Splat(band.height);
        const float4 rs = h * row;
        // With two rows, row 1 and p = 0.5 this is 0.5 + 0.5 x 0.5 = 0.75. (h + rs) - rs is h
        // rounded as it is beside rs; writing plain h would change the last bits of the result.
        return rs + p * ((h + rs) - rs);
    }

    // Runs frame(i) (the four frame values x of the group at i) over the buffer and stores each
    // group's positions through place(i, p).
    template<class Frame, class Place>
    void ForEachGroup(size_t count, Frame&& frame, Place&& place)
    {
        // Five particles take two groups, so entries 0 to 7 are read and written.
        for (size_t i = 0; i < count; i += 4)
            place(i, Fraction(frame(i)));
    }
}

void GetParticleMeshIndices(int32_t meshCount, const ParticleBuffer& particles, size_t first, int32_t indices[4])
{
    // A count below 1 never reaches PickParticleMesh; all four indices are then 0.
    for (size_t k = 0; k < 4; ++k)
        indices[k] = meshCount < 1 ? 0 : PickParticleMesh(meshCount, particles, first + k);
}

template<UVTimeMode Time, UVLayout Layout, CurveEvaluationKind FrameKind, CurveEvaluationKind StartKind>
void UVModule::SheetPositionKernel(const SheetKernelArgs& a)
{
    using namespace UVFrameKernels;
    const ParticleBuffer& p = a.particles;
    const size_t count = p.GetParticleCount();
    // The two curves are evaluated at different times, so each has its own caches, shared by all
    // groups of this call.
    CurveEvaluationCaches frameCaches;
    CurveEvaluationCaches startCaches;
    const float4 cycle = Splat(a.cycleFactor);
    const auto frame = [&](size_t i) {
        const uint32_t* seeds = p.randomSeed.data() + i;
        // The start value and the frame value use different salts, so a particle's two draws are
        // not the same number. They come from its stored seed, so they do not change while the
        // seed stays the same.
        const float4 rs = Draws(StartKind) ? ParticleRandom01x4(seeds, kUVStartFrameSalt) : Splat(0.0f);
        const float4 s = EvaluateCurve4<StartKind>(a.start, Splat(0.0f), rs, startCaches);
        float4 f;
        if constexpr (Time == kUVTimeLifetime)
        {
            // Ages are stored in percent, while the curve is evaluated over 0 to 1.
            const float4 t = Load(p.agePercent.data() + i) * Splat(0.01f);
            const float4 rf = Draws(FrameKind) ? ParticleRandom01x4(seeds, kUVFrameSalt) : Splat(0.0f);
            f = EvaluateCurve4<FrameKind>(a.frame, t, rf, frameCaches);
        }
        else if constexpr (Time == kUVTimeSpeed)
            f = SpeedFraction(p, i, a.speedMapping);
        else
            // The age in seconds; a NaN stays.
            f = Max(Splat(0.0f), (Load(p.agePercent.data() + i) * Splat(0.01f)) / Load(p.invStartLifetime.data() + i));
        // With start 0.25, cycle factor 2 and f = 0.5 the sum is 1.25, one full round and a
        // quarter; the caller of this lambda keeps 0.25.
        return s + cycle * f;
    };
    // Sprites and whole sheets use the fraction as it is, over all the frames, so no row is worked
    // out.
    if constexpr (Layout != kUVLayoutSingleRow)
    {
        ForEachGroup(count, frame, [&](size_t i, float4 pos) { Store(a.output + i, pos); });
        return;
    }
    const RowBand band = MakeRowBand(a);
    const float4 lastRow = Splat(band.rows - 1.0f);
    if (a.rowMode == kUVRowCustom)
    {
        const float4 row = Splat(band.fixedRow);
        ForEachGroup(count, frame, [&](size_t i, float4 pos) { Store(a.output + i, IntoRow(pos, row, band)); });
    }
    else if (a.rowMode == kUVRowRandom)
        ForEachGroup(count, frame, [&](size_t i, float4 pos) {
            // With four rows a draw of 0.6 gives 2.4 and so row 2. The minimum with lastRow holds
            // the result on the sheet if the product reaches the number of rows.
            const float4 rho = ParticleRandom01x4(p.randomSeed.data() + i, kUVRowSalt);
            const float4 row = Min(shapelanes::Floor(rho * Splat(band.rows)), lastRow);
            Store(a.output + i, IntoRow(pos, row, band));
        });
    else
        ForEachGroup(count, frame, [&](size_t i, float4 pos) {
            float4 row = Splat(0.0f);
            // Without meshes there is no index to follow, and all particles use row 0.
            if (a.meshCount >= 1)
            {
                alignas(16) int32_t indices[4];
                GetParticleMeshIndices(a.meshCount, p, i, indices);
                // The meshes are spread over the rows: with 4 meshes and 8 rows, mesh 3 gives 0.75
                // x 8, row 6.
                const float4 m = ToFloat(LoadInt(indices));
                // A coarse reciprocal must not push the last mesh past the last row.
                row = Min(shapelanes::Floor((Splat(band.meshReciprocal) * m) * Splat(band.rows)), lastRow);
            }
            Store(a.output + i, IntoRow(pos, row, band));
        });
}

template<UVTimeMode Time, UVLayout Layout, CurveEvaluationKind FrameKind>
void UVModule::SelectStartFrameKernel(const SheetKernelArgs& a)
{
    switch (GetCurveEvaluationKind(a.start))
    {
        case kCurveKindTwoConstants: SheetPositionKernel<Time, Layout, FrameKind, kCurveKindTwoConstants>(a); break;
        case kCurveKindConstant:
            // Needs both values constant and no single row, because the row can differ from
            // particle to particle even when the position within it does not.
            if constexpr (Time == kUVTimeLifetime && FrameKind == kCurveKindConstant && Layout != kUVLayoutSingleRow)
            {
                // Every particle stands at the same place.
                using namespace math4;
                const float4 pos = UVFrameKernels::Fraction(Splat(a.start.scalar) + Splat(a.cycleFactor) * Splat(a.frame.scalar));
                const size_t count = a.particles.GetParticleCount();
                // Fills up to a multiple of 4 as the kernel does, so callers see the same entries
                // written either way.
                for (size_t i = 0; i < count; i += 4)
                    Store(a.output + i, pos);
            }
            else
                SheetPositionKernel<Time, Layout, FrameKind, kCurveKindConstant>(a);
            break;
        case kCurveKindTwoFastCurves: SheetPositionKernel<Time, Layout, FrameKind, kCurveKindTwoFastCurves>(a); break;
        case kCurveKindFastCurve: SheetPositionKernel<Time, Layout, FrameKind, kCurveKindFastCurve>(a); break;
        case kCurveKindPlain: SheetPositionKernel<Time, Layout, FrameKind, kCurveKindPlain>(a); break;
    }
}

namespace UVFrameKernels
{
    // The entry of the module's layout.
    template<UVTimeMode Time, CurveEvaluationKind FrameKind>
    void SelectLayout(const UVModule& m, const SheetKernelArgs& a)
    {
        // Sprite mode comes first; the animation type counts only for the grid.
        if (m.mode == kUVModeSprites)
            UVModule::SelectStartFrameKernel<Time, kUVLayoutSprites, FrameKind>(a);
        else if (m.animationType == kUVAnimationSingleRow)
            UVModule::SelectStartFrameKernel<Time, kUVLayoutSingleRow, FrameKind>(a);
        else
            UVModule::SelectStartFrameKernel<Time, kUVLayoutWholeSheet, FrameKind>(a);
    }

    // The result refers to the module's curves and to the buffer, so it must not outlive them. Its
    // values are given by position and have to follow the member order of SheetKernelArgs.
    SheetKernelArgs MakeArgs(const UVModule& m, const ParticleBuffer& buffer, float* output, int32_t meshCount, float cycleFactor, Vector2f mapping)
    {
        // Scripts may set any tile counts; the arithmetic needs at least one of each.
        return SheetKernelArgs{m.frameOverTime, m.startFrame, mapping,       buffer,   output, cycleFactor, m.rowMode, std::max(m.tilesX, 1),
                               std::max(m.tilesY, 1), m.rowIndex, meshCount};
    }
}

void UVModule::UpdateSheetPositions(const ParticleBuffer& buffer, float* output, int32_t meshCount) const
{
    if (timeMode == kUVTimeSpeed)
        UpdateBySpeed(buffer, output, meshCount);
    else if (timeMode == kUVTimeLifetime)
        UpdateByLifetime(buffer, output, meshCount);
    else
        UpdateByFramesPerSecond(buffer, output, meshCount);
}

void UVModule::UpdateByLifetime(const ParticleBuffer& buffer, float* output, int32_t meshCount) const
{
    using namespace UVFrameKernels;
    const SheetKernelArgs a = MakeArgs(*this, buffer, output, meshCount, cycles, Vector2f(0.0f, 0.0f));
    // Turns the frame curve's kind, known only at run time, into the template argument.
    DispatchCurveKind(frameOverTime, [&]<CurveEvaluationKind Kind>() { SelectLayout<kUVTimeLifetime, Kind>(*this, a); });
}

void UVModule::UpdateBySpeed(const ParticleBuffer& buffer, float* output, int32_t meshCount) const
{
    using namespace UVFrameKernels;
    // At the top of the speed range the frame value is 1; with one cycle the factor leaves
    // 0.999999, where a full 1 would have the fraction 0.
    const SheetKernelArgs a = MakeArgs(*this, buffer, output, meshCount, cycles * 0.999999f, RangeToScaleOffset(speedRange));
    // The kernel reads the frame kind in lifetime mode only, so the constant kind just fills the
    // parameter; the same holds for frames per second.
    SelectLayout<kUVTimeSpeed, kCurveKindConstant>(*this, a);
}

void UVModule::UpdateByFramesPerSecond(const ParticleBuffer& buffer, float* output, int32_t meshCount) const
{
    using namespace UVFrameKernels;
    // The tile product in 64 bits: a 32-bit one could wrap to 0 or below.
    const float frames = float(int64_t(std::max(tilesX, 1)) * std::max(tilesY, 1));
    // At 30 frames a second on a 4 x 4 sheet the factor is 30 / 16 = 1.875. After one second the
    // fraction is 0.875, which is tile 14 of 16, as 30 frames are one round and 14 more.
    const SheetKernelArgs a = MakeArgs(*this, buffer, output, meshCount, fps / frames, Vector2f(0.0f, 0.0f));
    SelectLayout<kUVTimeFramesPerSecond, kCurveKindConstant>(*this, a);
}
