// The manager: defaults, the layer test, the kit's start-up and refusal, and the stored form
// (round trip, clamps, old versions, a damaged layer matrix).
#include "Modules/Physics/PhysicsManager.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Exercises the manager through real objects and real stored bytes. Tests create managers with the
// fixture's Make, which records them so that TearDown destroys them even after a failed assertion.
// Tests of older data fill an OldManagerRecord, and Load stores it, reads the bytes into a manager
// and awakens it before the settings are checked. Expected log output is counted inside short
// TestLogCapture scopes. The kit is shared by the whole process, so the test that stops it must
// start it again before it ends.
class PhysicsManagerTests : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (PhysicsManager* made : m_Made)
            Object::DestroyObject(made);
    }
    PhysicsManager* Make()
    {
        PhysicsManager* manager = CreateObjectFromCode<PhysicsManager>();
        m_Made.push_back(manager);
        return manager;
    }
    std::vector<PhysicsManager*> m_Made;
};

// The settings as older versions stored them: the fields each version had, under its names.
struct OldManagerRecord
{
    int16_t version = 13;
    // The gravity and the values below differ from a fresh manager's, so a field that fails to
    // load shows up as a leftover default.
    Vector3f gravity = Vector3f(1.0f, -2.0f, 3.0f);
    float bounce = 4.0f;
    // Both iteration counts lie outside 1 to 255 on purpose: every version's load has to bring 0
    // up to 1 and 300 down to 255.
    int32_t iterations = 0;
    int32_t velocityIterations = 300;
    bool hitTriggers = false;
    bool enablePCM = false;
    int32_t contactsGeneration = 0;
    std::vector<uint32_t> matrix = std::vector<uint32_t>(32, 0xFFFFFFFFu);
    bool autoSync = false;
    // When false, the flag is left out of the stored data altogether, which is not the same as
    // storing false.
    bool storeAutoSync = true;
    float angularSpeed = 33.0f;

    // The order of these calls is the stored layout, and the version picks names and fields. The
    // Align calls after the flags pad the data before the next field.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(gravity, "m_Gravity");
        transfer.Transfer(bounce, version <= 1 ? "m_BounceTreshold" : "m_BounceThreshold");
        transfer.Transfer(iterations, version <= 1 ? "m_SolverIterationCount" : "m_DefaultSolverIterations");
        transfer.Transfer(velocityIterations, version <= 1 ? "m_SolverVelocityIterationCount" : "m_DefaultSolverVelocityIterations");
        transfer.Transfer(hitTriggers, version == 1 ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
        transfer.Align();
        // Version 3 alone stores a flag here; the others store an integer in its place.
        if (version == 3)
            transfer.Transfer(enablePCM, "m_EnablePCM");
        else
            transfer.Transfer(contactsGeneration, "m_ContactsGeneration");
        transfer.Align();
        dynamic_array<uint32_t> rows(kMemTempAlloc);
        for (uint32_t row : matrix)
            rows.push_back(row);
        transfer.Transfer(rows, "m_LayerCollisionMatrix");
        transfer.Align();
        if (storeAutoSync)
            transfer.Transfer(autoSync, "m_AutoSyncTransforms");
        transfer.Align();
        // Versions before 11 store no speed, so the 33 above never reaches the data and the reader
        // has to supply its own value.
        if (version >= 11)
            transfer.Transfer(angularSpeed, version <= 12 ? "m_DefaultMaxAngluarSpeed" : "m_DefaultMaxAngularSpeed");
    }
};

// The record is stored under the manager's type name although it is another C++ type.
// AwakeFromLoad follows the read, so callers check the settings as they stand after a complete
// load.
void Load(PhysicsManager& manager, OldManagerRecord& record)
{
    Stored stored = Store(record, "PhysicsManager");
    CheckedReadInto(manager, stored);
    manager.AwakeFromLoad(0);
}
}

TEST_F(PhysicsManagerTests, FreshDefaultsAndEveryLayerPairColliding)
{
    // An assertion rather than an expectation, since the material checks at the end need a running
    // kit.
    ASSERT_TRUE(PhysicsManager::IsKitRunning());
    const PhysicsManager& m = *Make();
    EXPECT_EQ(Vector3f(0.0f, -9.81f, 0.0f), m.GetGravity());
    EXPECT_EQ(2.0f, m.GetBounceThreshold());
    EXPECT_EQ(0.005f, m.GetSleepThreshold());
    EXPECT_EQ(0.01f, m.GetDefaultContactOffset());
    EXPECT_EQ(6, m.GetDefaultSolverIterations());
    EXPECT_EQ(1, m.GetDefaultSolverVelocityIterations());
    EXPECT_EQ(50.0f, m.GetDefaultMaxAngularSpeed());
    EXPECT_TRUE(m.GetQueriesHitTriggers());
    // One expectation covers three flags: it fails if any of them is true.
    EXPECT_FALSE(m.GetQueriesHitBackfaces() || m.GetAutoSyncTransforms() || m.GetReuseCollisionCallbacks());
    EXPECT_TRUE(m.m_AutoSimulation && m.m_EnableUnifiedHeightmaps);
    EXPECT_EQ(1, m.m_ContactsGeneration);
    EXPECT_EQ(Vector3f(250.0f, 250.0f, 250.0f), m.m_WorldBoundsExtent);
    EXPECT_EQ(8, m.m_WorldSubdivisions);
    EXPECT_EQ(m.GetGravity(), m.m_ClothGravity);
    ASSERT_EQ(32u, m.GetLayerCollisionMatrix().size());
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b)
            EXPECT_FALSE(m.GetIgnoreLayerCollision(a, b));
    PhysicsKit::Material* material = PhysicsManager::GetDefaultKitMaterial();
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(0.6f, material->GetDynamicFriction());
    EXPECT_EQ(0.6f, material->GetStaticFriction());
    EXPECT_EQ(0.0f, material->GetRestitution());
}

TEST_F(PhysicsManagerTests, LayerTestAndContactOffsetRefusals)
{
    PhysicsManager& m = *Make();
    // A set bit means the pair collides. Clearing bit 7 turns row 3 from 0xFFFFFFFF into
    // 0xFFFFFF7F, while row 7 keeps its bit 3, so the two argument orders disagree.
    m.m_LayerCollisionMatrix[3] &= ~(1u << 7);
    EXPECT_TRUE(m.GetIgnoreLayerCollision(3, 7));
    EXPECT_FALSE(m.GetIgnoreLayerCollision(7, 3)) << "entries are read as stored";
    // Covers too large and negative values for the first layer and too large for the second. Each
    // must log one error and answer that the pair is not ignored.
    for (auto pair : { std::make_pair(32, 0), std::make_pair(-1, 0), std::make_pair(0, 32) })
    {
        TestLogCapture log;
        EXPECT_FALSE(m.GetIgnoreLayerCollision(pair.first, pair.second));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("layer numbers must be between 0 and 31", log.Messages()[0]);
        EXPECT_TRUE(log.Modes()[0] & LogMode::kError);
        EXPECT_EQ("Modules/Physics/PhysicsManager", log.Files()[0]);
    }
    // NaN is included because a plain "less than or equal to zero" test would let it through.
    for (float bad : { 0.0f, -1.0f, std::nanf("") })
    {
        TestLogCapture log;
        m.SetDefaultContactOffset(bad);
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("The default contact offset must be greater than zero", log.Messages()[0]);
    }
    // The default is still in place, so none of the refused values was stored.
    EXPECT_EQ(0.01f, m.GetDefaultContactOffset());
    m.SetDefaultContactOffset(0.05f);
    EXPECT_EQ(0.05f, m.GetDefaultContactOffset());
}

// A kit that will not start: the foundation exists already (made here), so start-up stops.
TEST_F(PhysicsManagerTests, AKitThatRefusesToStartLeavesEveryOperationANoOp)
{
    // Made while the kit still runs, so its fields hold the normal defaults that the later checks
    // compare with.
    PhysicsManager& m = *Make();
    // The running kit has to go first, or the foundation below could not be created.
    PhysicsManager::CleanupClass();
    struct Allocator final : PhysicsKit::AllocatorCallback
    {
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up: 20 becomes 32.
        void* Allocate(size_t size, const char*, const char*, int) override { return std::aligned_alloc(16, (size + 15) / 16 * 16); }
        void Deallocate(void* pointer) override { std::free(pointer); }
    } allocator;
    struct Errors final : PhysicsKit::ErrorCallback
    {
        void ReportError(int32_t, const char*, const char*, int) override {}
    } errors;
    PhysicsKit::Foundation* squatter = PhysicsKit::CreateFoundation(allocator, errors);
    ASSERT_NE(nullptr, squatter);
    {
        TestLogCapture log;
        PhysicsManager::InitializeClass();
        EXPECT_EQ(2u, log.Count()) << "the kit's refusal, then the manager's";
        EXPECT_EQ("Couldn't load physics", log.Messages().back());
        EXPECT_TRUE(log.Modes().back() & LogMode::kError);
        EXPECT_EQ("Modules/Physics/PhysicsManager", log.Files().back());
    }
    EXPECT_FALSE(PhysicsManager::IsKitRunning());
    EXPECT_EQ(nullptr, PhysicsManager::GetDefaultKitMaterial());
    // A value Reset would normally replace; finding 9 afterwards shows that Reset did nothing
    // without the kit.
    m.m_BounceThreshold = 9.0f;
    m.Reset();
    EXPECT_EQ(9.0f, m.GetBounceThreshold());
    // A valid offset, so only the stopped kit can explain why it is not taken.
    m.SetDefaultContactOffset(0.5f);
    EXPECT_EQ(0.01f, m.GetDefaultContactOffset());
    // The order matters: clean up after the failed start, release the foundation that blocked it,
    // then start again. Later tests rely on the kit running.
    PhysicsManager::CleanupClass();
    squatter->Release();
    PhysicsManager::InitializeClass();
    EXPECT_TRUE(PhysicsManager::IsKitRunning());
    m.Reset();
    EXPECT_EQ(2.0f, m.GetBounceThreshold());
}

TEST_F(PhysicsManagerTests, StoredFormRoundTripsAndClampsIterations)
{
    PhysicsManager& source = *Make();
    source.m_Gravity = Vector3f(0.5f, -3.0f, 1.0f);
    // Written straight into the fields, so the stored bytes really hold 0 and 300 and the clamping
    // has to happen on load.
    source.m_DefaultSolverIterations = 0;
    source.m_DefaultSolverVelocityIterations = 300;
    source.m_DefaultContactOffset = 0.04f;
    source.m_AutoSyncTransforms = true;
    source.m_WorldBoundsCenter = Vector3f(1.0f, 2.0f, 3.0f);
    source.m_DefaultMaxAngularSpeed = 12.0f;
    source.m_LayerCollisionMatrix[5] = 0x0F0F0F0Fu;
    Stored stored = StoreObject(source);
    PhysicsManager& read = *Make();
    CheckedReadInto(read, stored);
    read.AwakeFromLoad(0);
    EXPECT_EQ(source.m_Gravity, read.GetGravity());
    EXPECT_EQ(1, read.GetDefaultSolverIterations());
    EXPECT_EQ(255, read.GetDefaultSolverVelocityIterations());
    EXPECT_EQ(0.04f, read.GetDefaultContactOffset());
    EXPECT_TRUE(read.GetAutoSyncTransforms());
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), read.m_WorldBoundsCenter);
    EXPECT_EQ(12.0f, read.GetDefaultMaxAngularSpeed());
    EXPECT_EQ(0x0F0F0F0Fu, read.GetLayerCollisionMatrix()[5]);
}

TEST_F(PhysicsManagerTests, OlderVersionsReadTheirFields)
{
    struct Case
    {
        int16_t version;
        bool storeAutoSync;
        bool hitTriggers;
        int32_t contactsGeneration;
        bool autoSync;
        // The expected speed: 33 when the record stores it, otherwise 7, which also differs from a
        // fresh manager's 50.
        float angularSpeed;
    } cases[] = {
        { 1, true, false, 0, false, 7.0f },   // "m_RaycastsHitTriggers", the old iteration names
        { 3, true, false, 0, false, 7.0f },   // "m_EnablePCM" false gives 0
        { 7, false, false, 0, true, 7.0f },   // no stored flag: transforms were always synchronised
        { 10, true, false, 0, false, 7.0f },  // the speed is 7, not read
        { 12, true, false, 0, false, 33.0f }, // "m_DefaultMaxAngluarSpeed"
        { 13, true, false, 0, false, 33.0f },
    };
    for (const Case& c : cases)
    {
        OldManagerRecord record;
        record.version = c.version;
        record.storeAutoSync = c.storeAutoSync;
        // A new manager for each case, so nothing loaded from one version can pass for a result of
        // the next.
        PhysicsManager& m = *Make();
        Load(m, record);
        EXPECT_EQ(Vector3f(1.0f, -2.0f, 3.0f), m.GetGravity()) << c.version;
        EXPECT_EQ(4.0f, m.GetBounceThreshold()) << c.version;
        EXPECT_EQ(1, m.GetDefaultSolverIterations()) << c.version;
        EXPECT_EQ(255, m.GetDefaultSolverVelocityIterations()) << c.version;
        EXPECT_EQ(c.hitTriggers, m.GetQueriesHitTriggers()) << c.version;
        EXPECT_EQ(c.contactsGeneration, m.m_ContactsGeneration) << c.version;
        EXPECT_EQ(c.autoSync, m.GetAutoSyncTransforms()) << c.version;
        EXPECT_EQ(c.angularSpeed, m.GetDefaultMaxAngularSpeed()) << c.version;
    }
}

// Stored data with another number of matrix entries: the first 32 kept, missing ones colliding
// with every layer, one warning naming the stored count.
TEST_F(PhysicsManagerTests, ALayerMatrixOfAnotherLengthBecomes32Entries)
{
    // No entries, too few and too many, so both filling and cutting are covered.
    for (size_t entries : { size_t(0), size_t(3), size_t(40) })
    {
        OldManagerRecord record;
        // Only bit 0 is set, which makes a stored row easy to tell from a filled one with all bits
        // set.
        record.matrix.assign(entries, 0x00000001u);
        PhysicsManager& m = *Make();
        // Starts after the manager is made, so only messages from the load are counted.
        TestLogCapture log;
        Load(m, record);
        ASSERT_EQ(1u, log.Count()) << entries;
        EXPECT_NE(std::string::npos, log.Messages()[0].find("holds " + std::to_string(entries) + " entries")) << log.Messages()[0];
        ASSERT_EQ(32u, m.GetLayerCollisionMatrix().size());
        for (size_t i = 0; i < 32; ++i)
            EXPECT_EQ(i < entries ? 0x00000001u : 0xFFFFFFFFu, m.GetLayerCollisionMatrix()[i]) << entries << " entry " << i;
        // With 40 entries row 31 is a stored one whose bit 5 is clear, so the pair is ignored.
        // With 0 or 3 entries the row was filled in and collides.
        EXPECT_EQ(entries > 31, m.GetIgnoreLayerCollision(31, 5));
    }
}
