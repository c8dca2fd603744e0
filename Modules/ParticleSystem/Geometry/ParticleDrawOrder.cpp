/*
 * Prepares what the geometry kernels read for one draw: the draw order, the colours, and the axes
 * and normal terms in the constants. PrepareParticles fills one key per particle, sorts the index
 * and key pairs with an introsort, and pads order and colours to the scratch count. The direction
 * of the sort depends on how the keys were built, so FillKeys, the two comparators and the choice
 * in PrepareParticles have to change together.
 */
#include "Modules/ParticleSystem/Geometry/ParticleDrawOrder.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Runtime/Math/Matrix3x3.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
    // Comparing bit patterns as integers gives every key a place, even a NaN, so the comparators
    // stay a strict order that the unguarded scans in Partition can rely on.
    uint32_t Bits(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return bits;
    }

    // For negative floats a larger magnitude has larger bits: -4.0f is 0xC0800000 and -1.0f is
    // 0xBF800000, so -4 comes first. With distance keys that puts the farthest particle first.
    // Non-negative keys sort by plain value, largest first.
    struct Descending
    {
        bool operator()(const ParticleSortEntry& a, const ParticleSortEntry& b) const { return Bits(a.key) > Bits(b.key); }
    };
    struct Ascending
    {
        bool operator()(const ParticleSortEntry& a, const ParticleSortEntry& b) const { return Bits(a.key) < Bits(b.key); }
    };

    // Ranges of up to 31 entries go to insertion sort; 32 are still partitioned.
    constexpr ptrdiff_t kInsertionSortEntries = 31;

    template<class Before>
    void InsertionSort(ParticleSortEntry* first, ParticleSortEntry* last, Before before)
    {
        // An empty range may be a null pair, and first + 1 must not be formed from it.
        if (first == last)
            return;
        for (ParticleSortEntry* i = first + 1; i < last; ++i)
        {
            const ParticleSortEntry entry = *i;
            ParticleSortEntry* j = i;
            for (; j > first && before(entry, j[-1]); --j)
                *j = j[-1];
            *j = entry;
        }
    }

    // The median of a, b and c into *first.
    template<class Before>
    void MoveMedianToFirst(ParticleSortEntry* first, ParticleSortEntry* a, ParticleSortEntry* b, ParticleSortEntry* c, Before before)
    {
        // The candidates exclude *first itself. After the swap, one entry not before the pivot and
        // one not after it remain in the range, and these stop Partition's scans without a bounds
        // check.
        if (before(*a, *b))
        {
            if (before(*b, *c))
                std::swap(*first, *b);
            else if (before(*a, *c))
                std::swap(*first, *c);
            else
                std::swap(*first, *a);
        }
        else if (before(*a, *c))
            std::swap(*first, *a);
        else if (before(*b, *c))
            std::swap(*first, *c);
        else
            std::swap(*first, *b);
    }

    // Partitions [first, last) around *pivot, which bounds both scans.
    template<class Before>
    ParticleSortEntry* Partition(ParticleSortEntry* first, ParticleSortEntry* last, const ParticleSortEntry* pivot, Before before)
    {
        // Both scans stop on keys equal to the pivot and swap them, which keeps the split balanced
        // when many keys match. On return nothing in front of the result sorts after the pivot,
        // and nothing from it onward sorts before the pivot. Equal keys may change their relative
        // order.
        for (;;)
        {
            while (before(*first, *pivot))
                ++first;
            --last;
            while (before(*pivot, *last))
                --last;
            if (!(first < last))
                return first;
            std::swap(*first, *last);
            ++first;
        }
    }

    template<class Before>
    void IntroSort(ParticleSortEntry* first, ParticleSortEntry* last, size_t budget, Before before)
    {
        // Recurses into the right part and loops on the left, which still holds the pivot at
        // first.
        while (last - first > kInsertionSortEntries)
        {
            // Too many uneven splits end in a heap sort, which bounds the worst case at n log n.
            if (budget == 0)
            {
                std::make_heap(first, last, before);
                std::sort_heap(first, last, before);
                return;
            }
            // About three quarters of the budget is left at each level, in integer steps: 100, 75,
            // 55, 40 and so on, ending 3, 1, 0.
            budget = budget / 2 + budget / 4;
            MoveMedianToFirst(first, first + 1, first + (last - first) / 2, last - 1, before);
            ParticleSortEntry* cut = Partition(first + 1, last, first, before);
            IntroSort(cut, last, budget, before);
            last = cut;
        }
        InsertionSort(first, last, before);
    }

    Vector3f Normalized(const Vector3f& v)
    {
        // A vector too short to normalise gives zero instead of infinities.
        const float squared = Dot(v, v);
        return squared > 1e-30f ? v * (1.0f / std::sqrt(squared)) : Vector3f(0.0f, 0.0f, 0.0f);
    }

    Matrix3x3f Upper3x3(const Matrix4x4f& m)
    {
        Matrix3x3f out;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                out.Get(r, c) = m.Get(r, c);
        return out;
    }

    // The camera position in simulation space: the translation of (view x system)'s inverse.
    Vector3f CameraInSimulation(const Matrix4x4f& viewSystem)
    {
        Matrix3x3f part = Upper3x3(viewSystem);
        float meanSquared = 0.0f;
        for (int i = 0; i < 9; ++i)
            meanSquared += part.m_Data[i] * part.m_Data[i];
        // Nine squares divided by three give the mean squared column length, the matrix's overall
        // scale.
        meanSquared /= 3.0f;
        if (meanSquared < 1e-30f)
            return Vector3f(0.0f, 0.0f, 0.0f);
        // The determinant is tested on a copy with the scale removed, so a small but regular
        // system is not taken for singular. A uniform scale of 0.01 has a determinant near 1e-6,
        // yet 1 in magnitude once normalised.
        Matrix3x3f normalised = part;
        const float k = 1.0f / std::sqrt(meanSquared);
        for (float& value : normalised.m_Data)
            value *= k;
        // For a rotation and scale part M and translation t, the inverse's translation is -(M^-1
        // t). Nearly flat matrices go to the full inverse instead.
        if (std::fabs(normalised.GetDeterminant()) > 1e-6f && part.Invert())
            return -part.MultiplyVector3(viewSystem.GetPosition());
        Matrix4x4f inverse;
        Matrix4x4f::Invert_Full(viewSystem, inverse);
        return inverse.GetPosition();
    }

    void FillKeys(ParticleSortEntry* order, const ParticleBuffer& buffer, const ParticleGeometryConstants& constants, uint16_t sortMode)
    {
        const size_t n = buffer.GetParticleCount();
        const float* x = buffer.position.x.data();
        const float* y = buffer.position.y.data();
        const float* z = buffer.position.z.data();
        if (sortMode == kParticleSortByDistance)
        {
            Matrix4x4f viewSystem = constants.viewMatrix;
            viewSystem *= constants.systemMatrix;
            const Vector3f eye = CameraInSimulation(viewSystem);
            if ((constants.flags & kParticleOrthographic) == 0)
            {
                // The squared distance orders like the distance and saves a root. The minus sign
                // makes the descending bit order run from far to near.
                for (size_t i = 0; i < n; ++i)
                {
                    const Vector3f d = Vector3f(x[i], y[i], z[i]) - eye;
                    order[i] = {uint32_t(i), -Dot(d, d)};
                }
                return;
            }
            // Camera depth grows along the view's third row; farther points key more negative.
            const Vector3f depth = Normalized(Vector3f(viewSystem.Get(2, 0), viewSystem.Get(2, 1), viewSystem.Get(2, 2)));
            // The upper limit of -1e-6 keeps every key negative. A positive key has smaller bits
            // than any negative one, and its order would run the other way.
            for (size_t i = 0; i < n; ++i)
                order[i] = {uint32_t(i), std::min(constants.orthographicDepthOffset + Dot(depth, Vector3f(x[i], y[i], z[i]) - eye), -1e-6f)};
            return;
        }
        const float* age = buffer.agePercent.data();
        const float* inverseLifetime = buffer.invStartLifetime.data();
        // The key is the remaining life times 100, not the age: at 25 percent of a 2 second
        // lifetime it is 75 / 0.5 = 150. Clamping at 0 keeps expired particles from getting a
        // negative key, whose bits would sort above all others.
        for (size_t i = 0; i < n; ++i)
            order[i] = {uint32_t(i), std::max(100.0f - age[i], 0.0f) / inverseLifetime[i]};
    }
}

void SortParticlesDescending(ParticleSortEntry* first, ParticleSortEntry* last, size_t depthBudget)
{
    IntroSort(first, last, depthBudget, Descending());
}

void SortParticlesAscending(ParticleSortEntry* first, ParticleSortEntry* last, size_t depthBudget)
{
    IntroSort(first, last, depthBudget, Ascending());
}

// Call it once per set of constants: cameraVelocity is turned into view space in place, and a
// second call would turn it again.
void PrepareParticles(ParticleGeometryScratch& scratch, const ParticleBuffer& buffer, ParticleGeometryConstants& constants,
                      const ParticleRendererSettings& settings)
{
    const Matrix4x4f& view = constants.viewMatrix;
    constants.cameraVelocity = view.MultiplyVector3x3(constants.cameraVelocity);

    const size_t n = buffer.GetParticleCount();
    if (scratch.order != nullptr && n > 0)
    {
        FillKeys(scratch.order, buffer, constants, settings.sortMode);
        // Ascending draws the particles with the least life left first, so those with the most
        // land on top. The other modes draw the largest bit pattern first.
        if (settings.sortMode == kParticleSortYoungestInFront)
            SortParticlesAscending(scratch.order, scratch.order + n, n);
        else
            SortParticlesDescending(scratch.order, scratch.order + n, n);
        // Kernels take four particles a step, so the tail repeats the last entry and every index
        // stays valid. This needs n > 0, which the condition above ensures.
        for (size_t i = n; i < scratch.count; ++i)
            scratch.order[i] = scratch.order[n - 1];
    }

    ParticleSystem::UpdateColors(buffer, scratch.colors, (constants.flags & kParticleLinearColors) != 0);
    // Colours are padded in the same way, or with 0 when there are no particles.
    for (size_t i = n; i < scratch.count; ++i)
        scratch.colors[i] = n > 0 ? scratch.colors[n - 1] : 0;

    const bool vertical = settings.renderMode == kParticleRenderVerticalBillboard;
    Vector3f a(-1.0f, 0.0f, 0.0f), b(0.0f, 0.0f, 1.0f);
    if (vertical)
    {
        b = Vector3f(0.0f, 1.0f, 0.0f);
        a = Normalized(Cross(b, view.MultiplyVector3x3(Vector3f(0.0f, 0.0f, 1.0f))));
    }
    // From here both axes are in view space, which is why the normal built from them below goes
    // through cameraToWorld.
    constants.axisA = view.MultiplyVector3x3(a);
    constants.axisB = view.MultiplyVector3x3(b);

    const float angle = settings.normalDirection * 90.0f * 0.017453292f;
    const bool flat = settings.renderMode == kParticleRenderHorizontalBillboard || vertical;
    const Vector3f flatNormal = flat ? constants.cameraToWorld.MultiplyVector3x3(Normalized(Cross(constants.axisA, constants.axisB)))
                                     : constants.cameraToWorld.GetAxisZ();
    // normalDirection blends two terms by angle. At 1 the angle is 90 degrees, so the base normal
    // has full length and the bend is about 0; at 0 the base vanishes and the bend is largest. At
    // 0.5 both factors are 0.707, and a billboard's bend becomes 0.5.
    constants.baseNormal = flatNormal * std::sin(angle);
    constants.normalBend = std::cos(angle) * (settings.renderMode == kParticleRenderBillboard ? 0.70710677f : 1.0f);
}
