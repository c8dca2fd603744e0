#pragma once
// The particles of one system as a structure of arrays, every stream the same element count.
// Capacity is reserved in multiples of 32 and every array is 16-byte aligned (the memory
// manager's least alignment), so the kernels read and write whole groups of four past the count.
// Optional stream groups are absent until enabled; turning a group off only stops its upkeep.
//
// Written by the owning system's update job, or by the main thread after the system synced its
// jobs. Render jobs hold references (AddReference/Release, atomic) and read it meanwhile.

#include "Modules/ParticleSystem/Buffer/ParticleBitSet.h"
#include "Modules/ParticleSystem/Buffer/ParticleCollisionEvent.h"
#include "Modules/ParticleSystem/Buffer/ParticleTrails.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

struct ParticleRecord;
class ParticleSystemModules;

// x, y and z of a three-component stream as three arrays; some streams keep only one present.
struct ParticleStream3
{
    explicit ParticleStream3(MemLabelId label) : x(label), y(label), z(label) {}
    dynamic_array<float> x;
    dynamic_array<float> y;
    dynamic_array<float> z;
};

// Which optional groups the buffer keeps.
struct ParticleBufferStreams
{
    bool hasBirthVelocity = false;
    bool hasAxisOfRotation = false;
    bool hasRotation3D = false;
    bool hasAngularVelocity = false;
    bool hasSize3D = false;
    bool hasSize = false;  // the drawn sizes of the size modules
    bool hasNoiseSize = false;
    bool hasNoiseSum = false;
    bool hasNoiseImpulse = false;
    bool hasSpeedModifier = false;
    bool hasRibbonSplitKey = false;
    bool hasLightBits = false;
    bool hasTriggerBits = false;
    bool hasTrailRings = false;
    bool hasCustomData[2] = {false, false};
    bool hasMeshIndex = false;
};

class ParticleBuffer
{
public:
    explicit ParticleBuffer(MemLabelId label);
    ParticleBuffer(const ParticleBuffer&) = delete;
    ParticleBuffer& operator=(const ParticleBuffer&) = delete;

    MemLabelId GetMemoryLabel() const { return m_Label; }
    size_t GetParticleCount() const { return m_Count; }
    size_t GetCapacity() const { return m_Capacity; }
    const ParticleBufferStreams& GetStreams() const { return m_Streams; }

    // Every present stream (trail rings and bit sets too) to at least capacity rounded up to 32.
    void Reserve(size_t capacity);
    // Every present stream to count elements, reserving first when needed. New trail rings are
    // empty, new custom data 0; other new elements are left for the emitter to write.
    void Resize(size_t count);
    // Particle from into slot to, in every present stream.
    void Move(size_t to, size_t from);
    // No particles; trigger bits cleared, trail vertex budget 0.
    void Clear();

    // Each turns its group on for the existing particles with its starting values; enabling a
    // group already on does nothing.
    void EnableBirthVelocity();      // 0
    void EnableAxisOfRotation();     // (0, 1, 0)
    void EnableRotation3D();         // x and y 0; adds angular velocity x and y when present
    void EnableAngularVelocity();    // 0
    void EnableSize3D();             // y and z copied from x (start size, noise size, size)
    void EnableSize();               // the start sizes
    void EnableNoiseSize();          // 0
    void EnableNoiseSum();           // 0
    void EnableNoiseImpulse();       // 0
    void EnableSpeedModifier();      // 1
    void EnableRibbonSplitKey();     // 0
    void EnableMeshIndex();          // -1
    void EnableCustomData(int stream);  // 0; stream 0 or 1
    void EnableLightBits();          // 0
    void EnableTrailRings();         // empty rings
    // Off frees the bit storage.
    void SetTriggerBits(bool on);
    // Groups the system no longer asks for stop being maintained; their storage stays.
    void DisableSize3D() { m_Streams.hasSize3D = false; }
    void DisableSize() { m_Streams.hasSize = false; }
    void DisableRotation3D() { m_Streams.hasRotation3D = false; }
    void DisableTrailRings() { m_Streams.hasTrailRings = false; }
    // The first n (0 to 2) accumulator streams present.
    void SetAccumulatorCount(int n);
    int GetAccumulatorCount() const { return m_AccumulatorCount; }

    // One record per particle from first to first + count - 1.
    void CopyToParticleRecords(ParticleRecord* out, size_t count, size_t first) const;
    // A scripted particle into slot index, through the streams present (the emitter enables the
    // groups its flags ask for first); its trigger bit is cleared.
    void SetFromParticleRecord(size_t index, const ParticleRecord& record);

    // Holders: the system (the count starts at 1) and render jobs. Release answers the count left;
    // whoever brings it to 0 destroys the adopted module block and then frees the buffer, both
    // under the buffer's label: render jobs read the modules through the buffer they hold.
    void AdoptModules(ParticleSystemModules* modules) { m_Modules = modules; }
    ParticleSystemModules* GetModules() const { return m_Modules; }
    void AddReference() { m_References.fetch_add(1, std::memory_order_relaxed); }
    int GetReferenceCount() const { return m_References.load(std::memory_order_acquire); }
    static int Release(ParticleBuffer* buffer);

    // The collision events of the current update, while wanted; turning them off empties them.
    void SetCollisionEventsWanted(bool wanted);
    bool AreCollisionEventsWanted() const { return m_CollisionEventsWanted; }
    // By receiver, then collider (each collider's events together), else as recorded.
    void SortCollisionEvents();

    int GetTrailVertexBudget() const { return m_TrailVertexBudget; }
    void SetTrailVertexBudget(int vertices) { m_TrailVertexBudget = vertices; }

    // ---- streams, in storage order ----
    ParticleStream3 position;
    ParticleStream3 velocity;
    ParticleStream3 animatedVelocity;   // added by modules for one step only
    ParticleStream3 birthVelocity;      // emitter velocity inherited at birth
    ParticleStream3 axisOfRotation;
    ParticleStream3 rotation;           // radians; z always
    ParticleStream3 angularVelocity;    // radians per second
    ParticleStream3 startSize;          // x always
    ParticleStream3 noiseSize;
    ParticleStream3 size;               // the drawn size; x always, y and z with 3-D size
    dynamic_array<uint32_t> color;      // RGBA8, r in the low byte
    dynamic_array<uint32_t> randomSeed;
    dynamic_array<uint32_t> ribbonSplitKey;
    dynamic_array<float> agePercent;    // 0 at birth, above 100 when dead
    dynamic_array<float> invStartLifetime;
    ParticleStream3 noiseSum;
    ParticleStream3 noiseImpulse;
    dynamic_array<float> speedModifier;
    dynamic_array<float> emitAccumulator[2];
    ParticleBitSet lightBits;
    ParticleBitSet triggerBits;
    ParticleTrails trails;
    dynamic_array<Vector4f> customData[2];
    dynamic_array<int32_t> meshIndex;
    dynamic_array<ParticleCollisionEvent> collisionEvents;
    // The trigger module's particles of the update: inside, outside, entering, leaving.
    dynamic_array<uint32_t> triggerLists[4];

private:
    ~ParticleBuffer() = default;

    // Calls f(array) for every present array (bit sets and trail rings excepted).
    template<class F>
    void ForEachPresentArray(F&& f);
    template<class T>
    void EnableArray(dynamic_array<T>& array, const T& value);
    void EnableStream3(ParticleStream3& stream, float value);
    void ResizeBitSets();

    MemLabelId m_Label;
    ParticleSystemModules* m_Modules = nullptr;
    ParticleBufferStreams m_Streams;
    size_t m_Count = 0;
    size_t m_Capacity = 0;
    int m_AccumulatorCount = 0;
    int m_TrailVertexBudget = 0;
    bool m_CollisionEventsWanted = false;
    std::atomic<int> m_References{1};
};
