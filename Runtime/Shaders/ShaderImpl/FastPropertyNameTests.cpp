/*
 * Exercises the id scheme from both sides, interning text and reading ids back, on a registry
 * rebuilt for each test so that ordinary numbers can be stated exactly. The empty name takes 0 at
 * start-up, hence the first new name of a test gets 1, and several tests use that to show that
 * nothing else was interned. The start-up tests remove the registry themselves, call Init without
 * one and then build it again. The last test races threads on one name and checks that no number
 * was skipped.
 */
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // Sets the id directly, without Init, so ids that were not handed out can be tried as well.
    // The result is a std::string so that the expectations compare text and not pointers.
    std::string NameOf(int32_t id)
    {
        FastPropertyName property;
        property.index = id;
        return property.GetName();
    }

    // A fresh registry per test, as at engine start-up.
    struct FastPropertyNameTests : ::testing::Test
    {
        void SetUp() override
        {
            // StaticInitialize returns at once when a registry exists, so an older one has to go
            // first or its names and numbers would carry over into the test.
            FastPropertyName::StaticCleanup();
            FastPropertyName::StaticInitialize();
        }
        void TearDown() override { FastPropertyName::StaticCleanup(); }
    };
}

// Reference values: the built-in tables' positions ("_Time" is vector 75, the texture table's
// last entry is 24).
TEST_F(FastPropertyNameTests, BuiltinNamesGetTheirTablePositions)
{
    const struct
    {
        const char* name;
        uint32_t id;
        const char* readBack;
    } cases[] = {
        { "_Time", 0x40000000u | 75, "_Time" },
        { "glstate_matrix_projection", 0x80000000u, "glstate_matrix_projection" },
        { "white", 0xC0000000u, "white" },
        { "trelm_ProbeVolumeSH", 0xC0000018u, "trelm_ProbeVolumeSH" },
        { "trelm_LightColor", 0x40000000u, "trelm_LightColor0" },       // array name
        { "glstate_light0_diffuse", 0x40000000u, "trelm_LightColor0" }, // alias
        { "glstate_light0_position", 0x40000008u, "trelm_LightPosition0" },
        { "trelm_HalfStereoSeparation", 0x40000000u | 120, "trelm_HalfStereoSeparation" },
        { "_World2Shadow", 0x80000006u, "trelm_WorldToShadow0" },
        { "_LightMatrix0", 0x8000000Fu, "trelm_WorldToLight" },
        { "trelm_CameraWorldClipPlanes", 0x40000000u | 90, "trelm_CameraWorldClipPlanes0" },
    };
    for (const auto& c : cases)
    {
        // The first call finds the name through the built-in tables and stores it; the third line
        // repeats it to take the path through the registry's map. Array names and aliases read
        // back as the primary name, since the id holds only the position.
        EXPECT_EQ(c.id, uint32_t(GetPropertyId(c.name))) << c.name;
        EXPECT_EQ(c.readBack, NameOf(int32_t(c.id))) << c.name;
        EXPECT_EQ(c.id, uint32_t(GetPropertyId(c.name))) << "again, from the map: " << c.name;
    }
    // The tag bits are valid but the position is one past the last vector, 120, so the table
    // itself has to refuse it.
    EXPECT_EQ("<noninit>", NameOf(int32_t(0x40000000u | 121))) << "past the vector table";
    EXPECT_EQ("<noninit>", NameOf(int32_t(0xC0000000u | 25)));
}

TEST_F(FastPropertyNameTests, OrdinaryNamesAreNumberedInFirstSeenOrder)
{
    EXPECT_EQ(-1, GetPropertyId("<noninit>"));
    EXPECT_EQ("<noninit>", NameOf(-1));
    EXPECT_EQ(0, GetPropertyId("")) << "the empty name is interned first";
    const int32_t color = GetPropertyId("_Color");
    EXPECT_EQ(1, color);
    EXPECT_EQ(2, GetPropertyId("_MainTex"));
    GetPropertyId("_Time"); // a built-in name takes no ordinary id
    EXPECT_EQ(3, GetPropertyId("_Other"));
    EXPECT_EQ(color, GetPropertyId("_Color"));
    EXPECT_EQ("_MainTex", NameOf(2));
    // Ids 0 to 3 are taken by now, which makes 4 the first number without a name.
    EXPECT_EQ("<noninit>", NameOf(4));

    int32_t found = 7;
    FindPropertyIdByNameHash(ComputePropertyNameHash("_MainTex"), found);
    EXPECT_EQ(2, found);
    // The variable still holds 2 from the match above, so this also shows that a miss overwrites
    // it with -1.
    FindPropertyIdByNameHash(ComputePropertyNameHash("never interned"), found);
    EXPECT_EQ(-1, found);
}

// Reference value: the CRC-32 check value of "123456789" is 0xCBF43926 (zlib, IEEE 802.3).
TEST_F(FastPropertyNameTests, TheNameHashIsTheLow28BitsOfCrc32)
{
    // The full value starts with the hex digit C; masking to 28 bits clears just that digit.
    EXPECT_EQ(0x0BF43926u, ComputePropertyNameHash("123456789"));
}

namespace
{
    // Of static storage, as the names of static constructors are.
    FastPropertyName s_Early;
    FastPropertyName s_EarlyBuiltin;
}

TEST_F(FastPropertyNameTests, NamesInitialisedBeforeStartUpAreInternedThen)
{
    FastPropertyName::StaticCleanup();
    // Objects of static storage keep their ids when the tests are repeated in one process, and the
    // check for -1 below needs them blank.
    s_Early = FastPropertyName();
    s_EarlyBuiltin = FastPropertyName();
    s_Early.Init("_Early");
    s_EarlyBuiltin.Init("black");
    EXPECT_EQ(-1, s_Early.index) << "queued";
    FastPropertyName::StaticInitialize();
    // The queued name comes right after the empty one. The built-in name queued with it gets
    // texture position 1 and uses up no ordinary number.
    EXPECT_EQ(1, s_Early.index);
    EXPECT_EQ(int32_t(0xC0000001u), s_EarlyBuiltin.index);
    EXPECT_EQ(0, GetPropertyId(""));
}

TEST_F(FastPropertyNameTests, ShortLivedNamesBeforeStartUpAreNotQueued)
{
    FastPropertyName::StaticCleanup();
    // A heap object that dies before the start-up: the start-up must not write into it (the
    // address sanitizer reports the write to freed memory).
    FastPropertyName* gone = new FastPropertyName;
    gone->Init("_Gone");
    EXPECT_EQ(-1, gone->index);
    delete gone;
    FastPropertyName local;
    local.Init("_Local");
    FastPropertyName::StaticInitialize();
    EXPECT_EQ(-1, local.index) << "no id without a registry";
    // Had either earlier Init been queued, its name would have taken 1 at start-up. Here _Local is
    // interned for the first time.
    EXPECT_EQ(1, GetPropertyId("_Local")) << "nothing was interned for the two";
}

TEST_F(FastPropertyNameTests, ThreadsInterningOneNewNameAgreeOnItsId)
{
    for (int round = 0; round < 20; ++round)
    {
        const std::string name = "_Shared" + std::to_string(round);
        // Holds the threads back until all three exist, which makes it likelier that they miss the
        // name in the map together and meet at the insert.
        std::atomic<bool> go { false };
        // Interning does not yield -2 here, so a slot that no thread wrote is told apart from a
        // real id when the name is read back.
        int32_t ids[3] = { -2, -2, -2 };
        std::vector<std::thread> threads;
        for (int t = 0; t < 3; ++t)
            threads.emplace_back([&, t] {
                while (!go.load())
                    std::this_thread::yield();
                ids[t] = GetPropertyId(name.c_str());
            });
        go.store(true);
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(ids[0], ids[1]);
        EXPECT_EQ(ids[0], ids[2]);
        EXPECT_EQ(name, NameOf(ids[0]));
    }
    // The empty name has 0 and the twenty rounds have 1 to 20. A losing thread that kept its
    // number would push this one higher.
    EXPECT_EQ(21, GetPropertyId("_Next")) << "no id was lost to a race";
}
