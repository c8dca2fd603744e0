#pragma once
// Triggers: the particles tested each update against up to six colliders (the first 3-D or 2-D
// collider on each referenced component's game object). For a particle inside, outside, entering
// or leaving them an action: nothing, a kill, or its index recorded in the buffer's list of that
// kind for "OnParticleTrigger". The colliders are found on the main thread before the update;
// 2-D ones are tested through IPhysics2D in the update, 3-D ones find nothing yet.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/Modules/TriggerColliders.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstddef>
#include <cstdint>

class IPhysics2D;
class ParticleBuffer;
class ParticleSystemUpdateContext;
class SafeBinaryRead;
class BinaryStreamRead;
class BinaryStreamWrite;
class TypeTreeBuilder;
class PPtrRemapper;
namespace Trelm
{
class Component;
}

enum TriggerAction : int32_t { kTriggerIgnore = 0, kTriggerKill = 1, kTriggerCallback = 2 };

// The buffer's trigger lists, by kind.
enum TriggerList : int { kTriggerListInside, kTriggerListOutside, kTriggerListEnter, kTriggerListExit, kTriggerListCount };

// What one update's trigger test reads besides the particles: the colliders, the 2-D module
// (null without it), the matrix to world space (null for a world-space system) and the pass
// whose trigger sub-emitters fire (null: none).
struct TriggerStep
{
    const TriggerColliders& colliders;
    IPhysics2D* physics2D;
    const Matrix4x4f* simulationToWorld;
    ParticleSystemUpdateContext* context;
};

class TriggerModule : public ParticleSystemModule
{
public:
    explicit TriggerModule(MemLabelId label);
    static const char* GetTypeString() { return "TriggerModule"; }
    // Disabled, inside kills, the others ignore, radius scale 1; the shapes stay.
    void Reset() override;

    // No version. After each field, in every kind: the actions into 0..2, the radius scale at
    // least 0.0001.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Main thread, before an update: the collider of each live shape's game object, in order.
    void GatherColliders(TriggerColliders& colliders) const;
    // Whether the actions need to know who was inside at the last test.
    bool NeedsInsideBits() const { return enter == kTriggerCallback || exit == kTriggerKill || exit == kTriggerCallback; }
    // The particles [first, end) of an update; particle i stepped dtLanes[i % 4] seconds.
    void Update(const TriggerStep& step, ParticleBuffer& particles, size_t first, size_t end, const float dtLanes[4]) const;
    // The particle into list (when given), then every trigger sub-emitter of the pass fires for
    // it at its age.
    static void RecordTriggerEvent(dynamic_array<uint32_t>* list, size_t particle, ParticleSystemUpdateContext* context, ParticleBuffer& particles);

    PPtr<Trelm::Component> collisionShapes[6];
    int32_t inside = kTriggerKill;
    int32_t outside = kTriggerIgnore;
    int32_t enter = kTriggerIgnore;
    int32_t exit = kTriggerIgnore;
    float radiusScale = 1.0f;
};

extern template void TriggerModule::Transfer(SafeBinaryRead&);
extern template void TriggerModule::Transfer(BinaryStreamRead&);
extern template void TriggerModule::Transfer(BinaryStreamWrite&);
extern template void TriggerModule::Transfer(TypeTreeBuilder&);
extern template void TriggerModule::Transfer(PPtrRemapper&);
