// Animation's view of particle settings: paths resolved by their CRC-32 (zlib's), the sorted
// table, the writes with each field's limit and fast form, bools by the 0.001 threshold, and
// what binds nothing; the animation module's binding cache writing a system through it.
#include "Modules/ParticleSystem/Bindings/ParticleSystemAnimationBinding.h"

#include "Modules/Animation/AnimationClipBindingConstant.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/System/ParticleSystemManager.h"
#include "Modules/ParticleSystem/System/ParticleSystemTestTypes.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/Jobs.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <latch>
#include <set>
#include <string>
#include <thread>

namespace ParticleSystemAnimationBindingTestsDetail
{
    // Gives each test its own scene, one system and a private binding, so nothing here depends on
    // the globally registered one. The scene is declared first because members initialise in
    // declaration order and system is a reference obtained from scene.Add().
    struct BindingFixture
    {
        ParticleTestScene scene;
        ParticleSystem& system = scene.Add();
        ParticleSystemPropertyBinding binding;

        // The curve of path bound to the system; its value type (null when nothing binds).
        const TypeRecord* Bind(const char* path, BoundCurve& bound, bool objectReference = false) const
        {
            GenericBinding generic;
            generic.isPPtrCurve = objectReference ? 1 : 0;
            // A path without a row stops here and leaves bound untouched. An object-reference
            // curve comes back as null too, so callers see one result for both refusals.
            if (!binding.GenerateBinding(path, objectReference, generic))
                return nullptr;
            return binding.BindValue(system, generic, bound);
        }
        // Returns what the field holds after the write, read back through the same curve, so a
        // clamped value shows up as the limit: writing 0 to UVModule.fps returns 0.0001.
        float Write(const char* path, float value)
        {
            BoundCurve bound;
            EXPECT_NE(nullptr, Bind(path, bound)) << path;
            binding.SetFloatValue(bound, value);
            return binding.GetFloatValue(bound);
        }
        ParticleSystemModules& Modules() { return system.GetModules(); }
    };
}
using namespace ParticleSystemAnimationBindingTestsDetail;

struct ParticleSystemTestAccess
{
    // The fence stands for the system's update job until the system syncs.
    static void HoldUpdate(ParticleSystem& system, const JobFence& fence)
    {
        system.m_UpdateFence = fence;
        system.m_JobPending = true;
    }
};

// A job held on a latch, standing for the system's update job or for a geometry job the manager
// holds: a write waits for it (the job still sees the old value once released), a read does not.
// The opener reads the field just before it releases the job.
TEST(ParticleSystemAnimationBindingTests, WritesWaitForTheSystemsJobsAndReadsDoNot)
{
    // One round per kind of fence, each with its own fixture, so a fence or value from the first
    // round cannot make the second pass.
    for (bool geometry : {false, true})
    {
        SCOPED_TRACE(geometry ? "a geometry job" : "the update job");
        BindingFixture f;
        BoundCurve bound;
        ASSERT_NE(nullptr, f.Bind("VelocityModule.x.scalar", bound));
        // Puts a known old value in the field. The three values then tell the outcomes apart: -1
        // means the job never ran, 1 that it ran before the write, 5 that the write did not wait.
        f.binding.SetFloatValue(bound, 1.0f);
        struct Held
        {
            std::latch open{1};
            const ParticleSystemModules* modules = nullptr;
            float seen = -1.0f;
        } held;
        held.modules = &f.Modules();
        JobFence fence;
        // The job receives a raw pointer to held, which lives on this iteration's stack, so the
        // job must have finished before the iteration ends.
        ScheduleJob(fence, [](void* data) {
            Held& h = *static_cast<Held*>(data);
            h.open.wait();
            h.seen = h.modules->velocity.x.scalar;
        }, &held);
        if (geometry)
            GetParticleSystemManagerPtr()->PublishGeometryFence(fence);
        else
            ParticleSystemTestAccess::HoldUpdate(f.system, fence);
        // The latch is still closed and no thread exists yet to open it. If a read waited on the
        // fence, the test would hang on this line.
        EXPECT_EQ(1.0f, f.binding.GetFloatValue(bound));
        float seenByOpener = -1.0f;
        // A second thread has to open the latch because this one will be blocked inside
        // SetFloatValue. The 50 ms pause gives the write time to arrive first: a write that did
        // not wait would already have stored 5 when the opener looks.
        std::thread opener([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            seenByOpener = held.modules->velocity.x.scalar;
            held.open.count_down();
        });
        // Comes back once the opener has released the job and the job has finished, so held.seen
        // can be checked below without a further wait.
        f.binding.SetFloatValue(bound, 5.0f);
        opener.join();
        EXPECT_EQ(1.0f, seenByOpener);
        EXPECT_EQ(1.0f, held.seen);
        EXPECT_EQ(5.0f, f.Modules().velocity.x.scalar);
        // Ends the job's use of held before it goes out of scope, including the case where the
        // write above failed to wait.
        SyncFence(fence);
    }
}

TEST(ParticleSystemAnimationBindingTests, EveryPathHashesAsZlibAndResolvesToItsOwnRow)
{
    // The published check value of the standard CRC-32.
    EXPECT_EQ(0xCBF43926u, uint32_t(ParticleSystemPropertyBinding::HashPath("123456789")));
    ParticleSystemPropertyBinding binding;
    const dynamic_array<PropertyBindingEntry>& entries = binding.GetEntries();
    // Every row of the 21 classes: 12 + 12 + 11 + 9 + 33 + 3 + 54 + 8 + 3 + 30 + 10 + 25 + 9 + 7 + 37 + 9 + 7 + 28 + 2 + 8 + 23.
    EXPECT_EQ(340u, entries.size());
    // Catches a repeated hash anywhere in the table. Find gives one entry per hash, so of two rows
    // sharing one, a curve could reach just one.
    std::set<int32_t> hashes;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const PropertyBindingEntry& e = entries[i];
        const char* path = e.bindings->GetPath(e.propertyIndex);
        ASSERT_NE(nullptr, path);
        // The hash is computed again from the path the row itself reports, which proves that the
        // entry's hash, bindings and propertyIndex belong together. Both sides are cast to 32
        // unsigned bits because the table keeps signed values and zlib returns an unsigned long.
        EXPECT_EQ(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(path), uInt(std::strlen(path)))), uint32_t(e.hash)) << path;
        EXPECT_EQ(&e, binding.Find(e.hash)) << path;
        EXPECT_TRUE(hashes.insert(e.hash).second) << "two rows of one hash: " << path;
        // Signed order puts hashes with the top bit set first: 0xCBF43926 is -873187034 as int32_t
        // and sorts before 1. A table sorted as unsigned would fail here.
        if (i > 0)
            EXPECT_LT(entries[i - 1].hash, e.hash) << "sorted as signed values";
        // Checked in one direction only: these paths must be bools, while the type of other rows
        // is not tested here.
        const bool isBool = std::strstr(path, ".enabled") != nullptr || std::strcmp(path, "TrailModule.dieWithParticles") == 0;
        if (isBool)
            EXPECT_EQ(&NonObjectTypes::Bool, e.valueType) << path;
    }
}

TEST(ParticleSystemAnimationBindingTests, WritesKeepEachFieldsLimit)
{
    BindingFixture f;
    ParticleSystemModules& m = f.Modules();
    struct Case
    {
        const char* path;
        float write;
        float stored;
    };
    // Each row is a path, the value written and the value expected back. Values already in range
    // must return unchanged, such as -8 in a custom data vector. Integer fields drop the fraction
    // instead of rounding, so 2.9 gives 2 and 3.6 gives 3, and they are limited as well, so 12
    // bursts become 8.
    const Case cases[] = {
        {"VelocityModule.orbitalOffsetY.minScalar", 1.5f, 1.5f},
        {"UVModule.fps", 0.0f, 0.0001f},
        {"UVModule.fps", 1e9f, 100000.0f},
        {"UVModule.frameOverTime.scalar", 3.0f, 0.9999f},
        {"CollisionModule.m_Bounce.scalar", 3.0f, 2.0f},
        {"CollisionModule.radiusScale", 0.0f, 0.0001f},
        {"ExternalForcesModule.multiplierCurve.scalar", -4.0f, 0.0f},
        {"InheritVelocityModule.m_Curve.minScalar", 250000.0f, 100000.0f},
        {"ClampVelocityModule.x.scalar", -3.0f, 0.0f},
        {"ClampVelocityModule.dampen", 1.7f, 1.0f},
        {"ClampVelocityModule.drag.minScalar", 250000.0f, 100000.0f},
        {"TriggerModule.radiusScale", 0.0f, 0.0001f},
        {"ColorBySpeedModule.range.y", -2.0f, 0.0f},
        {"CustomDataModule.vector1_2.scalar", -8.0f, -8.0f},
        {"CustomDataModule.color0.maxColor.g", 4.0f, 4.0f},
        {"SizeModule.z.minScalar", 0.25f, 0.25f},
        {"ShapeModule.angle", 200.0f, 90.0f},
        {"ShapeModule.arc.value", -5.0f, 0.0f},
        {"ShapeModule.m_MeshMaterialIndex", 2.7f, 2.0f},
        {"ShapeModule.m_MeshMaterialIndex", -3.0f, 0.0f},
        {"TrailModule.lifetime.scalar", 2.0f, 1.0f},
        {"NoiseModule.octaveScale", 9.0f, 4.0f},
        {"EmissionModule.m_BurstCount", 12.0f, 8.0f},
        {"EmissionModule.m_BurstCount", 2.9f, 2.0f},
        {"EmissionModule.m_Bursts.Array.data[7].cycleCount", 3.6f, 3.0f},
        {"EmissionModule.m_Bursts.Array.data[5].repeatInterval", 0.0f, 0.0001f},
        {"EmissionModule.rateOverTime.minScalar", -1.0f, 0.0f},
        {"InitialModule.startSize.scalar", -3.0f, 0.0f},
        {"InitialModule.startLifetime.scalar", 0.0f, 0.0001f},
        {"simulationSpeed", 500.0f, 100.0f},
        {"LightsModule.rangeCurve.minScalar", -2.0f, 0.0f},
    };
    // The rows run in order on one system, so a path listed twice keeps its last result. The
    // direct checks below rely on that: fps ends at 100000, the mesh material index at 0 and the
    // burst count at 2.
    for (const Case& c : cases)
        EXPECT_EQ(c.stored, f.Write(c.path, c.write)) << c.path << " = " << c.write;
    // Reads the fields themselves, since a getter and setter that shared the same wrong field
    // would still agree with each other. This also pins the numbering in the paths: vector1_2 is
    // vector[1][2].
    EXPECT_EQ(1.5f, m.velocity.orbitalOffsetY.minScalar);
    EXPECT_EQ(100000.0f, m.uv.fps);
    EXPECT_EQ(-8.0f, m.customData.vector[1][2].scalar);
    EXPECT_EQ(4.0f, m.customData.color[0].maxColor.g);

    EXPECT_EQ(0, m.shape.m_MeshMaterialIndex);
    EXPECT_EQ(2, m.emission.data.burstCount);
    EXPECT_EQ(3, m.emission.data.bursts[7].cycleCount);
    EXPECT_EQ(100.0f, f.system.GetReadOnlyState().simulationSpeed);
    // 0.0005 lies under the bool threshold, so looping is switched off and reads back as 0, not as
    // the value written.
    EXPECT_EQ(0.0f, f.Write("looping", 0.0005f));
    EXPECT_FALSE(f.system.GetReadOnlyState().looping);
    // A box thickness written keeps all three components in range, one stored out of it too.
    m.shape.boxThickness = Vector3f(3.0f, 0.0f, 0.0f);
    // Writing y also brings the stored x of 3 down to 1.
    f.Write("ShapeModule.boxThickness.y", 0.5f);
    EXPECT_EQ(Vector3f(1.0f, 0.5f, 0.0f), m.shape.boxThickness);

    // A bounce's min constant is clamped with its scalar, and the fast form follows the write.
    m.collision.m_Bounce.minScalar = 5.0f;
    // The scalar goes from 3 to 2, and the min constant of 5, set directly past the binding, comes
    // down to 2 with it.
    f.Write("CollisionModule.m_Bounce.scalar", 3.0f);
    EXPECT_EQ(2.0f, m.collision.m_Bounce.minScalar);
    m.velocity.x.Reset(kModeScalar, 0.0f);
    f.Write("VelocityModule.x.scalar", 7.0f);
    // A fast form left over from the Reset above would still evaluate to 0.
    EXPECT_EQ(7.0f, m.velocity.x.Evaluate(0.5f, 0.0f));
}

TEST(ParticleSystemAnimationBindingTests, BoolsFollowTheThreshold)
{
    BindingFixture f;
    struct Case
    {
        float write;
        bool set;
    };
    // The magnitude decides, not the sign: -0.5 sets the bool. The limit itself does not count, so
    // -0.001 leaves it clear.
    for (const Case& c : {Case{0.0005f, false}, Case{-0.5f, true}, Case{0.002f, true}, Case{-0.001f, false}})
    {
        EXPECT_EQ(c.set ? 1.0f : 0.0f, f.Write("ColorBySpeedModule.enabled", c.write)) << c.write;
        EXPECT_EQ(c.set, f.Modules().colorBySpeed.enabled) << c.write;
        EXPECT_EQ(c.set ? 1.0f : 0.0f, f.Write("ForceModule.randomizePerFrame", c.write)) << c.write;
        EXPECT_EQ(c.set ? 1.0f : 0.0f, f.Write("CollisionModule.collidesWithDynamic", c.write)) << c.write;
        EXPECT_EQ(c.set ? 1.0f : 0.0f, f.Write("TrailModule.dieWithParticles", c.write)) << c.write;
    }
    // Noise damping is set by any value but 0.
    EXPECT_EQ(1.0f, f.Write("NoiseModule.damping", 0.0005f));
    EXPECT_EQ(0.0f, f.Write("NoiseModule.damping", 0.0f));
}

TEST(ParticleSystemAnimationBindingTests, UnknownPathsAndObjectReferencesBindNothing)
{
    BindingFixture f;
    TestLogCapture log;
    BoundCurve bound;
    EXPECT_EQ(nullptr, f.Bind("VelocityModule.xx.scalar", bound));
    // The same path binds as a float curve in other tests, so the refusal comes from the
    // object-reference flag alone.
    EXPECT_EQ(nullptr, f.Bind("VelocityModule.x.scalar", bound, true));
    EXPECT_EQ(0, f.binding.GetPPtrValue(bound));
    // A curve left unbound reads 0 and writes nothing.
    BoundCurve unbound;
    // The target is filled in so that what is missing is the bound row, not the system.
    unbound.targetObject = &f.system;
    EXPECT_EQ(0.0f, f.binding.GetFloatValue(unbound));
    f.binding.SetFloatValue(unbound, 3.0f);
    // Refused and unbound curves must stay silent, with no message logged for any call above.
    EXPECT_EQ(0u, log.Count());
}

TEST(ParticleSystemAnimationBindingTests, RegisteredWithTheAnimationModuleOnlyWhenItIsThere)
{
    // Stands in for the animation module and keeps the last registration it was given. The other
    // overrides return neutral values only to complete the interface.
    struct RecordingAnimation : IAnimation
    {
        bool BonesToSkeletonIndices(Animator&, const uint32_t*, int32_t, int16_t*) override { return false; }
        void RegisterAnimationBinding(const TypeRecord* type, int32_t kind, IAnimationBinding* binding) override
        {
            registered = {type, kind, binding};
        }
        JobFence* GetAnimatorJobFence(Animator&) override { return nullptr; }
        AnimatedPropertyEvaluator* CreateAnimatedPropertyEvaluator(Object&, Object&) override { return nullptr; }
        void DestroyAnimatedPropertyEvaluator(AnimatedPropertyEvaluator**) override {}
        struct
        {
            const TypeRecord* type = nullptr;
            int32_t kind = 0;
            IAnimationBinding* binding = nullptr;
        } registered;
    };
    IAnimation* const saved = GetIAnimation();
    // Removes any binding made at startup; otherwise the null check below could not tell whether
    // the registration call had created one.
    DestroyParticleSystemPropertyBinding();
    SetIAnimation(nullptr);
    RegisterParticleSystemPropertyBinding();
    EXPECT_EQ(nullptr, GetParticleSystemPropertyBinding());
    RecordingAnimation animation;
    SetIAnimation(&animation);
    RegisterParticleSystemPropertyBinding();
    ASSERT_NE(nullptr, GetParticleSystemPropertyBinding());
    EXPECT_EQ(ParticleSystem::GetTypeStatic(), animation.registered.type);
    EXPECT_EQ(27, animation.registered.kind);
    // The module must be given the very object the getter returns, because Destroy frees that one.
    EXPECT_EQ(GetParticleSystemPropertyBinding(), animation.registered.binding);
    DestroyParticleSystemPropertyBinding();
    EXPECT_EQ(nullptr, GetParticleSystemPropertyBinding());
    SetIAnimation(saved);
}

TEST(ParticleSystemAnimationBindingTests, TheAnimationModulesCacheDrivesASystemThroughTheBinding)
{
    BindingFixture f;
    GenericAnimationBindingCache cache;
    // The cache is local and receives the fixture's binding, so this test works without the global
    // registration.
    cache.RegisterIAnimationBinding(ParticleSystem::GetTypeStatic(), kParticleSystemBindingKind, &f.binding);
    struct Curve
    {
        const char* attribute;
        float value;
    };
    // One float row and one bool row. The bool is written as 1 so that the read-back equals the
    // value written.
    for (const Curve& c : {Curve{"VelocityModule.x.scalar", 3.5f}, Curve{"ColorModule.enabled", 1.0f}})
    {
        GenericBinding generic;
        cache.CreateGenericBinding("", ParticleSystem::GetTypeStatic(), 0, c.attribute, false, generic);
        // The kind in customType is how the cache later finds the binding again, so it shows that
        // the attribute was recognised.
        EXPECT_EQ(kParticleSystemBindingKind, generic.customType) << c.attribute;
        BoundCurve bound;
        // Binding starts from the game object's transform, yet the curve must end up targeting the
        // particle system on that object.
        ASSERT_NE(nullptr, cache.BindGeneric(generic, *f.system.GetGameObject().GetTransformPtr(), bound)) << c.attribute;
        EXPECT_EQ(&f.system, bound.targetObject);
        // These free functions get only the bound curve, so the call has to reach the particle
        // binding through what BindGeneric stored in it.
        SetBoundCurveFloatValue(bound, c.value);
        EXPECT_EQ(c.value, GetBoundCurveFloatValue(bound)) << c.attribute;
    }
    EXPECT_EQ(3.5f, f.Modules().velocity.x.scalar);
    EXPECT_TRUE(f.Modules().color.enabled);
    // A path no table holds is not the binding's.
    GenericBinding misspelt;
    cache.CreateGenericBinding("", ParticleSystem::GetTypeStatic(), 0, "ColorModule.enabeld", false, misspelt);
    EXPECT_NE(kParticleSystemBindingKind, misspelt.customType);
}
