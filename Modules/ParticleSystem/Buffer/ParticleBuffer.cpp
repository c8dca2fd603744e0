/*
 * Stores particles as parallel arrays, where one index means the same particle in every array that
 * is present. Flags in m_Streams say which optional arrays exist; growing, resizing and moving
 * consult them, and the Enable methods fill a new array for the particles already alive before it
 * counts as present. Reserve grows storage in steps and Resize sets the live count, leaving most
 * new slots uninitialised for the caller to write. Bit sets and trail rings are sized by capacity,
 * the other per-particle arrays by count. Particles can also be copied out to records and set from
 * them, with defaults standing in for absent streams.
 */
#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"

#include "Modules/ParticleSystem/Buffer/ParticleRecord.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cmath>

namespace
{
    // A step of 32 slots fills whole blocks of the 32-bit bit sets.
    constexpr size_t kCapacityStep = 32;

    // Rounds up to a multiple of the step: 0 stays 0, 1 and 32 give 32, 33 gives 64.
    size_t RoundUpCapacity(size_t n)
    {
        return (n + kCapacityStep - 1) / kCapacityStep * kCapacityStep;
    }

    void CopyFloat3(const ParticleStream3& stream, size_t i, float out[3])
    {
        out[0] = stream.x[i];
        out[1] = stream.y[i];
        out[2] = stream.z[i];
    }

    void SetFloat3(ParticleStream3& stream, size_t i, const float in[3])
    {
        stream.x[i] = in[0];
        stream.y[i] = in[1];
        stream.z[i] = in[2];
    }

    void MoveFloat3(ParticleStream3& stream, size_t to, size_t from)
    {
        stream.x[to] = stream.x[from];
        stream.y[to] = stream.y[from];
        stream.z[to] = stream.z[from];
    }
}

// The label is passed to each container, bit set allocators included, and kept in m_Label because
// Release needs it to free the buffer itself.
ParticleBuffer::ParticleBuffer(MemLabelId label)
    : position(label), velocity(label), animatedVelocity(label), birthVelocity(label), axisOfRotation(label),
      rotation(label), angularVelocity(label), startSize(label), noiseSize(label), size(label), color(label), randomSeed(label),
      ribbonSplitKey(label), agePercent(label), invStartLifetime(label), noiseSum(label), noiseImpulse(label),
      speedModifier(label), emitAccumulator{dynamic_array<float>(label), dynamic_array<float>(label)},
      lightBits(ParticleBitAllocator<uint32_t>(label)), triggerBits(ParticleBitAllocator<uint32_t>(label)), trails(label),
      customData{dynamic_array<Vector4f>(label), dynamic_array<Vector4f>(label)}, meshIndex(label), collisionEvents(label),
      triggerLists{dynamic_array<uint32_t>(label), dynamic_array<uint32_t>(label), dynamic_array<uint32_t>(label), dynamic_array<uint32_t>(label)},
      m_Label(label)
{
}

// Drops one reference and returns how many are left. At 0 the buffer is gone, together with the
// modules it owns, so the caller must not touch the pointer again.
int ParticleBuffer::Release(ParticleBuffer* buffer)
{
    // fetch_sub returns the count before the subtraction, hence the extra -1: with two holders it
    // returns 2 and left is 1. Acquire-release order makes writes by other threads, done before
    // they let go, visible to the one that destroys the buffer.
    const int left = buffer->m_References.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
    {
        // Copied out first, because the destructor ends the life of m_Label and the free below
        // still needs it.
        const MemLabelId label = buffer->m_Label;
        ParticleSystemModules::Destroy(buffer->m_Modules, label);
        buffer->~ParticleBuffer();
        TRELM_FREE(label, buffer);
    }
    return left;
}

// The single list of which arrays exist under which flags, used for both reserving and resizing. A
// new per-particle array must be added here and in Move. The callback is generic because element
// types differ. Bit sets and trail rings are left out, as they follow the capacity.
template<class F>
void ParticleBuffer::ForEachPresentArray(F&& f)
{
    const ParticleBufferStreams& s = m_Streams;
    const auto all = [&](ParticleStream3& stream) {
        f(stream.x);
        f(stream.y);
        f(stream.z);
    };
    all(position);
    all(velocity);
    all(animatedVelocity);
    if (s.hasBirthVelocity)
        all(birthVelocity);
    if (s.hasAxisOfRotation)
        all(axisOfRotation);
    // Rotation about z is present in every buffer; x and y join it only with 3D rotation.
    f(rotation.z);
    if (s.hasRotation3D)
    {
        f(rotation.x);
        f(rotation.y);
    }
    if (s.hasAngularVelocity)
    {
        f(angularVelocity.z);
        // The x and y parts need both flags, so whichever of the two is enabled second has to fill
        // them.
        if (s.hasRotation3D)
        {
            f(angularVelocity.x);
            f(angularVelocity.y);
        }
    }
    f(startSize.x);
    if (s.hasSize3D)
    {
        f(startSize.y);
        f(startSize.z);
    }
    if (s.hasNoiseSize)
    {
        f(noiseSize.x);
        if (s.hasSize3D)
        {
            f(noiseSize.y);
            f(noiseSize.z);
        }
    }
    if (s.hasSize)
    {
        f(size.x);
        if (s.hasSize3D)
        {
            f(size.y);
            f(size.z);
        }
    }
    f(color);
    f(randomSeed);
    if (s.hasRibbonSplitKey)
        f(ribbonSplitKey);
    f(agePercent);
    f(invStartLifetime);
    if (s.hasNoiseSum)
        all(noiseSum);
    if (s.hasNoiseImpulse)
        all(noiseImpulse);
    if (s.hasSpeedModifier)
        f(speedModifier);
    // Accumulators go by a number instead of flags: with a count of 1 only the first array is kept
    // in step.
    for (int k = 0; k < m_AccumulatorCount; ++k)
        f(emitAccumulator[k]);
    for (int k = 0; k < 2; ++k)
        if (s.hasCustomData[k])
            f(customData[k]);
    if (s.hasMeshIndex)
        f(meshIndex);
}

// New bits start false and existing ones keep their value. Since the bits cover the whole
// capacity, a Resize that fits within it need not touch them.
void ParticleBuffer::ResizeBitSets()
{
    if (m_Streams.hasLightBits)
        lightBits.resize(m_Capacity, false);
    if (m_Streams.hasTriggerBits)
        triggerBits.resize(m_Capacity, false);
}

// Only grows. A request for 40 gives a capacity of 64, and a later one for 50 rounds to 64 as well
// and returns early.
void ParticleBuffer::Reserve(size_t capacity)
{
    const size_t rounded = RoundUpCapacity(capacity);
    if (rounded <= m_Capacity)
        return;
    // Set before the calls below because ResizeBitSets reads it.
    m_Capacity = rounded;
    ForEachPresentArray([&](auto& array) { array.reserve(rounded, true); });
    ResizeBitSets();
    if (m_Streams.hasTrailRings)
        trails.Resize(int64_t(rounded), -1);
}

// Sets the number of live particles, growing the storage first if needed. Shrinking keeps the
// capacity.
void ParticleBuffer::Resize(size_t count)
{
    if (count > m_Capacity)
        Reserve(count);
    const size_t old = m_Count;
    // New elements hold arbitrary values, so whoever adds particles must write every present
    // stream, apart from custom data and trail rings, which are prepared below.
    ForEachPresentArray([&](auto& array) { array.resize_uninitialized(count); });
    // Zeroes only the added elements: from 10 to 14 particles it fills 10 to 13. When shrinking,
    // the min makes the start equal the end, so nothing is filled and the iterator does not run
    // past the array.
    for (int k = 0; k < 2; ++k)
        if (m_Streams.hasCustomData[k])
            std::fill(customData[k].begin() + std::min(old, count), customData[k].end(), Vector4f::zero);
    if (m_Streams.hasTrailRings)
        for (size_t i = old; i < count; ++i)
        {
            // A reused slot may still hold the ring of an earlier particle, so it is made empty:
            // no points, the oldest index at 0 and the newest at the last place in the ring.
            trails.m_Newest[i] = trails.GetPointsPerTrail() - 1;
            trails.m_Oldest[i] = 0;
            trails.m_Count[i] = 0;
        }
    m_Count = count;
}

// Copies one particle over another slot; the source and the count stay as they are. A stream
// forgotten here would leave the destination with the values of the particle it replaced. Absent
// streams are skipped because their arrays are not sized to the count.
void ParticleBuffer::Move(size_t to, size_t from)
{
    const ParticleBufferStreams& s = m_Streams;
    MoveFloat3(position, to, from);
    MoveFloat3(velocity, to, from);
    MoveFloat3(animatedVelocity, to, from);
    if (s.hasBirthVelocity)
        MoveFloat3(birthVelocity, to, from);
    if (s.hasAxisOfRotation)
        MoveFloat3(axisOfRotation, to, from);
    if (s.hasNoiseSum)
        MoveFloat3(noiseSum, to, from);
    if (s.hasNoiseImpulse)
        MoveFloat3(noiseImpulse, to, from);
    rotation.z[to] = rotation.z[from];
    if (s.hasAngularVelocity)
        angularVelocity.z[to] = angularVelocity.z[from];
    if (s.hasRotation3D)
    {
        rotation.x[to] = rotation.x[from];
        rotation.y[to] = rotation.y[from];
        if (s.hasAngularVelocity)
        {
            angularVelocity.x[to] = angularVelocity.x[from];
            angularVelocity.y[to] = angularVelocity.y[from];
        }
    }
    startSize.x[to] = startSize.x[from];
    if (s.hasNoiseSize)
        noiseSize.x[to] = noiseSize.x[from];
    if (s.hasSize)
        size.x[to] = size.x[from];
    if (s.hasSize3D)
    {
        startSize.y[to] = startSize.y[from];
        startSize.z[to] = startSize.z[from];
        if (s.hasNoiseSize)
        {
            noiseSize.y[to] = noiseSize.y[from];
            noiseSize.z[to] = noiseSize.z[from];
        }
        if (s.hasSize)
        {
            size.y[to] = size.y[from];
            size.z[to] = size.z[from];
        }
    }
    if (s.hasSpeedModifier)
        speedModifier[to] = speedModifier[from];
    color[to] = color[from];
    randomSeed[to] = randomSeed[from];
    agePercent[to] = agePercent[from];
    invStartLifetime[to] = invStartLifetime[from];
    for (int k = 0; k < m_AccumulatorCount; ++k)
        emitAccumulator[k][to] = emitAccumulator[k][from];
    if (s.hasLightBits)
        CopyParticleBit(lightBits, to, lightBits, from);
    if (s.hasTrailRings)
        trails.CopyParticle(int64_t(to), int64_t(from));
    if (s.hasRibbonSplitKey)
        ribbonSplitKey[to] = ribbonSplitKey[from];
    for (int k = 0; k < 2; ++k)
        if (s.hasCustomData[k])
            customData[k][to] = customData[k][from];
    if (s.hasMeshIndex)
        meshIndex[to] = meshIndex[from];
}

// Switching events off also discards those already recorded.
void ParticleBuffer::SetCollisionEventsWanted(bool wanted)
{
    m_CollisionEventsWanted = wanted;
    if (!wanted)
        collisionEvents.clear();
}

// Brings the events of one receiver together and, within it, those of one collider: pairs (5,2),
// (3,9), (5,1) become (3,9), (5,1), (5,2). The sort is stable, so events of the same pair keep the
// order in which they were recorded.
void ParticleBuffer::SortCollisionEvents()
{
    std::stable_sort(collisionEvents.begin(), collisionEvents.end(), [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) {
        if (a.receiverInstanceID != b.receiverInstanceID)
            return a.receiverInstanceID < b.receiverInstanceID;
        return a.colliderInstanceID < b.colliderInstanceID;
    });
}

// Removes the particles but keeps the capacity and the enabled streams. reset() turns the trigger
// bits off without changing their number.
void ParticleBuffer::Clear()
{
    Resize(0);
    triggerBits.reset();
    m_TrailVertexBudget = 0;
}

// Brings a newly enabled array level with the others: the same reserved capacity and the same
// count, with each live particle given the default. Callers test the stream's flag first, since a
// second call would overwrite real data.
template<class T>
void ParticleBuffer::EnableArray(dynamic_array<T>& array, const T& value)
{
    array.reserve(m_Capacity, true);
    array.resize_uninitialized(m_Count);
    std::fill(array.begin(), array.end(), value);
}

void ParticleBuffer::EnableStream3(ParticleStream3& stream, float value)
{
    EnableArray(stream.x, value);
    EnableArray(stream.y, value);
    EnableArray(stream.z, value);
}

void ParticleBuffer::EnableBirthVelocity()
{
    if (!m_Streams.hasBirthVelocity)
        EnableStream3(birthVelocity, 0.0f);
    m_Streams.hasBirthVelocity = true;
}

// Live particles get the axis (0, 1, 0), the same one that records report when the stream is
// absent.
void ParticleBuffer::EnableAxisOfRotation()
{
    if (m_Streams.hasAxisOfRotation)
        return;
    EnableArray(axisOfRotation.x, 0.0f);
    EnableArray(axisOfRotation.y, 1.0f);
    EnableArray(axisOfRotation.z, 0.0f);
    m_Streams.hasAxisOfRotation = true;
}

// Live particles keep their z angle and get 0 for x and y, so their rotation does not change.
void ParticleBuffer::EnableRotation3D()
{
    if (m_Streams.hasRotation3D)
        return;
    EnableArray(rotation.x, 0.0f);
    EnableArray(rotation.y, 0.0f);
    m_Streams.hasRotation3D = true;
    // Fills the parts EnableAngularVelocity left out while rotation was still about z only. Either
    // order of the two calls ends with the same arrays.
    if (m_Streams.hasAngularVelocity)
    {
        EnableArray(angularVelocity.x, 0.0f);
        EnableArray(angularVelocity.y, 0.0f);
    }
}

void ParticleBuffer::EnableAngularVelocity()
{
    if (m_Streams.hasAngularVelocity)
        return;
    EnableArray(angularVelocity.z, 0.0f);
    if (m_Streams.hasRotation3D)
    {
        EnableArray(angularVelocity.x, 0.0f);
        EnableArray(angularVelocity.y, 0.0f);
    }
    m_Streams.hasAngularVelocity = true;
}

// Until now x stood for all three axes, so it is copied to y and z: a particle of size 2 becomes
// (2, 2, 2) and keeps its shape.
void ParticleBuffer::EnableSize3D()
{
    if (m_Streams.hasSize3D)
        return;
    const auto copyX = [&](ParticleStream3& stream) {
        for (dynamic_array<float>* axis : {&stream.y, &stream.z})
        {
            axis->reserve(m_Capacity, true);
            axis->resize_uninitialized(m_Count);
            std::copy(stream.x.begin(), stream.x.end(), axis->begin());
        }
    };
    copyX(startSize);
    // Copied only when present, because an absent stream has no x values to copy and its y and z
    // would stay uninitialised.
    if (m_Streams.hasNoiseSize)
        copyX(noiseSize);
    if (m_Streams.hasSize)
        copyX(size);
    m_Streams.hasSize3D = true;
}

// Live particles start with their current size equal to the start size, on as many axes as the
// buffer has.
void ParticleBuffer::EnableSize()
{
    if (m_Streams.hasSize)
        return;
    const auto copy = [&](dynamic_array<float>& to, const dynamic_array<float>& from) {
        to.reserve(m_Capacity, true);
        to.resize_uninitialized(m_Count);
        std::copy(from.begin(), from.end(), to.begin());
    };
    copy(size.x, startSize.x);
    if (m_Streams.hasSize3D)
    {
        copy(size.y, startSize.y);
        copy(size.z, startSize.z);
    }
    m_Streams.hasSize = true;
}

void ParticleBuffer::EnableNoiseSize()
{
    if (m_Streams.hasNoiseSize)
        return;
    EnableArray(noiseSize.x, 0.0f);
    if (m_Streams.hasSize3D)
    {
        EnableArray(noiseSize.y, 0.0f);
        EnableArray(noiseSize.z, 0.0f);
    }
    m_Streams.hasNoiseSize = true;
}

void ParticleBuffer::EnableNoiseSum()
{
    if (!m_Streams.hasNoiseSum)
        EnableStream3(noiseSum, 0.0f);
    m_Streams.hasNoiseSum = true;
}

void ParticleBuffer::EnableNoiseImpulse()
{
    if (!m_Streams.hasNoiseImpulse)
        EnableStream3(noiseImpulse, 0.0f);
    m_Streams.hasNoiseImpulse = true;
}

void ParticleBuffer::EnableSpeedModifier()
{
    if (!m_Streams.hasSpeedModifier)
        EnableArray(speedModifier, 1.0f);
    m_Streams.hasSpeedModifier = true;
}

void ParticleBuffer::EnableRibbonSplitKey()
{
    if (!m_Streams.hasRibbonSplitKey)
        EnableArray(ribbonSplitKey, 0u);
    m_Streams.hasRibbonSplitKey = true;
}

// -1 is also what a record reports when the buffer has no mesh index stream.
void ParticleBuffer::EnableMeshIndex()
{
    if (!m_Streams.hasMeshIndex)
        EnableArray(meshIndex, int32_t(-1));
    m_Streams.hasMeshIndex = true;
}

// The stream number indexes the arrays unchecked and must be 0 or 1.
void ParticleBuffer::EnableCustomData(int stream)
{
    if (!m_Streams.hasCustomData[stream])
        EnableArray(customData[stream], Vector4f::zero);
    m_Streams.hasCustomData[stream] = true;
}

void ParticleBuffer::EnableLightBits()
{
    if (m_Streams.hasLightBits)
        return;
    m_Streams.hasLightBits = true;
    lightBits.reset();
    lightBits.resize(m_Capacity, false);
}

void ParticleBuffer::EnableTrailRings()
{
    if (m_Streams.hasTrailRings)
        return;
    m_Streams.hasTrailRings = true;
    // The rings must be sized before the loop writes into them. They cover the capacity, though
    // only live slots need emptying now, as Resize empties the slots it adds.
    trails.Resize(int64_t(m_Capacity), -1);
    for (size_t i = 0; i < m_Count; ++i)
    {
        trails.m_Newest[i] = trails.GetPointsPerTrail() - 1;
        trails.m_Oldest[i] = 0;
        trails.m_Count[i] = 0;
    }
}

// Switching on clears all the bits, even if they were on already. Switching off swaps in an empty
// set with the same allocator, which releases the memory where a plain clear would keep it.
void ParticleBuffer::SetTriggerBits(bool on)
{
    m_Streams.hasTriggerBits = on;
    if (on)
    {
        // resize gives its value only to added bits, so without the reset those already there
        // would keep their old state.
        triggerBits.reset();
        triggerBits.resize(m_Capacity, false);
    }
    else
        ParticleBitSet(triggerBits.get_allocator()).swap(triggerBits);
}

// Limits the number to 0 to 2 and zeroes only the arrays being added: going from 1 to 2 leaves the
// first untouched. Lowering it just stops their use, and raising it again starts them from 0.
void ParticleBuffer::SetAccumulatorCount(int n)
{
    n = std::clamp(n, 0, 2);
    for (int k = m_AccumulatorCount; k < n; ++k)
        EnableArray(emitAccumulator[k], 0.0f);
    m_AccumulatorCount = n;
}

// Writes count records beginning at slot first. The range is not checked, so first + count must
// not exceed the live count.
void ParticleBuffer::CopyToParticleRecords(ParticleRecord* out, size_t count, size_t first) const
{
    const ParticleBufferStreams& s = m_Streams;
    for (size_t n = 0; n < count; ++n)
    {
        const size_t i = first + n;
        ParticleRecord& r = out[n];
        CopyFloat3(position, i, r.position);
        CopyFloat3(velocity, i, r.velocity);
        CopyFloat3(animatedVelocity, i, r.animatedVelocity);
        if (s.hasBirthVelocity)
            CopyFloat3(birthVelocity, i, r.birthVelocity);
        else
            std::fill(r.birthVelocity, r.birthVelocity + 3, 0.0f);
        if (s.hasAxisOfRotation)
            CopyFloat3(axisOfRotation, i, r.axisOfRotation);
        else
        {
            r.axisOfRotation[0] = 0.0f;
            r.axisOfRotation[1] = 1.0f;
            r.axisOfRotation[2] = 0.0f;
        }
        r.rotation[0] = s.hasRotation3D ? rotation.x[i] : 0.0f;
        r.rotation[1] = s.hasRotation3D ? rotation.y[i] : 0.0f;
        r.rotation[2] = rotation.z[i];
        // Without the stream the caller's angular velocity stays as it was.
        if (s.hasAngularVelocity)
        {
            r.angularVelocity[0] = s.hasRotation3D ? angularVelocity.x[i] : 0.0f;
            r.angularVelocity[1] = s.hasRotation3D ? angularVelocity.y[i] : 0.0f;
            r.angularVelocity[2] = angularVelocity.z[i];
        }
        r.startSize[0] = startSize.x[i];
        // Without 3D size, x is repeated on the other axes, so a reader of the record can use all
        // three in either case.
        r.startSize[1] = s.hasSize3D ? startSize.y[i] : startSize.x[i];
        r.startSize[2] = s.hasSize3D ? startSize.z[i] : startSize.x[i];
        r.color = color[i];
        r.randomSeed = randomSeed[i];
        // Lifetime is stored inverted and age as a percentage: 0.25 at age 50 gives a start
        // lifetime of 4 and 2 remaining. An infinite lifetime is stored as 0 and comes back as
        // infinity.
        r.startLifetime = 1.0f / invStartLifetime[i];
        r.remainingLifetime = r.startLifetime * (1.0f - agePercent[i] * 0.01f);
        r.meshIndex = s.hasMeshIndex ? meshIndex[i] : -1;
        for (int k = 0; k < 2; ++k)
            r.emitAccumulators[k] = k < m_AccumulatorCount ? emitAccumulator[k][i] : 0.0f;
        r.flags = (s.hasSize3D ? kParticleRecordSize3D : 0u) | (s.hasRotation3D ? kParticleRecordRotation3D : 0u);
    }
}

// Overwrites slot i, which must already be within the live count, since nothing is resized here.
// Record fields whose stream is absent are dropped. Noise, custom data, light bits and trail rings
// are not touched.
void ParticleBuffer::SetFromParticleRecord(size_t i, const ParticleRecord& r)
{
    const ParticleBufferStreams& s = m_Streams;
    SetFloat3(position, i, r.position);
    SetFloat3(velocity, i, r.velocity);
    SetFloat3(animatedVelocity, i, r.animatedVelocity);
    if (s.hasBirthVelocity)
        SetFloat3(birthVelocity, i, r.birthVelocity);
    if (s.hasAxisOfRotation)
        SetFloat3(axisOfRotation, i, r.axisOfRotation);
    rotation.z[i] = r.rotation[2];
    if (s.hasRotation3D)
    {
        rotation.x[i] = r.rotation[0];
        rotation.y[i] = r.rotation[1];
    }
    if (s.hasAngularVelocity)
    {
        angularVelocity.z[i] = r.angularVelocity[2];
        if (s.hasRotation3D)
        {
            angularVelocity.x[i] = r.angularVelocity[0];
            angularVelocity.y[i] = r.angularVelocity[1];
        }
    }
    startSize.x[i] = r.startSize[0];
    // Drawn at the start size until the next update evaluates the size modules.
    if (s.hasSize)
        size.x[i] = r.startSize[0];
    if (s.hasSize && s.hasSize3D)
    {
        size.y[i] = r.startSize[1];
        size.z[i] = r.startSize[2];
    }
    if (s.hasSize3D)
    {
        startSize.y[i] = r.startSize[1];
        startSize.z[i] = r.startSize[2];
    }
    color[i] = r.color;
    randomSeed[i] = r.randomSeed;
    const float start = r.startLifetime;
    const float remaining = r.remainingLifetime;
    // Zero and infinite lifetimes are caught first because 0/0 and infinity/infinity would give
    // NaN; both start at age 0. Otherwise a particle with no time left gets an age just over 100,
    // and one with 2 of 5 left gets (5 - 2) / 5 * 100 = 60.
    if (start == 0.0f || std::isinf(start))
        agePercent[i] = 0.0f;
    else if (remaining <= 0.0f)
        agePercent[i] = 100.00001f;
    else
        agePercent[i] = (start - remaining) / start * 100.0f;
    // A start lifetime of 0 becomes infinity here and turns back into 0 when the record is read
    // out.
    invStartLifetime[i] = 1.0f / start;
    if (s.hasMeshIndex)
        meshIndex[i] = r.meshIndex;
    for (int k = 0; k < m_AccumulatorCount; ++k)
        emitAccumulator[k][i] = r.emitAccumulators[k];
    // The slot may have belonged to another particle, whose trigger state must not pass to this
    // one.
    if (s.hasTriggerBits)
        triggerBits[i] = false;
}
