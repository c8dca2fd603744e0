#pragma once
// Sub-emitters: the systems a system's particles make emit at their birth, when they collide,
// die or meet a trigger, and manual ones nothing emits into; a list of entries in authoring
// order, duplicates allowed. Before each update the live, active children are collected by type
// (CollectSubEmitters). Main thread.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;
class ParticleSystem;
class ParticleSystemUpdateContext;
class SafeBinaryRead;
class BinaryStreamRead;
class BinaryStreamWrite;
class TypeTreeBuilder;
class PPtrRemapper;

// The event that makes a child emit.
enum SubEmitterType : int32_t
{
    kSubEmitterBirth = 0,
    kSubEmitterCollision = 1,
    kSubEmitterDeath = 2,
    kSubEmitterTrigger = 3,
    kSubEmitterManual = 4,
};
constexpr int kSubEmitterTypeCount = 5;

// What a child's new particles take over from the parent particle (bits of properties).
enum SubEmitterProperties : int32_t
{
    kSubEmitterInheritColor = 1,
    kSubEmitterInheritSize = 2,
    kSubEmitterInheritRotation = 4,
    kSubEmitterInheritLifetime = 8,
    kSubEmitterInheritAgeFraction = 16,
};

struct SubEmitterData
{
    PPtr<ParticleSystem> emitter;
    int32_t type = kSubEmitterBirth;
    int32_t properties = 0;
    float emitProbability = 1.0f;  // chance a parent particle emits into the child

    static const char* GetTypeString() { return "SubEmitterData"; }
    // Version 3. After every kind that moves data: type into 0..4, the probability into [0, 1]
    // (NaN 0). Stored at version 1 or less the lifetime bit is cleared, at 2 or less the
    // age-fraction bit.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class SubModule : public ParticleSystemModule
{
public:
    explicit SubModule(MemLabelId label);
    static const char* GetTypeString() { return "SubModule"; }
    // Disabled, the list emptied (its storage kept).
    void Reset() override;

    // Version 2. Data of version 1 or less held six references ("subEmitterBirth",
    // "subEmitterBirth1", "subEmitterCollision", ... "subEmitterDeath1"): each one set becomes an
    // entry of its type with probability 1, and none gives one empty Birth entry.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The list's size, but 0 for a list of one entry whose child does not resolve; what the
    // arrays of CollectSubEmitters must hold.
    size_t GetSubEmittersCount() const;
    // The children that resolve to a system whose own game object is active, ordered by type
    // and then the child's instance ID, each child once per type; properties and
    // probabilities may be null. counts[type] is the number of each type. Answers the number
    // written; none while the module is disabled. Resolving may load a child.
    int32_t CollectSubEmitters(ParticleSystem** systems, int32_t* properties, float* probabilities, int32_t counts[kSubEmitterTypeCount]) const;
    // The birth children of the pass emit for the parent particles [first, end) (first a
    // multiple of 4) that lived dtLanes[i % 4] seconds of the step: each from the child's start
    // delay after the parent's birth, for the child's duration unless it loops, while the
    // parent lives. The first two children carry their parts of a particle in the parent's
    // accumulators. Inside the parent's pass.
    static void UpdateBirthSubEmitters(ParticleSystemUpdateContext& context, ParticleBuffer& parent, size_t first, size_t end, const float dtLanes[4]);

    dynamic_array<SubEmitterData> subEmitters;
};

extern template void SubModule::Transfer(SafeBinaryRead&);
extern template void SubModule::Transfer(BinaryStreamRead&);
extern template void SubModule::Transfer(BinaryStreamWrite&);
extern template void SubModule::Transfer(TypeTreeBuilder&);
extern template void SubModule::Transfer(PPtrRemapper&);
