/*
 * Checks how external forces are stored, gathered from the scene and applied to particles.
 * Settings are written and read back through small wrapper structs that share one type string, so
 * data written by one can be read by another. Gathering tests fill an ExternalForceSources from
 * fake wind zones and real force-field objects, then inspect its records. Applying tests hand such
 * records, gathered or built by hand, to ApplyForces with a frame that gives the particles' box
 * and the space matrices, and compare velocities. The last tests run whole particle systems,
 * including one whose field is destroyed between the start and the end of an update.
 */
#include "Modules/ParticleSystem/Modules/ExternalForcesModule.h"

#include "Modules/ParticleSystem/ForceField/ParticleSystemForceField.h"
#include "Modules/ParticleSystem/ForceField/ParticleSystemForceFieldManager.h"
#include "Modules/ParticleSystem/Modules/ParticleModuleTestBench.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/System/ParticleSystemTestTypes.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Interfaces/IWind.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

namespace
{
    // Gives the module the type string and Transfer method that the storing helpers call. The type
    // string matches the two structs below, which lets their data be read into a module and the
    // module's data be read into them.
    struct StoredForces
    {
        ExternalForcesModule module{kMemParticles};
        static const char* GetTypeString() { return "ExternalForcesModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            module.Transfer(transfer);
        }
    };

    // The first version's layout: one constant factor, when stored.
    struct StoredVersion1
    {
        bool enabled = true;
        // When false, the factor is left out of the data altogether, which is how a test gets
        // first-version data that has no multiplier field.
        bool hasMultiplier = true;
        float multiplier = 1.0f;
        static const char* GetTypeString() { return "ExternalForcesModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(1);
            transfer.Transfer(enabled, "enabled");
            // The bool takes one byte, so the data is padded here before the float that may
            // follow.
            transfer.Align();
            if (hasMultiplier)
                transfer.Transfer(multiplier, "multiplier");
        }
    };

    // The stored filter as it stands.
    struct StoredFilter
    {
        // Starts at a number that no test stores, so a read that missed the field would leave -7
        // and fail the comparison.
        int32_t filter = -7;
        static const char* GetTypeString() { return "ExternalForcesModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(filter, "influenceFilter");
        }
    };

    // Wind zones the tests place, listed in the order added; the slot holds the list meanwhile.
    struct FakeWindZone final : IWindZone
    {
        bool active = true;
        // Bit 0 is set, so a zone left at its defaults belongs to layer 0, the same layer that
        // FieldScene::Add uses by default.
        uint32_t layerMask = 1;
        Matrix4x4f matrix = Matrix4x4f::identity;
        int32_t mode = kWindZoneDirectional;
        float radius = 20.0f;
        float main = 1.0f;
        float pulseMagnitude = 0.0f;
        float pulseFrequency = 0.0f;
        const GameObject* GetGameObject() const override { return nullptr; }
        bool IsActiveAndEnabled() const override { return active; }
        uint32_t GetLayerMask() const override { return layerMask; }
        Matrix4x4f GetLocalToWorldMatrix() const override { return matrix; }
        int32_t GetMode() const override { return mode; }
        float GetRadius() const override { return radius; }
        float GetWindMain() const override { return main; }
        // A nonzero turbulence that no expected value contains: if it entered the gathered
        // strength, the steady zone in the pulse test would not come out at exactly 3.
        float GetWindTurbulence() const override { return 7.0f; }
        float GetWindPulseMagnitude() const override { return pulseMagnitude; }
        float GetWindPulseFrequency() const override { return pulseFrequency; }
    };

    class FakeWind : public IWind
    {
    public:
        // The fake puts itself in the global wind slot for its own lifetime, so a test has to keep
        // it in scope while it gathers. The destructor empties the slot before the list and the
        // zones go.
        FakeWind() { SetIWind(this); }
        ~FakeWind() override { SetIWind(nullptr); }
        FakeWindZone& Add()
        {
            // A deque keeps its elements in place when it grows at the end. Both the reference
            // returned here and the list nodes inside earlier zones therefore stay valid after
            // further calls; a vector would move the zones and break both.
            m_Zones.emplace_back();
            m_List.push_back(m_Zones.back().GetWindZoneNode());
            return m_Zones.back();
        }
        // The module reads the zones only.
        Vector4f ComputeWindForce(const AABB&) const override { return Vector4f(0.0f, 0.0f, 0.0f, 0.0f); }
        Vector3f ComputeWindVector(const AABB&, int32_t) const override { return Vector3f(0.0f, 0.0f, 0.0f); }
        const List<IWindZone>& GetWindZones() const override { return m_List; }
        const IWindZone* GetWindZone(const GameObject&) const override { return nullptr; }

    private:
        // Declared before the list, so it is destroyed after it: the list never outlives the nodes
        // it links.
        std::deque<FakeWindZone> m_Zones;
        List<IWindZone> m_List;
    };

    // Force-field objects destroyed with the scene.
    struct FieldScene
    {
        ~FieldScene()
        {
            // Tests may destroy a field's object themselves. Instance IDs are kept instead of
            // pointers, so an object that is already gone resolves to null here and is skipped
            // rather than destroyed twice.
            for (int32_t id : objects)
                if (Object* object = Object::IDToPointer(id))
                    GameObjectUtility::DestroyObjectFully(object);
        }
        ParticleSystemForceField& Add(uint32_t layer = 0, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
        {
            GameObject& gameObject = GameObjectUtility::CreateGameObject("Field", true, "Transform", "ParticleSystemForceField", nullptr);
            objects.push_back(gameObject.GetInstanceID());
            gameObject.SetLayer(layer);
            gameObject.GetTransformPtr()->SetPosition(position);
            return *static_cast<ParticleSystemForceField*>(gameObject.FindComponentByTypeIndex(ParticleSystemForceField::GetTypeStatic()));
        }
        std::vector<int32_t> objects;
    };

    // Builds a frame whose simulation space is world space, since both matrices are the identity.
    // The box is given by its corners and converted to centre and half size: corners 0 and 1 give
    // centre 0.5 and half size 0.5 on each axis.
    ExternalForceFrame WorldFrame(const Vector3f& low = Vector3f(-1000.0f, -1000.0f, -1000.0f),
                                  const Vector3f& high = Vector3f(1000.0f, 1000.0f, 1000.0f))
    {
        ExternalForceFrame frame;
        frame.worldBounds = AABB((low + high) * 0.5f, (high - low) * 0.5f);
        frame.worldToSimulation = Matrix4x4f::identity;
        frame.simulationToWorld = Matrix4x4f::identity;
        return frame;
    }

    // Makes a wind record by hand, so that ApplyForces can be tested without a wind slot or a
    // gathering. The radius matters for spherical zones; the directional tests pass 0 and still
    // expect wind.
    ExternalForceSource Wind(int32_t mode, float strength, float radius, const Matrix4x4f& matrix = Matrix4x4f::identity)
    {
        ExternalForceSource source{};
        source.matrix = matrix;
        source.kind = kExternalForceWindZone;
        source.windMode = int16_t(mode);
        source.windStrength = strength;
        source.windRadius = radius;
        return source;
    }

    void Place(ParticleModuleTestBench& bench, size_t i, const Vector3f& p)
    {
        bench.buffer->position.x[i] = p.x;
        bench.buffer->position.y[i] = p.y;
        bench.buffer->position.z[i] = p.z;
    }

    // Counts the force fields among the records. A field's record points at its settings while a
    // wind zone's record leaves the pointer null, so each comparison adds 1 or 0.
    size_t FieldCount(const ExternalForceSources& sources)
    {
        size_t n = 0;
        for (const ExternalForceSource& s : sources.records)
            n += s.parameters != nullptr;
        return n;
    }

    // A field that pulls everything inside its unit sphere toward its centre by 1 per step.
    void MakeGravityField(ParticleSystemForceField& field)
    {
        ForceFieldSettings& s = field.EditSettings();
        // At unit scale this puts particles 2 or 5 units from the centre, the distances used
        // below, inside the field.
        s.rangeEnd = 10.0f;
        s.gravityStrength.Reset(kModeScalar, 1.0f);
    }
} // namespace

// ---- settings and stored form -----------------------------------------------------------------

TEST(ExternalForcesModuleTests, ResetRestoresTheDefaults)
{
    ExternalForcesModule m(kMemParticles);
    // Every setting is moved away from its default first, so a Reset that forgot one of them would
    // be caught by the matching check.
    m.enabled = true;
    m.multiplierCurve.Reset(kModeRandomBetweenScalars, 4.0f);
    m.influenceFilter = 2;
    m.influenceMask = 8;
    m.influenceList.push_back(PPtr<ParticleSystemForceField>(5));
    m.Reset();
    EXPECT_FALSE(m.enabled);
    EXPECT_EQ(kModeScalar, m.multiplierCurve.minMaxState);
    EXPECT_EQ(1.0f, m.multiplierCurve.scalar);
    EXPECT_EQ(0, m.influenceFilter);
    EXPECT_EQ(0xFFFFFFFFu, m.influenceMask);
    EXPECT_TRUE(m.influenceList.empty());
}

// Out-of-range stored values must come back limited, whichever reader is used. The filter is held
// to 0..2 (-1 becomes 0, 5 becomes 2) and both multiplier scalars to 0 or more (-2 and -3 become
// 0). NaN also becomes 0, which a plain "less than zero" test would let through.
TEST(ExternalForcesModuleTests, StoredValuesAreLimitedAfterTheirFieldsInBothReaders)
{
    struct Case { int32_t filter; float scalar; float minScalar; int32_t wantFilter; float wantScalar; float wantMin; };
    const Case cases[] = {{-1, -2.0f, -3.0f, 0, 0.0f, 0.0f}, {5, 2.0f, 0.5f, 2, 2.0f, 0.5f}, {1, NAN, 1.0f, 1, 0.0f, 1.0f}};
    for (const Case& c : cases)
    {
        StoredForces written;
        ExternalForcesModule& m = written.module;
        m.enabled = true;
        m.influenceFilter = c.filter;
        m.influenceMask = 0x30u;
        m.multiplierCurve.Reset(kModeRandomBetweenScalars, c.scalar);
        m.multiplierCurve.minScalar = c.minScalar;
        // The null reference in the middle must keep its place. The IDs need not belong to live
        // objects, because the checks compare only the IDs.
        for (int32_t id : {11, 0, 13})
            m.influenceList.push_back(PPtr<ParticleSystemForceField>(id));
        Stored stored = Store(written);
        // Both passes read the same stored data into a fresh module, so neither can profit from
        // values the other left behind.
        for (int pass = 0; pass < 2; ++pass)
        {
            SCOPED_TRACE(testing::Message() << "filter " << c.filter << (pass == 0 ? " checked" : " stream"));
            StoredForces read;
            pass == 0 ? CheckedReadValue(stored, read) : StreamReadValue(stored, read);
            const ExternalForcesModule& r = read.module;
            EXPECT_TRUE(r.enabled);
            EXPECT_EQ(c.wantFilter, r.influenceFilter);
            EXPECT_EQ(c.wantScalar, r.multiplierCurve.scalar);
            EXPECT_EQ(c.wantMin, r.multiplierCurve.minScalar);
            EXPECT_EQ(0x30u, r.influenceMask);
            ASSERT_EQ(3u, r.influenceList.size());
            EXPECT_EQ(11, r.influenceList[0].GetInstanceID());
            EXPECT_EQ(0, r.influenceList[1].GetInstanceID());
            EXPECT_EQ(13, r.influenceList[2].GetInstanceID());
        }
    }
}

// The order within a write matters: the data receives the 9 as it was set, and only then is the
// member limited to 2. Reading back through StoredFilter avoids the module's own limit, which
// would hide the stored 9.
TEST(ExternalForcesModuleTests, AWriteStoresTheFilterAndThenLimitsIt)
{
    StoredForces written;
    written.module.influenceFilter = 9;
    Stored stored = Store(written);
    EXPECT_EQ(2, written.module.influenceFilter);
    StoredFilter raw;
    CheckedReadValue(stored, raw);
    EXPECT_EQ(9, raw.filter);
}

TEST(ExternalForcesModuleTests, FirstVersionDataKeepsItsConstantMultiplier)
{
    struct Case { bool stored; float multiplier; float want; };
    // The cases are a stored factor, no stored factor, which must give 1, and a negative one. The
    // -1 has to survive, unlike a negative scalar in newer data, which is raised to 0.
    for (const Case& c : {Case{true, 2.5f, 2.5f}, Case{false, 0.0f, 1.0f}, Case{true, -1.0f, -1.0f}})
    {
        StoredVersion1 old;
        old.hasMultiplier = c.stored;
        old.multiplier = c.multiplier;
        Stored stored = Store(old);
        StoredForces read;
        // The target starts in another mode with another value. The read must therefore set both
        // itself: without a stored factor, a result of 7 would mean that the old curve was left
        // standing.
        read.module.multiplierCurve.Reset(kModeRandomBetweenScalars, 7.0f);
        CheckedReadValue(stored, read);
        EXPECT_EQ(kModeScalar, read.module.multiplierCurve.minMaxState) << c.multiplier;
        EXPECT_EQ(c.want, read.module.multiplierCurve.scalar) << "not limited: " << c.multiplier;
        EXPECT_TRUE(read.module.enabled);
    }
}

// ---- gathering --------------------------------------------------------------------------------

TEST(ExternalForcesModuleTests, FiltersChooseWindZonesAndFieldsByLayerAndByList)
{
    FakeWind wind;
    // One zone and one field are on layer 0, and one of each on layer 3, so each filter below has
    // something to take and something to leave.
    wind.Add().layerMask = 1u << 0;
    wind.Add().layerMask = 1u << 3;
    FieldScene scene;
    ParticleSystemForceField& onLayer0 = scene.Add(0);
    ParticleSystemForceField& onLayer3 = scene.Add(3);
    ExternalForcesModule m(kMemParticles);
    ExternalForceSources sources(kMemParticles);

    m.influenceFilter = kInfluenceFilterLayerMask;
    m.influenceMask = 1u << 3;
    m.GatherSources(sources, 0.0);
    ASSERT_EQ(2u, sources.records.size());
    // Wind zones are recorded before fields, so with one of each passing the mask the field is at
    // index 1.
    EXPECT_EQ(kExternalForceWindZone, sources.records[0].kind);
    // Comparing pointers shows that the record refers to the field's shared settings and not to a
    // copy of them.
    EXPECT_EQ(onLayer3.GetSharedSettings(), sources.records[1].parameters);

    m.influenceMask = 0;
    // The same container is used again: a gathering replaces the earlier records instead of adding
    // to them, or the two from before would still be here.
    m.GatherSources(sources, 0.0);
    EXPECT_TRUE(sources.records.empty()) << "an empty mask gathers nothing";

    m.influenceFilter = kInfluenceFilterList;
    // All mask bits are set to show that the list filter ignores the mask. Wind zones cannot be
    // listed, so they drop out entirely.
    m.influenceMask = 0xFFFFFFFFu;
    m.influenceList.push_back(PPtr<ParticleSystemForceField>(&onLayer0));
    m.influenceList.push_back(PPtr<ParticleSystemForceField>(&onLayer0));
    m.influenceList.push_back(PPtr<ParticleSystemForceField>());
    m.GatherSources(sources, 0.0);
    ASSERT_EQ(1u, sources.records.size()) << "no wind zone, a field listed twice once, null skipped";
    EXPECT_EQ(onLayer0.GetSharedSettings(), sources.records[0].parameters);

    m.influenceFilter = kInfluenceFilterLayerMaskAndList;
    // The layer 0 field now qualifies twice, through its layer and through its two list entries,
    // and must still give one record. A second record would double its force.
    m.influenceMask = 1u << 0;
    m.GatherSources(sources, 0.0);
    ASSERT_EQ(2u, sources.records.size()) << "the zone on layer 0 and the field taken by layer and list once";
    EXPECT_EQ(1u, FieldCount(sources));

    // No source is on layer 5, so the field can only come in through the list. The combined filter
    // takes sources that pass either test; it does not demand both.
    m.influenceMask = 1u << 5;
    m.GatherSources(sources, 0.0);
    EXPECT_EQ(1u, FieldCount(sources)) << "listed, outside the mask";
}

TEST(ExternalForcesModuleTests, DisabledInactiveAndDestroyedSourcesAreSkipped)
{
    FakeWind wind;
    wind.Add().active = false;
    FieldScene scene;
    ParticleSystemForceField& disabled = scene.Add();
    ParticleSystemForceField& inactive = scene.Add();
    ParticleSystemForceField& destroyed = scene.Add();
    disabled.SetEnabled(false);
    inactive.GetGameObjectPtr()->SetActive(false);
    ExternalForcesModule m(kMemParticles);
    m.influenceFilter = kInfluenceFilterLayerMaskAndList;
    m.influenceMask = 0;
    // The list keeps naming all three fields after they are disabled, deactivated or destroyed, so
    // the gathering has to reject them there and cannot rely on the registry alone.
    for (ParticleSystemForceField* f : {&disabled, &inactive, &destroyed})
        m.influenceList.push_back(PPtr<ParticleSystemForceField>(f));
    GameObjectUtility::DestroyObjectFully(destroyed.GetGameObjectPtr());
    // Disabling a field or deactivating its object takes it out of the registry, just as
    // destroying it does.
    EXPECT_TRUE(GetParticleSystemForceFields().empty());

    ExternalForceSources sources(kMemParticles);
    m.influenceMask = 0xFFFFFFFFu;
    m.GatherSources(sources, 0.0);
    EXPECT_TRUE(sources.records.empty());
}

TEST(ExternalForcesModuleTests, RecordsHoldTheFieldSettingsUntilReleased)
{
    FieldScene scene;
    ParticleSystemForceField& field = scene.Add();
    MakeGravityField(field);
    ForceFieldSettings* settings = field.GetSharedSettings();
    ExternalForcesModule m(kMemParticles);
    // Held by pointer so that the test can end the records' lifetime at a chosen moment, after the
    // field itself is gone.
    auto sources = std::make_unique<ExternalForceSources>(kMemParticles);
    m.GatherSources(*sources, 0.0);
    ASSERT_EQ(1u, sources->records.size());
    // One reference belongs to the field and one to the record.
    EXPECT_EQ(2, settings->GetReferenceCount());

    // An edit while an update holds them copies them first: the holder keeps its view.
    field.EditSettings().rangeEnd = 3.0f;
    // The edit gave the field a new block, because the old one was shared. The record still points
    // at the old block and so still sees an end range of 10.
    EXPECT_NE(settings, field.GetSharedSettings());
    EXPECT_EQ(10.0f, sources->records[0].parameters->rangeEnd);

    // The field goes while held: the record outlives it (AddressSanitizer checks the release).
    GameObjectUtility::DestroyObjectFully(field.GetGameObjectPtr());
    // The field moved to its own copy at the edit, so the one reference left on the old block is
    // the record's. Once the records are released below, this pointer must not be used again.
    EXPECT_EQ(1, settings->GetReferenceCount());
    ParticleModuleTestBench bench(4);
    Place(bench, 0, Vector3f(2.0f, 0.0f, 0.0f));
    m.ApplyForces(*sources, WorldFrame(), *bench.buffer, 0, 4, nullptr, 0.1f);
    // The step is 0.1 but the velocity changes by the full strength of 1: a field's gravity is not
    // multiplied by the step, while wind strength is.
    EXPECT_NEAR(-1.0f, bench.Velocity(0).x, 1e-5f) << "gravity toward the centre";
    sources.reset();
}

TEST(ExternalForcesModuleTests, VoxelsAreReadFromTheVectorTextureWhenItChanges)
{
    FieldScene scene;
    ParticleSystemForceField& field = scene.Add();
    Texture3D* volume = CreateObjectFromCode<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(2, 2, 2, kFormatRGBA8_UNorm, false));
    for (int i = 0; i < 8; ++i)
    {
        // Each texel takes 4 bytes. Red differs from texel to texel, which reveals a wrong order
        // or stride; the last texel, index 7, has red 70.
        uint8_t* texel = volume->GetImageData() + 4 * i;
        texel[0] = uint8_t(i * 10), texel[1] = 255, texel[2] = 0, texel[3] = 51;
    }
    ExternalForcesModule m(kMemParticles);
    ExternalForceSources sources(kMemParticles);
    m.GatherSources(sources, 0.0);
    // This first gathering also leaves a record holding the settings, so the texture is assigned
    // below while they are shared.
    EXPECT_TRUE(field.GetSettings().voxels.empty()) << "no texture, no voxels";

    field.EditSettings().vectorTexture = PPtr<Texture3D>(volume);
    m.GatherSources(sources, 0.0);
    const ForceFieldSettings& s = field.GetSettings();
    ASSERT_EQ(8u, s.voxels.size());
    EXPECT_EQ(2, s.voxelWidth);
    EXPECT_EQ(2, s.voxelHeight);
    EXPECT_EQ(2, s.voxelDepth);
    // The settings remember which texture their voxels came from, by instance ID.
    EXPECT_EQ(volume->GetInstanceID(), s.loadedTexture);
    EXPECT_FLOAT_EQ(70.0f / 255.0f, s.voxels[7].x);
    EXPECT_FLOAT_EQ(1.0f, s.voxels[7].y);
    // Bytes are read as fractions of 255, and the fourth channel is kept as w: 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(0.2f, s.voxels[7].w);
    // The record has to point at the block that received the voxels, the one the field shares now,
    // or the forces would be computed from settings without them.
    EXPECT_EQ(field.GetSharedSettings(), sources.records[0].parameters);

    // The texture gone: the voxels are emptied on the next gathering.
    ExternalForcesModule::ReleaseSources(sources);
    GameObjectUtility::DestroyObjectFully(volume);
    field.EditSettings().vectorTexture = PPtr<Texture3D>();
    m.GatherSources(sources, 0.0);
    EXPECT_TRUE(field.GetSettings().voxels.empty());
    // The dimensions have to go back to 0 together with the voxels, since a width left at 2 would
    // describe an array that is now empty.
    EXPECT_EQ(0, field.GetSettings().voxelWidth);
}

TEST(ExternalForcesModuleTests, AZoneStrengthIsItsMainStrengthTimesItsPulse)
{
    FakeWind wind;
    FakeWindZone& steady = wind.Add();
    steady.main = 3.0f;
    // With magnitude 0 the frequency must have no effect, so this zone stays at exactly 3 at every
    // time.
    steady.pulseFrequency = 2.0f;
    FakeWindZone& pulsing = wind.Add();
    pulsing.main = 2.0f;
    pulsing.pulseMagnitude = 0.5f;
    pulsing.pulseFrequency = 0.25f;
    ExternalForcesModule m(kMemParticles);
    ExternalForceSources sources(kMemParticles);
    for (double time : {0.0, 1.5, 7.0})
    {
        m.GatherSources(sources, time);
        ASSERT_EQ(2u, sources.records.size());
        EXPECT_EQ(3.0f, sources.records[0].windStrength) << "magnitude 0 at " << time;
        const float a = float(time) * 3.1415927f * 0.25f;
        // The pulse adds three cosines of different speed to a base of 1. At time 0 all three are
        // 1, so it is 1 + 0.5 x 3 x 0.333 = 1.4995, and the zone's strength is 2 x 1.4995 = 2.999.
        const float pulse = 1.0f + 0.5f * (std::cos(a) + std::cos(0.375f * a) + std::cos(0.05f * a)) * 0.333f;
        EXPECT_NEAR(2.0f * pulse, sources.records[1].windStrength, 1e-5f) << time;
    }
}

// ---- applying ---------------------------------------------------------------------------------

TEST(ExternalForcesModuleTests, AMultiplierScalarOfZeroOrBelowDisablesEverything)
{
    ExternalForcesModule m(kMemParticles);
    ExternalForceSources sources(kMemParticles);
    sources.records.push_back(Wind(kWindZoneDirectional, 1.0f, 0.0f));
    for (int mode : {kModeScalar, kModeCurve, kModeRandomBetweenScalars})
        for (float scalar : {0.0f, -1.0f})
        {
            m.multiplierCurve.Reset(mode, scalar);
            // The lower constant is positive, so a random value between the two could be above 0.
            // The forces must still be off, because the scalar alone decides.
            m.multiplierCurve.minScalar = 5.0f;
            ParticleModuleTestBench bench(4);
            m.ApplyForces(sources, WorldFrame(), *bench.buffer, 0, 4, nullptr, 1.0f);
            EXPECT_EQ(Vector3f(0, 0, 0), bench.Velocity(0)) << mode << " " << scalar;
        }
    m.multiplierCurve.Reset(kModeScalar, 2.0f);
    ParticleModuleTestBench bench(4);
    m.ApplyForces(sources, WorldFrame(), *bench.buffer, 0, 4, nullptr, 0.5f);
    // Strength 1 x step 0.5 x multiplier 2 = 1, along +z because that is the zone's forward axis
    // under an identity matrix.
    ExpectNearVector(Vector3f(0, 0, 1), bench.Velocity(3), 1e-6f, "strength x step x multiplier along z");
}

TEST(ExternalForcesModuleTests, DirectionalWindActsAtAnyDistanceAndGrowsWithItsScale)
{
    ExternalForcesModule m(kMemParticles);
    Matrix4x4f zone;
    // The quaternion is a quarter turn about y, which carries the forward axis from +z to +x. The
    // zone's position should have no influence.
    zone.SetTRS(Vector3f(5.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f), Vector3f(3.0f, 3.0f, 3.0f));
    ExternalForceSources sources(kMemParticles);
    sources.records.push_back(Wind(kWindZoneDirectional, 2.0f, 0.0f, zone));
    ParticleModuleTestBench bench(8);
    // Lies far outside the frame's box as well as far from the zone, and must get the same wind as
    // the particle at index 0.
    Place(bench, 5, Vector3f(1e6f, -1e6f, 3e5f));
    m.ApplyForces(sources, WorldFrame(), *bench.buffer, 0, 8, nullptr, 0.25f);
    for (size_t i : {size_t(0), size_t(5)})
        ExpectNearVector(Vector3f(1.5f, 0.0f, 0.0f), bench.Velocity(i), 1e-5f, "forward x 3 x 2 x 0.25");
}

TEST(ExternalForcesModuleTests, SphericalWindFallsToNothingAtItsRadius)
{
    ExternalForcesModule m(kMemParticles);
    Matrix4x4f zone;
    // Scale 4 must change neither the reach nor the strength of a spherical zone, although a
    // directional zone does grow with its scale.
    zone.SetTRS(Vector3f(10.0f, 0.0f, 0.0f), Quaternionf::identity, Vector3f(4.0f, 4.0f, 4.0f));
    ExternalForceSources sources(kMemParticles);
    sources.records.push_back(Wind(kWindZoneSpherical, 1.0f, 2.0f, zone));
    ParticleModuleTestBench bench(4);
    Place(bench, 0, Vector3f(11.0f, 0.0f, 0.0f));  // half the radius: 3/4
    Place(bench, 1, Vector3f(10.0f, -2.0f, 0.0f));  // at the radius
    Place(bench, 2, Vector3f(10.0f, 0.0f, 3.0f));   // beyond, although within 4 x the radius
    Place(bench, 3, Vector3f(10.0f, 0.0f, 0.0f));   // the centre: no direction
    m.ApplyForces(sources, WorldFrame(), *bench.buffer, 0, 4, nullptr, 1.0f);
    // The distance is 1 and the radius 2, so the falloff is 1 - (1/2)^2 = 0.75, pointing away from
    // the centre.
    ExpectNearVector(Vector3f(0.75f, 0, 0), bench.Velocity(0), 1e-5f, "half the radius");
    ExpectNearVector(Vector3f(0, 0, 0), bench.Velocity(1), 1e-6f, "at the radius");
    ExpectNearVector(Vector3f(0, 0, 0), bench.Velocity(2), 1e-6f, "beyond it");
    // Here the offset from the centre has length 0. Dividing by that length would put NaN in the
    // velocity, so the result has to be a plain zero.
    ExpectNearVector(Vector3f(0, 0, 0), bench.Velocity(3), 1e-6f, "at the centre");

    // Radius 0, or a sphere the particles' box misses: skipped whole.
    for (float radius : {0.0f, 2.0f})
    {
        ExternalForceSources far(kMemParticles);
        far.records.push_back(Wind(kWindZoneSpherical, 1.0f, radius, zone));
        ParticleModuleTestBench again(4);
        Place(again, 0, Vector3f(10.0f, 0.0f, 0.0f));
        // Radius 0 is tried with the wide box. Radius 2 is tried with a box from 0 to 1, which a
        // sphere spanning x 8 to 12 does not touch.
        const ExternalForceFrame frame = radius == 0.0f ? WorldFrame() : WorldFrame(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        m.ApplyForces(far, frame, *again.buffer, 0, 4, nullptr, 1.0f);
        EXPECT_EQ(Vector3f(0, 0, 0), again.Velocity(0)) << radius;
    }
}

TEST(ExternalForcesModuleTests, AFieldIsSkippedWhenItsBoundingSphereMissesTheParticles)
{
    FieldScene scene;
    ParticleSystemForceField& field = scene.Add(0, Vector3f(20.0f, 0.0f, 0.0f));
    MakeGravityField(field);
    // Only y is scaled, to show that the largest axis sets the sphere. With the x scale of 1 it
    // would end at x = 10 and miss both boxes.
    field.GetGameObjectPtr()->GetTransformPtr()->SetLocalScale(Vector3f(1.0f, 2.0f, 1.0f));
    ExternalForcesModule m(kMemParticles);
    ExternalForceSources sources(kMemParticles);
    m.GatherSources(sources, 0.0);
    // End range 10 x largest scale 2: the sphere reaches x = 0 but not x = -0.5. The particle,
    // inside the field, moves only when the box the system reports meets the sphere.
    for (float high : {-0.5f, 0.5f})
    {
        ParticleModuleTestBench bench(4);
        // It is 5 units from the centre and outside both boxes on purpose, so that the box alone
        // decides whether it moves.
        Place(bench, 0, Vector3f(15.0f, 0.0f, 0.0f));
        m.ApplyForces(sources, WorldFrame(Vector3f(-1.0f, -1.0f, -1.0f), Vector3f(high, 1.0f, 1.0f)), *bench.buffer, 0, 4, nullptr, 0.1f);
        if (high < 0.0f)
            EXPECT_EQ(Vector3f(0, 0, 0), bench.Velocity(0));
        else
            EXPECT_GT(bench.Velocity(0).x, 0.0f) << "pulled toward the centre";
    }
}

TEST(ExternalForcesModuleTests, ALocalSystemGetsTheWindInItsOwnSpace)
{
    ExternalForcesModule m(kMemParticles);
    ExternalForceSources sources(kMemParticles);
    sources.records.push_back(Wind(kWindZoneDirectional, 1.0f, 0.0f));
    ExternalForceFrame frame = WorldFrame();
    // The system turned a quarter about y: world +z is its -x.
    frame.simulationToWorld.SetTRS(Vector3f(3, 0, 0), Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f), Vector3f(1, 1, 1));
    // The inverse is computed from the matrix above, which keeps the pair consistent. The offset
    // of 3 must not show up in the result, since wind is a direction and not a point.
    Matrix4x4f::Invert_Full(frame.simulationToWorld, frame.worldToSimulation);
    ParticleModuleTestBench bench(4);
    m.ApplyForces(sources, frame, *bench.buffer, 0, 4, nullptr, 1.0f);
    ExpectNearVector(Vector3f(-1, 0, 0), bench.Velocity(0), 1e-5f, "the zone's forward in the system's space");
}

// ---- through the system -----------------------------------------------------------------------

namespace
{
    // A system emitting 50 particles at rest at its origin, its external forces on or off.
    ParticleSystem& AddSystem(ParticleTestScene& scene, bool forces)
    {
        ParticleSystem& system = scene.Add();
        ParticleSystemModules& m = system.GetModules();
        // A fixed seed makes every run emit the same particles.
        system.GetReadOnlyState().autoRandomSeed = false;
        // With no start speed and no shape, particles appear at rest at the origin, so whatever
        // velocity they have later comes from the forces. The lifetime of 10 seconds outlasts
        // every simulated span here, so none expire.
        m.initial.startSpeed.Reset(kModeScalar, 0.0f);
        m.initial.startLifetime.Reset(kModeScalar, 10.0f);
        m.shape.enabled = false;
        m.emission.data.rateOverTime.Reset(kModeScalar, 100.0f);
        m.externalForces.enabled = forces;
        return system;
    }

    // Returns the largest absolute x of either stream, so movement to both sides counts. A system
    // without particles gives 0.
    float LargestX(const ParticleSystem& system, bool velocity)
    {
        const ParticleBuffer& p = system.GetParticles();
        float largest = 0.0f;
        for (size_t i = 0; i < p.GetParticleCount(); ++i)
            largest = std::max(largest, std::fabs(velocity ? p.velocity.x[i] : p.position.x[i]));
        return largest;
    }
} // namespace

TEST(ExternalForcesModuleTests, ASystemStepsItsParticlesThroughTheFieldsItGathered)
{
    ParticleTestClock clock;
    ParticleTestScene systems;
    FieldScene fields;
    MakeGravityField(fields.Add(0, Vector3f(5.0f, 0.0f, 0.0f)));
    ParticleSystem& on = AddSystem(systems, true);
    ParticleSystem& off = AddSystem(systems, false);
    // Both systems run the same steps beside the same field and differ only in the module's
    // switch, so the motion of the first can be put down to its external forces.
    for (ParticleSystem* system : {&on, &off})
        system->Simulate(kSimulateRestart | kSimulateFixedSteps, 0.5f);
    ASSERT_GT(on.GetParticles().GetParticleCount(), 10u);
    // Index 0 needs more than 1, and the field adds about 1 per step, so the pull must have acted
    // over several steps.
    EXPECT_GT(on.GetParticles().velocity.x[0], 1.0f) << "pulled toward the field at x 5";
    EXPECT_EQ(0.0f, LargestX(off, true));
    EXPECT_EQ(0.0f, LargestX(off, false));
}

// The update job holds the field's settings: the field may go while it runs.
TEST(ExternalForcesModuleTests, AFieldDestroyedWhileTheUpdateJobRunsStaysWithTheJob)
{
    ParticleTestClock clock;
    clock.delta = 0.1f;
    ParticleTestScene systems;
    FieldScene fields;
    ParticleSystemForceField& field = fields.Add(0, Vector3f(5.0f, 0.0f, 0.0f));
    MakeGravityField(field);
    ParticleSystem& system = AddSystem(systems, true);
    // Emits some particles first, so that the update under test has something to move.
    system.Simulate(kSimulateRestart | kSimulateFixedSteps, 0.2f);
    system.Play(false);
    const float before = LargestX(system, true);
    ForceFieldSettings* settings = field.GetSharedSettings();
    // The test takes a reference of its own. Without it the settings could be freed along with the
    // last other holder, and the count read below would come from freed memory.
    settings->AddReference();
    ParticleSystem::BeginUpdateAll();
    // The order is the point of the test: the update has begun and holds the settings, and it has
    // not been waited for when their owner disappears.
    GameObjectUtility::DestroyObjectFully(field.GetGameObjectPtr());
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(1, settings->GetReferenceCount()) << "the job's reference dropped after it";
    // Returns the test's own reference, the last one, so the pointer is dead from here on.
    ForceFieldSettings::Release(settings);
    EXPECT_GT(LargestX(system, true), before) << "the step applied the field";

    // One more update runs after the field and its settings are gone; it must gather anew and not
    // return to the released block.
    ParticleSystem::BeginUpdateAll();
    ParticleSystem::EndUpdateAll();
}
