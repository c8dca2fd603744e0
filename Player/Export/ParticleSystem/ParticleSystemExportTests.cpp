// The particle system's script API through the real bindings: emission in its four forms, reading
// the live particles and their trail point counts back, the start delay of a system and of a
// destroyed one, the renderer's meshes, and null receivers.
#include "Player/Export/ParticleSystem/ParticleSystemExport.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Buffer/ParticleRecord.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/ParticleSystem/ParticleSystem.h"
#include "Scripts/Engine/ParticleSystem/ParticleSystemRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using ExportTest::RaisedBy;
using ExportTest::Resolve;

namespace
{
namespace TE = TrelmEngine;

// Pairs each native system with its script wrapper, so a test can act through one side and check
// the result on the other.
struct ParticleSystemExportTests : ExportTest::Fixture
{
    // The emission module is switched off so that only the script's own Emit calls add particles;
    // the exact counts in the tests depend on that.
    ParticleSystem& NewSystem(const char* name)
    {
        GameObject& gameObject = NewGameObject(name);
        auto* system = static_cast<ParticleSystem*>(GameObjectUtility::AddComponent(gameObject, ParticleSystem::GetTypeStatic()));
        system->GetModules().emission.enabled = false;
        return *system;
    }
    // An EXPECT, since the ASSERT macros cannot be used in a function that returns a value. The
    // result may therefore be null, and callers assert on it before they use it.
    TE::ParticleSystem* ScriptOf(ParticleSystem& system)
    {
        Tarnix::Object* wrapper = WrapperOf(&system);
        EXPECT_TRUE(wrapper != nullptr && wrapper->GetClass()->HasParent(TE::ParticleSystem::StaticClass())) << "the module's class";
        return static_cast<TE::ParticleSystem*>(wrapper);
    }
};

// Copies a single record, starting at the given index, which has to be below the live particle
// count.
ParticleRecord RecordOf(ParticleSystem& system, size_t index)
{
    ParticleRecord record;
    system.GetParticles().CopyToParticleRecords(&record, 1, index);
    return record;
}
} // namespace

TEST_F(ParticleSystemExportTests, TheFourEmissions)
{
    ParticleSystem& system = NewSystem("Sparks");
    TE::ParticleSystem* script = ScriptOf(system);
    ASSERT_NE(nullptr, script);
    // A stopped system still takes particles from script, and the three emitted next are enough
    // for it to count as alive.
    system.Stop(false);
    script->Emit(3);
    EXPECT_EQ(3u, system.GetParticleCount());
    EXPECT_TRUE(script->IsAlive(false));

    // The five-argument form: seed 5, the size on every axis, 3-D rotation.
    script->Clear(false);
    script->Emit({1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 0.0f}, 2.0f, 4.0f, TE::Color32{255, 128, 0, 255});
    // Differs from the first emission in position, velocity, size and colour, so an equal seed on
    // both shows that it does not depend on the arguments.
    script->Emit({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 1.0f, 4.0f, TE::Color32{0, 0, 0, 255});
    ASSERT_EQ(2u, system.GetParticleCount());
    const ParticleRecord first = RecordOf(system, 0);
    EXPECT_EQ(5u, first.randomSeed);
    EXPECT_EQ(5u, RecordOf(system, 1).randomSeed);
    EXPECT_EQ(2.0f, first.startSize[0]);
    EXPECT_EQ(2.0f, first.startSize[2]);
    // Only the 3-D rotation bit is compared; other flags in the record may be set or not.
    EXPECT_EQ(uint32_t(kParticleRecordRotation3D), first.flags & kParticleRecordRotation3D);
    EXPECT_EQ(2.0f, first.position[1]);
    // Still the full 4 seconds, as no update runs between the emission and this read.
    EXPECT_FLOAT_EQ(4.0f, first.remainingLifetime);
    // Red 255 gives 0xFF in bits 0 to 7, green 128 gives 0x80 in bits 8 to 15, blue adds nothing,
    // and alpha 255 fills the top byte: 0xFF0080FF.
    EXPECT_EQ(0xFF0080FFu, first.color) << "r in the low byte";

    // Degrees in, radians stored, flagged 3-D.
    TE::ParticleSystem::Particle particle;
    // The flags are compared whole further down, so they have to start at zero for the rotation's
    // bit to be the only one set.
    std::memset(&particle, 0, sizeof(particle));
    particle.SetRotation3D({180.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(3.1415927f, particle.m_Rotation.x);
    EXPECT_EQ(2u, particle.m_Flags);

    // With parameters: a count from script is cut to the free slots.
    system.GetModules().initial.maxNumParticles = 10;
    TE::ParticleSystem::EmitParams parameters;
    // Zeroes the flag bytes along with the record, so no field is marked as given.
    std::memset(&parameters, 0, sizeof(parameters));
    // Neither a negative count nor zero adds anything: the two particles of the five-argument form
    // stay the only ones.
    for (int32_t count : {-5, 0})
    {
        script->Emit(parameters, count);
        EXPECT_EQ(2u, system.GetParticleCount()) << count;
    }
    script->Emit(parameters, 1);
    EXPECT_EQ(3u, system.GetParticleCount());
    // Three of the ten slots are taken, so the request is cut to the remaining 7. Adding the count
    // to the live particles before limiting it would not fit an int32_t.
    script->Emit(parameters, INT32_MAX);
    EXPECT_EQ(10u, system.GetParticleCount());
    script->Clear(true);
    EXPECT_EQ(0u, system.GetParticleCount());
}

TEST_F(ParticleSystemExportTests, LiveParticlesReadBackIntoArraysOfAnyLength)
{
    ParticleSystem& system = NewSystem("Embers");
    TE::ParticleSystem* script = ScriptOf(system);
    ASSERT_NE(nullptr, script);
    system.Stop(false);
    // The same x goes into the position's x and the velocity's y, so element i has to read i + 1
    // in both; a wrong order or a shifted field would show.
    for (float x : {1.0f, 2.0f, 3.0f})
        script->Emit({x, 0.0f, 0.0f}, {0.0f, x, 0.0f}, 1.0f, 4.0f, TE::Color32{255, 255, 255, 255});
    EXPECT_EQ(3, script->GetParticleCount());
    // Shorter than the particles, and longer: the first ones, as many as both hold.
    for (int32_t length : {2, 5})
    {
        auto* particles = Tarnix::ArrayOf<TE::ParticleSystem::Particle>::New(length);
        const int32_t copied = script->GetParticles(particles);
        ASSERT_EQ(std::min(length, 3), copied);
        for (int32_t i = 0; i < copied; ++i)
        {
            EXPECT_EQ(float(i + 1), (*particles)[i].m_Position.x) << i;
            EXPECT_EQ(float(i + 1), (*particles)[i].m_Velocity.y) << i;
            EXPECT_EQ(5u, (*particles)[i].m_RandomSeed) << i;
        }
        if (length > 3)
            EXPECT_EQ(0.0f, (*particles)[3].m_StartLifetime) << "past the live particles nothing is written";
    }
    // A null array is no error here: nothing is copied and the count is 0.
    EXPECT_EQ(0, script->GetParticles(nullptr));
}

TEST_F(ParticleSystemExportTests, TrailPointCountsReadBackInTheParticlesOrder)
{
    ParticleSystem& lit = NewSystem("Comets");
    // Its trail module is left alone, which makes it the system without per-particle trails.
    ParticleSystem& plain = NewSystem("Dust");
    lit.GetModules().trail.enabled = true;
    lit.GetModules().trail.minVertexDistance = 0.0f;
    for (ParticleSystem* system : {&lit, &plain})
    {
        TE::ParticleSystem* script = ScriptOf(*system);
        ASSERT_NE(nullptr, script);
        // The faster a particle, the more steps move it: the counts differ by index.
        for (float speed : {0.0f, 1.0f, 3.0f})
            script->Emit({0.0f, 0.0f, 0.0f}, {speed, 0.0f, 0.0f}, 1.0f, 4.0f, TE::Color32{255, 255, 255, 255});
        // Four steps of 0.1 s age the particles by 0.4 s of their 4 s, so all three are still
        // alive when the counts are read.
        for (int step = 0; step < 4; ++step)
            system->SimulateWithoutRestart(false, 0.1f);
    }
    // A reference to the live buffer, not a copy. Nothing steps the system after this, so the
    // native counts and those read through script describe the same moment.
    const ParticleBuffer& buffer = lit.GetParticles();
    ASSERT_EQ(3u, buffer.GetParticleCount());
    // Without the rings the binding answers 0 for each index, and the native counts would be no
    // yardstick for it.
    ASSERT_TRUE(buffer.GetStreams().hasTrailRings);
    // The counts have to differ between indices, or the comparison below could not notice
    // particles read back in the wrong order.
    EXPECT_GT(buffer.trails.m_Count[2], buffer.trails.m_Count[0]) << "a moving particle gains points";
    for (int32_t length : {2, 5})
    {
        auto* counts = Tarnix::ArrayOf<int32_t>::New(length);
        const int32_t copied = ScriptOf(lit)->GetTrailPointCounts(counts);
        ASSERT_EQ(std::min(length, 3), copied);
        for (int32_t i = 0; i < copied; ++i)
            EXPECT_EQ(buffer.trails.m_Count[size_t(i)], (*counts)[i]) << i;
        if (length > 3)
            EXPECT_EQ(0, (*counts)[3]) << "past the live particles nothing is written";
    }
    // Filled with 7 because a new array holds zeros already: only a binding that really writes its
    // zeros passes. The returned 3 shows that particles without trails are still counted.
    auto* none = Tarnix::ArrayOf<int32_t>::New(3);
    (*none)[0] = (*none)[1] = (*none)[2] = 7;
    ASSERT_EQ(3, ScriptOf(plain)->GetTrailPointCounts(none));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(0, (*none)[i]) << "no trails, no points: " << i;
    EXPECT_EQ(0, ScriptOf(lit)->GetTrailPointCounts(nullptr));
}

TEST_F(ParticleSystemExportTests, TheStartDelayOfASystemAndOfADestroyedOne)
{
    ParticleSystem& system = NewSystem("Smoke");
    system.SetStartDelayMultiplier(1.5f);
    TE::ParticleSystem* script = ScriptOf(system);
    ASSERT_NE(nullptr, script);
    // The module value holds the system's wrapper and not the native system, so it can still be
    // asked once the system is gone.
    TE::ParticleSystem::MainModule main = script->GetMain();
    EXPECT_EQ(1.5f, main.GetStartDelayMultiplier());
    // Takes the system down with its game object; the native reference must not be used from here
    // on.
    GameObjectUtility::DestroyObjectFully(&system.GetGameObject());
    EXPECT_EQ(0.0f, main.GetStartDelayMultiplier());
    // A module with no wrapper at all, as opposed to one whose native system was destroyed.
    TE::ParticleSystem::MainModule none{nullptr};
    EXPECT_EQ(0.0f, none.GetStartDelayMultiplier());
}

// The live meshes of the four slots in order, as many as the array holds; the elements past them
// keep what they held.
TEST_F(ParticleSystemExportTests, TheRenderersMeshesFillTheArrayUpToTheirCount)
{
    ParticleSystem& system = NewSystem("Rocks");
    // NewSystem adds no renderer itself: it comes along with the particle system component.
    auto* renderer = static_cast<ParticleSystemRenderer*>(system.GetGameObject().FindComponentByTypeIndex(ParticleSystemRenderer::GetTypeStatic()));
    ASSERT_NE(nullptr, renderer);
    Tarnix::Object* wrapper = WrapperOf(renderer);
    ASSERT_TRUE(wrapper != nullptr && wrapper->GetClass()->HasParent(TE::ParticleSystemRenderer::StaticClass())) << "the module's class";
    auto* script = static_cast<TE::ParticleSystemRenderer*>(wrapper);
    // meshes[0] is never put into a slot; it serves later as the filler that the binding must
    // leave in place.
    Mesh* meshes[4];
    for (Mesh*& mesh : meshes)
        mesh = CreateObjectFromCode<Mesh>();
    // Casts an element to the base object type, so that it can be compared with what WrapperOf
    // returns.
    auto element = [](Tarnix::ArrayOf<TE::Mesh*>* array, int i) { return static_cast<Tarnix::Object*>((*array)[i]); };

    // "m_Mesh" empty, the other three slots filled: the first two of them.
    for (int slot = 1; slot < 4; ++slot)
        renderer->SetMeshReference(slot, PPtr<Mesh>(meshes[slot]));
    // Slot 0 is skipped without leaving a gap, slots 1 and 2 fill the array, and the mesh in slot
    // 3 finds no room.
    auto* two = Tarnix::ArrayOf<TE::Mesh*>::New(2);
    EXPECT_EQ(2, script->GetMeshes(two));
    EXPECT_EQ(WrapperOf(meshes[1]), element(two, 0));
    EXPECT_EQ(WrapperOf(meshes[2]), element(two, 1));

    // One live mesh (one slot cleared, one mesh destroyed) into five elements holding another.
    renderer->SetMeshReference(1, PPtr<Mesh>());
    // Slot 2 is not cleared and still refers to the destroyed mesh, which the binding has to pass
    // over like an empty slot.
    Object::DestroyObject(meshes[2]);
    // Keeps the clean-up loop at the end from destroying this mesh a second time.
    meshes[2] = nullptr;
    auto* five = Tarnix::ArrayOf<TE::Mesh*>::New(5);
    for (int i = 0; i < 5; ++i)
        Scripting::SetArrayElement(reinterpret_cast<ScriptingArrayPtr>(five), i, WrapperOf(meshes[0]));
    // Slot 0 was never filled, slot 1 is cleared and slot 2 refers to a dead mesh, so the mesh of
    // slot 3 lands in element 0.
    EXPECT_EQ(1, script->GetMeshes(five));
    EXPECT_EQ(WrapperOf(meshes[3]), element(five, 0));
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(WrapperOf(meshes[0]), element(five, i)) << i;

    // Unlike GetParticles, which answers 0 for a null array, GetMeshes raises and names the
    // parameter.
    EXPECT_EQ("System.ArgumentNullException: Value cannot be null.\nParameter name: meshes", RaisedBy([&] { script->GetMeshes(nullptr); }));
    for (Mesh* mesh : meshes)
        if (mesh != nullptr)
            Object::DestroyObject(mesh);
}

TEST_F(ParticleSystemExportTests, NullAndDestroyedReceiversRaise)
{
    ParticleSystem& system = NewSystem("Dust");
    // Fetched while the system is alive; the wrapper outlasts it and becomes the destroyed
    // receiver.
    Tarnix::Object* destroyed = WrapperOf(&system);
    GameObjectUtility::DestroyObjectFully(&system.GetGameObject());
    // The bindings are resolved by signature and called directly, so that a null receiver reaches
    // the native side. Each string has to match its row in the binding table exactly.
    auto clear = Resolve<void(Tarnix::Object*, unsigned char)>("TrelmEngine.ParticleSystem::Clear(System.Boolean)");
    auto isAlive = Resolve<unsigned char(Tarnix::Object*, unsigned char)>("TrelmEngine.ParticleSystem::IsAlive(System.Boolean)");
    auto emit = Resolve<void(Tarnix::Object*, int32_t)>("TrelmEngine.ParticleSystem::Emit_Internal(System.Int32)");
    auto emitParams = Resolve<void(Tarnix::Object*, const void*, int32_t)>(
        "TrelmEngine.ParticleSystem::Emit_Injected(TrelmEngine.ParticleSystem/EmitParams&,System.Int32)");
    auto emitOld = Resolve<void(Tarnix::Object*, const void*)>("TrelmEngine.ParticleSystem::EmitOld_Internal(TrelmEngine.ParticleSystem/Particle&)");
    auto count = Resolve<int32_t(Tarnix::Object*)>("TrelmEngine.ParticleSystem::get_particleCount()");
    auto getParticles = Resolve<int32_t(Tarnix::Object*, void*)>("TrelmEngine.ParticleSystem::GetParticles(TrelmEngine.ParticleSystem/Particle[])");
    // The cast gives both list entries the same type; a bare nullptr would keep the list's element
    // type from being deduced.
    for (Tarnix::Object* self : {destroyed, static_cast<Tarnix::Object*>(nullptr)})
    {
        // Null value addresses: the receiver is refused before they are read.
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { clear(self, 1); }));
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { isAlive(self, 1); }));
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { emit(self, 5); }));
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { emitParams(self, nullptr, 5); }));
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { emitOld(self, nullptr); }));
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { count(self); }));
        // With a live system a null array would return 0, so the exception can only come from the
        // receiver.
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { getParticles(self, nullptr); }));
    }
}

// The renderer is refused before the array is looked at.
TEST_F(ParticleSystemExportTests, NullAndDestroyedRenderersRaise)
{
    ParticleSystem& system = NewSystem("Gravel");
    Tarnix::Object* destroyed = WrapperOf(system.GetGameObject().FindComponentByTypeIndex(ParticleSystemRenderer::GetTypeStatic()));
    ASSERT_NE(nullptr, destroyed);
    GameObjectUtility::DestroyObjectFully(&system.GetGameObject());
    auto getMeshes = Resolve<int32_t(Tarnix::Object*, void*)>("TrelmEngine.ParticleSystemRenderer::GetMeshes(TrelmEngine.Mesh[])");
    // If the array were checked first, the null passed here would raise ArgumentNullException
    // instead.
    for (Tarnix::Object* self : {destroyed, static_cast<Tarnix::Object*>(nullptr)})
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { getMeshes(self, nullptr); }));
}
