// libFuzzer target: a particle system read from stored bytes by the stream reader and the
// type-tree-checked reader into fresh systems, whose main settings, shape, velocity limit, speed
// ranges, texture sheet, noise, external forces, collision, trigger and sub-emitter entries must come out
// in their ranges (a hostile influence-list count is refused before anything is allocated).
// Then what was read plays: copied onto a system of a game object with a transform, played,
// stepped, emitted into and simulated from the start.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

namespace
{
    // Built once at start-up and then used to read each input.
    TypeTree* s_Tree;

    // A NaN fails both comparisons and so counts as out of range.
    bool InRange(float value, float low, float high) { return value >= low && value <= high; }

    // Passed as a callback, both to build the type tree and to supply the fresh systems that are
    // read into.
    Object* MakeSystem()
    {
        return Object::CreateByType(Object::GetTypeStatic(), ParticleSystem::GetTypeStatic(), 0, kMemDefault, kCreateObjectDefault);
    }

    // Traps on the first value outside its range, which the fuzzer reports as a crash together
    // with the input. The form of a test decides about NaN: !(x >= 0) traps on it, while x < 0
    // lets it through. Keep the form when editing a check, because some fields may hold a NaN and
    // others may not.
    void CheckRanges(Object& object)
    {
        const ParticleSystemReadOnlyState& s = static_cast<ParticleSystem&>(object).GetReadOnlyState();
        if (!InRange(s.lengthInSec, 0.05f, 100000.0f) || !InRange(s.simulationSpeed, 0.0f, 100.0f) ||
            !InRange(s.ringBufferLoopRange.x, 0.0f, 1.0f) || !InRange(s.ringBufferLoopRange.y, 0.0f, 1.0f) ||
            !(s.startDelay.scalar >= 0.0f) || !(s.startDelay.minScalar >= 0.0f))
            __builtin_trap();
        // The unsigned cast covers both ends with one comparison: a stored -1 turns into
        // 4294967295 and fails the upper limit.
        if (uint32_t(s.stopAction) > 3u || uint32_t(s.cullingMode) > 3u || uint32_t(s.ringBufferMode) > 2u ||
            uint32_t(s.moveWithTransform) > 2u || uint32_t(s.scalingMode) > 2u)
            __builtin_trap();
        const ShapeModule& shape = static_cast<ParticleSystem&>(object).GetModules().shape;
        // Radii must stay at or above a small positive value, while length and random position may
        // be exactly zero.
        if (uint32_t(shape.type) > 20u || !(shape.radius.value >= 0.0001f) || !InRange(shape.arc.value, 0.0f, 360.0f) ||
            !InRange(shape.angle, 0.0f, 90.0f) || !(shape.length >= 0.0f) || !InRange(shape.radiusThickness, 0.0f, 1.0f) ||
            !(shape.donutRadius >= 0.0001f) || !InRange(shape.boxThickness.x, 0.0f, 1.0f) || !InRange(shape.boxThickness.y, 0.0f, 1.0f) ||
            !InRange(shape.boxThickness.z, 0.0f, 1.0f) || !InRange(shape.m_TextureClipThreshold, 0.0f, 1.0f) ||
            !InRange(shape.randomDirectionAmount, 0.0f, 1.0f) || !InRange(shape.sphericalDirectionAmount, 0.0f, 1.0f) ||
            !(shape.randomPositionAmount >= 0.0f))
            __builtin_trap();
        // These three share one parameter type, so their mode and spread obey the same limits
        // whatever their value means.
        for (const MultiModeParameter* p : {&shape.radius, &shape.arc, &shape.m_MeshSpawn})
            if (uint32_t(p->mode) > 3u || !InRange(p->spread, 0.0f, 1.0f))
                __builtin_trap();
        if (uint32_t(shape.m_TextureClipChannel) > 3u || uint32_t(shape.m_TextureUVChannel) > 7u || uint32_t(shape.placementMode) > 2u ||
            shape.m_MeshMaterialIndex < 0)
            __builtin_trap();
        // A NaN limit stays (it limits nothing); any other is 0 or above.
        const ClampVelocityModule& limit = static_cast<ParticleSystem&>(object).GetModules().clampVelocity;
        for (const MinMaxCurve* c : {&limit.x, &limit.y, &limit.z, &limit.magnitude})
            if (c->scalar < 0.0f || c->minScalar < 0.0f)
                __builtin_trap();
        // Unlike the limits above, dampen and drag may not be NaN, since InRange rejects it.
        if (!InRange(limit.dampen, 0.0f, 1.0f) || !InRange(limit.drag.scalar, 0.0f, 100000.0f) || !InRange(limit.drag.minScalar, 0.0f, 100000.0f))
            __builtin_trap();
        // The by-speed ranges: a NaN component stays, any other is 0 or above.
        const ParticleSystemModules& modules = static_cast<ParticleSystem&>(object).GetModules();
        for (const Vector2f* range : {&modules.rotationBySpeed.range, &modules.colorBySpeed.range})
            if (range->x < 0.0f || range->y < 0.0f)
                __builtin_trap();
        const UVModule& sheet = modules.uv;
        // Tile counts start at 1, so a grid always has a cell. The speed range follows the looser
        // rule and may keep a NaN; fps and cycles may not.
        if (uint32_t(sheet.mode) > 1u || uint32_t(sheet.timeMode) > 2u || uint32_t(sheet.animationType) > 1u || uint32_t(sheet.rowMode) > 2u ||
            sheet.tilesX < 1 || sheet.tilesY < 1 || !InRange(sheet.fps, 0.0001f, 100000.0f) || !InRange(sheet.cycles, 0.0001f, 100000.0f) ||
            sheet.speedRange.x < 0.0f || sheet.speedRange.y < 0.0f)
            __builtin_trap();
        // The upper bound stays just below 1, so a fraction of the frame count cannot reach the
        // count itself: 0.9999 of 16 frames is 15.998, still frame 15.
        for (const MinMaxCurve* c : {&sheet.frameOverTime, &sheet.startFrame})
            if (!InRange(c->scalar, 0.0f, 0.9999f) || !InRange(c->minScalar, 0.0f, 0.9999f))
                __builtin_trap();
        const NoiseModule& noise = modules.noise;
        // Octaves and quality are signed here, so both ends are tested in the open instead of
        // through an unsigned cast.
        if (noise.octaves < 1 || noise.octaves > 4 || noise.quality < 0 || noise.quality > 2 || !InRange(noise.frequency, 0.0001f, 100000.0f) ||
            !InRange(noise.octaveScale, 1.0f, 4.0f) || !InRange(noise.octaveMultiplier, 0.0f, 1.0f))
            __builtin_trap();
        // Strength, scroll and remap may be negative, so their range is symmetric around zero.
        for (const MinMaxCurve* c : {&noise.strength, &noise.strengthY, &noise.strengthZ, &noise.scrollSpeed, &noise.remap, &noise.remapY, &noise.remapZ})
            if (!InRange(c->scalar, -100000.0f, 100000.0f) || !InRange(c->minScalar, -100000.0f, 100000.0f))
                __builtin_trap();
        const CollisionModule& collision = modules.collision;
        // The kill speeds are each held at zero or above; their order relative to one another is
        // not checked.
        if (uint32_t(collision.type) > 1u || uint32_t(collision.collisionMode) > 1u || uint32_t(collision.quality) > 2u ||
            collision.maxCollisionShapes < 0 || !(collision.colliderForce >= 0.0f) || !(collision.minKillSpeed >= 0.0f) ||
            !(collision.maxKillSpeed >= 0.0f) || !(collision.radiusScale >= 0.0001f) || !(collision.voxelSize >= 0.0001f) ||
            !InRange(collision.m_Dampen.scalar, 0.0f, 1.0f) || !InRange(collision.m_Bounce.scalar, 0.0f, 2.0f) ||
            !InRange(collision.m_EnergyLossOnCollision.minScalar, 0.0f, 1.0f))
            __builtin_trap();
        const TriggerModule& trigger = modules.trigger;
        for (int32_t action : {trigger.inside, trigger.outside, trigger.enter, trigger.exit})
            if (uint32_t(action) > 2u)
                __builtin_trap();
        if (!(trigger.radiusScale >= 0.0001f))
            __builtin_trap();
        // An empty list passes, as there is no entry to test.
        for (const SubEmitterData& entry : modules.sub.subEmitters)
            if (uint32_t(entry.type) > 4u || !InRange(entry.emitProbability, 0.0f, 1.0f))
                __builtin_trap();
        const ExternalForcesModule& forces = modules.externalForces;
        if (uint32_t(forces.influenceFilter) > 2u || !(forces.multiplierCurve.scalar >= 0.0f) || !(forces.multiplierCurve.minScalar >= 0.0f))
            __builtin_trap();
        const CustomDataModule& custom = modules.customData;
        // The count is checked for every stream whatever its mode, so it must be valid even where
        // the mode makes no use of it.
        for (int stream = 0; stream < kCustomDataStreamCount; ++stream)
            if (uint32_t(custom.mode[stream]) > 2u || custom.vectorComponentCount[stream] < 1 || custom.vectorComponentCount[stream] > 4)
                __builtin_trap();
    }

    // Runs on each object that was read. The ranges are checked first, so a bad value traps here
    // and not later as a stray failure inside the simulation.
    void Play(Object& object)
    {
        CheckRanges(object);
        // The object that was read came from the bare factory, so a separate system with a game
        // object and transform is made to play it. The null pointer ends the list of component
        // names.
        GameObject& gameObject = GameObjectUtility::CreateGameObject("Particles", true, "Transform", "ParticleSystem", nullptr);
        // The id is kept because the game object may be gone by the end of the play; a saved
        // reference could not tell.
        const int32_t id = gameObject.GetInstanceID();
        auto* system = static_cast<ParticleSystem*>(gameObject.FindComponentByTypeIndex(ParticleSystem::GetTypeStatic()));
        // Must come before Play, so that the system starts with the settings that were read.
        CopyObjectData(object, *system);
        system->Play(true);
        // Two ordinary frames, one long frame and one of zero length, the last to reach any
        // division by the step.
        for (float step : {0.02f, 0.02f, 0.25f, 0.0f})
            system->SimulateStep(0, step);
        // Emitted after the steps, so the fixed-step run that follows has particles requested
        // directly, even if the settings that were read emit none.
        system->Emit(8);
        system->SimulateStep(kSimulateFixedSteps, 0.1f);
        (void)system->GetParticleCount();
        // Restarting after particles have lived also covers the clearing of old state, which a
        // first run would not.
        system->Simulate(kSimulateRestart, 1.0f);
        system->Stop(false);
        // Looked up again by id: a null result means the object has already been destroyed and
        // must not be destroyed twice.
        if (Object* left = Object::IDToPointer(id))
            GameObjectUtility::DestroyObjectFully(left);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The types have to be registered before the tree is built below, because building it creates
    // a particle system by type.
    StartObjectModel([] {
        RegisterRendererTypes();
        RegisterParticleSystemTypes();
        InitializeParticleModule();
    });
    s_Tree = BuildRunningTypeTreeOf(MakeSystem);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Holds log output for the length of one input, since malformed data can be expected to cause
    // many messages.
    TestLogCapture quiet;
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    // Play is the callback for what was read, so the range checks and the simulation both happen
    // inside this call.
    ReadByBothReaders(bytes, *s_Tree, MakeSystem, Play);
    return 0;
}
