// The 2-D settings: defaults, load repairs, the tuning record, the layer matrix, and the stored
// form (round trip, old names and versions, damaged records).
#include "Modules/Physics2D/Public/Physics2DSettings.h"

#include "Modules/Physics2D/Public/Physics2DTuning.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"
#include "TestSupport/ObjectModel/TypeTreeTestSupport.h"

#include <box2d/b2_common.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{
// Settings as versions 1-3 stored them: the old field names, no "m_AutoSyncTransforms".
struct OldSettingsRecord
{
    int16_t version = 3;
    Vector2f gravity = Vector2f(1.0f, -2.0f);
    // Both counts lie below the allowed minimum of 1, so a loaded record shows the repair as well
    // as the reading.
    int32_t velocityIterations = 0;
    int32_t positionIterations = -5;
    float minPenetration = 5.0f;
    bool raycastsHitTriggers = false;
    bool raycastsStartInColliders = false;

    // The names here are the point of the record: the settings must find each value under its old
    // name. Align pads the two bools to a 4-byte boundary.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(gravity, "m_Gravity");
        transfer.Transfer(velocityIterations, "m_VelocityIterations");
        transfer.Transfer(positionIterations, "m_PositionIterations");
        transfer.Transfer(minPenetration, "m_MinPenetrationForPenalty");
        transfer.Transfer(raycastsHitTriggers, "m_RaycastsHitTriggers");
        transfer.Transfer(raycastsStartInColliders, "m_RaycastsStartInColliders");
        transfer.Align();
    }
};

class Physics2DSettingsTests : public ::testing::Test
{
protected:
    // The tuning is process-wide, so a test that applied its own values would leave them for the
    // next. The extra object is made after the loop has ended, because Make also appends to
    // m_Made; it is destroyed by hand and the list is not read again.
    void TearDown() override
    {
        for (Physics2DSettings* made : m_Made)
            Object::DestroyObject(made);
        // Later tests see the defaults' tuning again.
        if (!m_Made.empty())
        {
            Physics2DSettings* defaults = Make();
            defaults->ApplyTuning();
            Object::DestroyObject(defaults);
        }
    }

    // The fixture owns the result and destroys it in TearDown, so a test must not. Tests rely on a
    // fresh object already having its 32 matrix rows, which the constructor alone does not give.
    Physics2DSettings* Make()
    {
        Physics2DSettings* settings = CreateObjectFromCode<Physics2DSettings>();
        m_Made.push_back(settings);
        return settings;
    }

    std::vector<Physics2DSettings*> m_Made;
};
} // namespace

TEST_F(Physics2DSettingsTests, ResetGivesTheDefaultsAndEveryLayerCollides)
{
    const Physics2DSettings& s = *Make();
    EXPECT_EQ(Vector2f(0.0f, -9.81f), s.m_Gravity);
    EXPECT_TRUE(s.m_DefaultMaterial.IsNull());
    EXPECT_EQ(8, s.m_VelocityIterations);
    EXPECT_EQ(3, s.m_PositionIterations);
    // The two arrays are paired by position, with the contact offset last; a tolerance added to
    // one needs its default at the same place in the other.
    const float floats[] = { s.m_VelocityThreshold, s.m_MaxLinearCorrection, s.m_MaxAngularCorrection, s.m_MaxTranslationSpeed,
                             s.m_MaxRotationSpeed, s.m_BaumgarteScale, s.m_BaumgarteTimeOfImpactScale, s.m_TimeToSleep,
                             s.m_LinearSleepTolerance, s.m_AngularSleepTolerance, s.m_DefaultContactOffset };
    const float expected[] = { 1.0f, 0.2f, 8.0f, 100.0f, 360.0f, 0.2f, 0.75f, 0.5f, 0.01f, 2.0f, 0.01f };
    for (size_t i = 0; i < std::size(floats); ++i)
        EXPECT_EQ(expected[i], floats[i]) << "tolerance " << i;
    EXPECT_TRUE(s.m_AutoSimulation && s.m_QueriesHitTriggers && s.m_QueriesStartInColliders && s.m_CallbacksOnDisable);
    EXPECT_FALSE(s.m_ReuseCollisionCallbacks || s.m_AutoSyncTransforms);
    EXPECT_FALSE(s.m_JobOptions.useMultithreading || s.m_JobOptions.useConsistencySorting);
    EXPECT_EQ(100, s.m_JobOptions.m_InterpolationPosesPerJob);
    EXPECT_EQ(30, s.m_JobOptions.m_NewContactsPerJob);
    EXPECT_EQ(10, s.m_JobOptions.m_IslandSolverJointCostScale);
    ASSERT_EQ(32u, s.m_LayerCollisionMatrix.size());
    for (uint32_t row : s.m_LayerCollisionMatrix)
        EXPECT_EQ(0xFFFFFFFFu, row);
    EXPECT_FALSE(s.GetIgnoreLayerCollision(0, 31));
    EXPECT_FALSE(s.GetIgnoreLayerCollision(31, 0));
}

TEST_F(Physics2DSettingsTests, LayersOutsideTheMatrixAreRefusedAndCollide)
{
    Physics2DSettings& s = *Make();
    // Clears bit 7 of row 3: 0xFFFFFFFF becomes 0xFFFFFF7F. Asking (3, 7) reads that bit, while
    // (7, 3) reads bit 3 of row 7, which is still set.
    s.m_LayerCollisionMatrix[3] &= ~(1u << 7);
    EXPECT_TRUE(s.GetIgnoreLayerCollision(3, 7));
    EXPECT_FALSE(s.GetIgnoreLayerCollision(7, 3)) << "rows are read as stored, not mirrored";
    // Each argument is tried just below and just above 0-31. A refusal returns false, the same
    // answer as for layers that collide, and logs exactly one error.
    for (const auto& pair : { std::make_pair(3, 32), std::make_pair(-1, 0), std::make_pair(0, -1), std::make_pair(32, 3) })
    {
        TestLogCapture log;
        EXPECT_FALSE(s.GetIgnoreLayerCollision(pair.first, pair.second));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31", log.Messages()[0]);
        EXPECT_EQ(LogMode::kError, log.Modes()[0]);
        EXPECT_EQ("Modules/Physics2D/Public/Physics2DSettings", log.Files()[0]);
    }
}

TEST_F(Physics2DSettingsTests, ConsistencyClampsStoredValuesSilently)
{
    // The values cover several ways out of range: below the minimum, above the maximum, NaN and
    // minus infinity. NaN needs its own case, since it compares false with both limits and a plain
    // pair of comparisons would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Physics2DSettings& s = *Make();
    s.m_VelocityIterations = 0;
    s.m_PositionIterations = -5;
    s.m_DefaultContactOffset = 5.0f;
    s.m_VelocityThreshold = 0.0f;
    s.m_MaxTranslationSpeed = 3e6f;
    s.m_TimeToSleep = nan;
    s.m_AngularSleepTolerance = -std::numeric_limits<float>::infinity();
    s.m_JobOptions.m_NewContactsPerJob = 0;
    s.m_JobOptions.m_ClearFlagsPerJob = 5000000;
    s.m_JobOptions.m_IslandSolverContactsPerJob = -7;
    {
        // The matrix still has its 32 rows, so its warning is not due and the log must stay empty.
        TestLogCapture log;
        s.CheckConsistency();
        EXPECT_EQ(0u, log.Count());
    }
    EXPECT_EQ(1, s.m_VelocityIterations);
    EXPECT_EQ(1, s.m_PositionIterations);
    EXPECT_EQ(1.0f, s.m_DefaultContactOffset);
    EXPECT_EQ(0.0001f, s.m_VelocityThreshold);
    EXPECT_EQ(1000000.0f, s.m_MaxTranslationSpeed);
    EXPECT_EQ(0.0001f, s.m_TimeToSleep) << "NaN takes the minimum";
    EXPECT_EQ(0.0001f, s.m_AngularSleepTolerance);
    EXPECT_EQ(1, s.m_JobOptions.m_NewContactsPerJob);
    EXPECT_EQ(1000000, s.m_JobOptions.m_ClearFlagsPerJob);
    EXPECT_EQ(1, s.m_JobOptions.m_IslandSolverContactsPerJob);
    // The first pass tested the offset's upper limit, from 5 down to 1; this one tests the lower
    // limit.
    s.m_DefaultContactOffset = 0.0f;
    s.CheckConsistency();
    EXPECT_EQ(0.0001f, s.m_DefaultContactOffset);
}

// The radians are the degrees times 0.017453292 in float; the squares are taken after.
TEST_F(Physics2DSettingsTests, TuningTakesRadiansAndSquaresAfterConversion)
{
    Physics2DSettings& s = *Make();
    s.m_MaxTranslationSpeed = 3.0f;
    s.m_MaxRotationSpeed = 90.0f;
    s.m_JobOptions.m_CollideContactsPerJob = 77;
    s.ApplyTuning();
    const Physics2DTuning& tuning = GetPhysics2DTuning();
    // The correction keeps its default of 8 degrees here: 8 x 0.017453292 = 0.13962634 radians.
    EXPECT_EQ(0.13962634f, tuning.maxAngularCorrection);
    EXPECT_EQ(8.0f * 0.017453292f, tuning.maxAngularCorrection);
    EXPECT_EQ(9.0f, tuning.maxTranslationSpeedSquared);
    const float rotation = 90.0f * 0.017453292f;
    EXPECT_EQ(rotation, tuning.maxRotationSpeed);
    // 90 degrees become about 1.5708 radians, squared about 2.4674. Squaring the degrees first and
    // converting once would give about 141.37.
    EXPECT_EQ(rotation * rotation, tuning.maxRotationSpeedSquared);
    EXPECT_EQ(2.0f * 0.017453292f, tuning.angularSleepTolerance);
    EXPECT_EQ(0.01f, tuning.contactOffset);
    EXPECT_EQ(0.75f, tuning.baumgarteTimeOfImpactScale);
    EXPECT_EQ(77, tuning.jobOptions.m_CollideContactsPerJob);
}

// Box2D 2.4.1 steps with its compiled tunables, whatever the settings hold (the stored defaults
// allow 100 per step where the library moves at most 2). Values of b2_common.h as Debian ships it.
TEST_F(Physics2DSettingsTests, TheLibraryKeepsItsCompiledTunables)
{
    EXPECT_EQ(2.0f, b2_maxTranslation);
    EXPECT_EQ(0.5f * b2_pi, b2_maxRotation);
    EXPECT_EQ(0.2f, b2_maxLinearCorrection);
    EXPECT_EQ(8.0f / 180.0f * b2_pi, b2_maxAngularCorrection);
    EXPECT_EQ(0.2f, b2_baumgarte);
    EXPECT_EQ(0.75f, b2_toiBaumgarte);
    EXPECT_EQ(0.5f, b2_timeToSleep);
    EXPECT_EQ(0.01f, b2_linearSleepTolerance);
    EXPECT_EQ(2.0f / 180.0f * b2_pi, b2_angularSleepTolerance);
    EXPECT_EQ(0.01f, b2_polygonRadius) << "the default contact offset equals the library's polygon radius";
}

TEST_F(Physics2DSettingsTests, StoredFormRoundTripsThroughBothReaders)
{
    Physics2DSettings& source = *Make();
    // Values are set away from their defaults, for example 720 where the default rotation speed is
    // 360, so a field that a reader skips fails its comparison instead of passing by luck.
    source.m_Gravity = Vector2f(0.5f, -3.0f);
    source.m_DefaultMaterial.SetInstanceID(1234);
    source.m_VelocityIterations = 11;
    source.m_MaxRotationSpeed = 720.0f;
    source.m_DefaultContactOffset = 0.05f;
    source.m_JobOptions.useConsistencySorting = true;
    source.m_JobOptions.m_IslandSolverBodiesPerJob = 64;
    source.m_AutoSimulation = false;
    source.m_AutoSyncTransforms = true;
    source.m_LayerCollisionMatrix[5] = 0x0F0F0F0Fu;

    // Apart from the root, the expected lines give type, name and, in most cases, byte size, with
    // -1 for the vector's variable length. The space after the number keeps 1 from also matching
    // 12.
    const std::string tree = DescribeObjectTypeTree(source);
    for (const char* line : { "Physics2DSettings Base", "Vector2f m_Gravity 8 ", "PPtr<PhysicsMaterial2D> m_DefaultMaterial 12 ",
                              "PhysicsJobOptions2D m_JobOptions ", "bool useConsistencySorting 1 ", "vector m_LayerCollisionMatrix -1 ",
                              "unsigned int data 4 " })
        EXPECT_NE(std::string::npos, tree.find(line)) << line << " in\n" << tree;
    // Position in the text stands for position in the stored record. The plain reader has no names
    // to go by, so a field moved in the order would put its value into another field.
    EXPECT_LT(tree.find("m_DefaultContactOffset"), tree.find("m_JobOptions"));
    EXPECT_LT(tree.find("m_JobOptions"), tree.find("m_AutoSimulation"));
    EXPECT_LT(tree.find("m_AutoSimulation"), tree.find("m_QueriesHitTriggers"));
    EXPECT_LT(tree.find("m_ReuseCollisionCallbacks"), tree.find("m_AutoSyncTransforms"));

    // Gravity 8, reference 12, two ints, eleven floats, job options 2 + 2 + 60, six bools + 2,
    // the matrix count and 32 rows.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(source, bytes, 0);
    // The sum is 276 bytes. Padding counts: the 2 job-option bools and the 6 settings bools are
    // each followed by 2 bytes, which keeps the integers after them on 4-byte boundaries.
    ASSERT_EQ(8u + 12u + 8u + 44u + 64u + 8u + 4u + 128u, bytes.size());

    Physics2DSettings& streamed = *Make();
    DeserializeObjectFromBytes(streamed, bytes, 0);
    Physics2DSettings& checked = *Make();
    Stored stored = Store(source, "Physics2DSettings");
    CheckedReadInto(checked, stored);
    for (Physics2DSettings* read : { &streamed, &checked })
    {
        EXPECT_EQ(source.m_Gravity, read->m_Gravity);
        EXPECT_EQ(1234, read->m_DefaultMaterial.GetInstanceID());
        EXPECT_EQ(11, read->m_VelocityIterations);
        EXPECT_EQ(720.0f, read->m_MaxRotationSpeed);
        EXPECT_EQ(0.05f, read->m_DefaultContactOffset);
        EXPECT_TRUE(read->m_JobOptions.useConsistencySorting);
        EXPECT_EQ(64, read->m_JobOptions.m_IslandSolverBodiesPerJob);
        EXPECT_FALSE(read->m_AutoSimulation);
        EXPECT_TRUE(read->m_AutoSyncTransforms);
        ASSERT_EQ(32u, read->m_LayerCollisionMatrix.size());
        EXPECT_EQ(0x0F0F0F0Fu, read->m_LayerCollisionMatrix[5]);
    }

    // A record cut inside the matrix is refused by the reader.
    bytes.resize_uninitialized(bytes.size() - 10);
    Physics2DSettings& truncated = *Make();
    TestLogCapture log;
    DeserializeObjectFromBytes(truncated, bytes, 0);
    ASSERT_LE(1u, log.Count());
    EXPECT_EQ("Error while reading serialized data.", log.Messages().back());
}

TEST_F(Physics2DSettingsTests, OldRecordsFillRenamedFieldsAndSynchroniseTransforms)
{
    OldSettingsRecord old;
    Stored stored = Store(old, "Physics2DSettings");
    Physics2DSettings& loaded = *Make();
    CheckedReadInto(loaded, stored);
    // Reading only fills the fields; the clamps and the tuning come from this call. Without it the
    // iteration counts would still be 0 and -5 and the offset 5.
    loaded.AwakeFromLoad(0);
    EXPECT_EQ(Vector2f(1.0f, -2.0f), loaded.m_Gravity);
    EXPECT_FALSE(loaded.m_QueriesHitTriggers);
    EXPECT_FALSE(loaded.m_QueriesStartInColliders);
    EXPECT_EQ(1.0f, loaded.m_DefaultContactOffset) << "the old penetration field, clamped to 1";
    EXPECT_EQ(1, loaded.m_VelocityIterations);
    EXPECT_EQ(1, loaded.m_PositionIterations);
    // The default is false and the record has no such field, so true can only come from the
    // version rule.
    EXPECT_TRUE(loaded.m_AutoSyncTransforms) << "versions up to 3 synchronised always";
    EXPECT_EQ(1.0f, GetPhysics2DTuning().contactOffset) << "loading applies the tuning";

    // Version 4 without the field keeps the value it had.
    old.version = 4;
    // The same fields are stored with only the version changed, so a different flag in the result
    // comes from the version number alone.
    Stored current = Store(old, "Physics2DSettings");
    Physics2DSettings& four = *Make();
    CheckedReadInto(four, current);
    EXPECT_FALSE(four.m_AutoSyncTransforms);
}

// Mended: a stored matrix of another length than 32 rows would be read past its end by the
// contact filter; it becomes 32 rows (new rows collide with everything) with a warning.
TEST_F(Physics2DSettingsTests, AMatrixOfAnotherLengthBecomes32RowsWithAWarning)
{
    for (size_t rows : { size_t(0), size_t(3), size_t(40) })
    {
        Physics2DSettings& s = *Make();
        s.m_LayerCollisionMatrix.resize_initialized(rows, 0x5u, true);
        // Make leaves 32 rows with all bits set, and a resize keeps the rows already there. The
        // fill gives them 0x5 too, so that stored rows can be told from rows added by the repair.
        std::fill(s.m_LayerCollisionMatrix.begin(), s.m_LayerCollisionMatrix.end(), 0x5u);
        TestLogCapture log;
        s.AwakeFromLoad(0);
        ASSERT_EQ(1u, log.Count()) << rows;
        EXPECT_EQ("The 2D layer collision matrix holds " + std::to_string(rows) +
                      " rows instead of 32: resized to 32, new rows colliding with every layer.",
            log.Messages()[0]);
        EXPECT_EQ(LogMode::kWarning, log.Modes()[0]);
        ASSERT_EQ(32u, s.m_LayerCollisionMatrix.size());
        // With 3 stored rows, rows 0-2 stay 0x5 and rows 3-31 become all ones; with 40, the first
        // 32 are kept and the last 8 dropped.
        for (size_t i = 0; i < 32; ++i)
            EXPECT_EQ(i < rows ? 0x5u : 0xFFFFFFFFu, s.m_LayerCollisionMatrix[i]) << rows << " row " << i;
        // 0x5 has bits 0 and 2 set, so bit 3 is clear and a stored row 31 ignores layer 3. Only
        // the 40-row case has such a row; in the others row 31 is new and collides.
        EXPECT_TRUE(s.GetIgnoreLayerCollision(31, 3) == (rows > 31));
    }
}
