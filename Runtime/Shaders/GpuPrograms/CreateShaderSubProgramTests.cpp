/*
 * Checks the creation of sub-programs against a fake device and a record that each test adjusts:
 * which variants apply, how vertex inputs are numbered, what reaches the parameter list and when
 * warnings appear. The fixture changes the global device and graphics caps, so it puts them back
 * afterwards. Most tests build straight from the record with no shader; the last one assembles
 * binary program data by hand to go through the decoding path. Each sub-program made is destroyed
 * by the test that asked for it.
 */
#include "Runtime/Shaders/GpuPrograms/CreateShaderSubProgram.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Shaders/GpuPrograms/ProgramDeviceTestSupport.h"
#include "Runtime/Shaders/GpuPrograms/ShaderSubProgramData.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    struct CreateSubProgramTests : ::testing::Test
    {
        CreateSubProgramTests()
        {
            // Copied before anything is changed; the caps are global and outlive the test.
            saved = GetGraphicsCaps();
            SetGfxDevice(&device);
            // A low limit, so that three textures are enough to exceed it.
            GetGraphicsCaps().maxTextureUnits = 2;
            GetGraphicsCaps().activeTier = 1;
            record.m_GpuProgramType = 0;
            const char code[] = "void main() {}";
            // Stops before the terminating zero, so the stored code is the text alone.
            for (const char* c = code; *c != 0; ++c)
                record.m_Code.push_back(uint8_t(*c));
        }
        ~CreateSubProgramTests() override
        {
            // The device is a member of the fixture and is about to go away, so the global pointer
            // must be cleared first.
            SetGfxDevice(nullptr);
            GetGraphicsCaps().maxTextureUnits = saved.maxTextureUnits;
            GetGraphicsCaps().activeTier = saved.activeTier;
            GetGraphicsCaps().shaderCaps = saved.shaderCaps;
        }

        void AddChannel(int32_t source, int32_t target)
        {
            ShaderBindChannel& channel = record.m_Channels.m_Channels.emplace_back();
            channel.source = source;
            channel.target = target;
        }

        // The null renderer accepts any program type and keeps quiet about missing program data.
        ProgramTestDevice device{GfxDeviceRenderer::kNull};
        GraphicsCaps saved;
        SerializedSubProgram record;
        GpuProgramParameters::NameList names{kMemShader};
    };

    TEST_F(CreateSubProgramTests, TierAndRequirementsDecideWhetherTheVariantApplies)
    {
        struct Case { int32_t tier; int32_t requirements; uint32_t caps; bool made; };
        // The active tier is 1, so tier 1 applies, 0 and 2 do not, and 3 applies regardless. The
        // last two rows differ by the bit 0x1000, which is required but absent from the caps
        // 0x800.
        const Case cases[] = {
            {1, 0, 0, true}, {0, 0, 0, false}, {3, 0, 0, true}, {2, 0, 0, false},
            {3, 0x800, 0x800, true}, {3, 0x800 | 0x1000, 0x800, false},
        };
        for (const Case& c : cases)
        {
            record.m_ShaderHardwareTier = c.tier;
            record.m_ShaderRequirements = c.requirements;
            GetGraphicsCaps().shaderCaps = c.caps;
            ShaderSubProgram* sub = CreateShaderSubProgram(record, &names, nullptr);
            EXPECT_EQ(c.made, sub != nullptr) << c.tier << " " << c.requirements;
            DestroyShaderSubProgram(sub);
        }
    }

    TEST_F(CreateSubProgramTests, VertexInputsRenumberFromTheLowestTarget)
    {
        record.m_GpuProgramType = 23; // a type that maps vertex inputs; the null device takes any
        AddChannel(0, 13);
        AddChannel(3, 16);
        // A negative target must neither lower the base nor bind: -1 - 13 = -14 is out of range,
        // so source 5 stays at -1.
        AddChannel(5, -1);
        TestLogCapture log;
        ShaderSubProgram* sub = CreateShaderSubProgram(record, &names, nullptr);
        ASSERT_NE(nullptr, sub);
        EXPECT_EQ(0u, log.Count());
        EXPECT_EQ(0, sub->GetVertexInputMap()[0]);
        EXPECT_EQ(3, sub->GetVertexInputMap()[3]);
        EXPECT_EQ(-1, sub->GetVertexInputMap()[5]);
        DestroyShaderSubProgram(sub);

        record.m_Channels.m_Channels.clear();
        // Target 2 is below 13 and lowers the base to 2, then 0 lowers it to 0, which makes two
        // warnings; 5 changes nothing. With base 0 the inputs equal the targets.
        AddChannel(1, 2);
        AddChannel(2, 0);
        AddChannel(4, 5);
        sub = CreateShaderSubProgram(record, &names, nullptr);
        ASSERT_NE(nullptr, sub);
        ASSERT_EQ(2u, log.Count());
        EXPECT_EQ("Encountered vertex attr 2 (expecting minimum to be 13). Assuming old RoruzEzizud and renumbering shader input bindings.", log.Messages()[0]);
        EXPECT_EQ(2, sub->GetVertexInputMap()[1]);
        EXPECT_EQ(0, sub->GetVertexInputMap()[2]);
        EXPECT_EQ(5, sub->GetVertexInputMap()[4]);
        DestroyShaderSubProgram(sub);
    }

    TEST_F(CreateSubProgramTests, ParametersGoToTheListAndTooManyTexturesDropTheVariant)
    {
        VectorParameter& color = record.m_VectorParams.emplace_back();
        color.m_Name = "_CreateTestColor";
        color.m_Index = 0;
        color.m_Dim = 4;
        ConstantBuffer& buffer = record.m_ConstantBuffers.emplace_back();
        buffer.m_Name = "TrelmInstancing_Test";
        // Not a multiple of 16, so the size expected below is the padded 32.
        buffer.m_Size = 20;
        BufferBinding& binding = record.m_ConstantBufferBindings.emplace_back();
        // The same name as the buffer is what links the two; without it the binding would be -1.
        binding.m_Name = "TrelmInstancing_Test";
        binding.m_Index = 3;
        ShaderSubProgram* sub = CreateShaderSubProgram(record, &names, nullptr);
        ASSERT_NE(nullptr, sub);
        ASSERT_EQ(1u, sub->GetParameters().GetConstantBuffers().size());
        const GpuConstantBuffer& added = sub->GetParameters().GetConstantBuffers()[0];
        EXPECT_EQ(32, added.size);
        EXPECT_EQ(3, added.binding);
        EXPECT_TRUE(added.isInstancingBuffer);
        // The colour is the one value, as the buffer has no members.
        EXPECT_EQ(1u, sub->GetParameters().GetValues().size());
        EXPECT_FALSE(names.empty());
        DestroyShaderSubProgram(sub);

        // Three textures against a limit of 2. The record still holds the colour and the buffer,
        // so only the textures can be what refuses it.
        for (int i = 0; i < 3; ++i)
        {
            TextureParameter& texture = record.m_TextureParams.emplace_back();
            texture.m_Name = ("_CreateTestTex" + std::to_string(i)).c_str();
            texture.m_Index = i;
        }
        TestLogCapture log;
        // Nothing to destroy here: the builder has already disposed of its unfinished object.
        EXPECT_EQ(nullptr, CreateShaderSubProgram(record, &names, nullptr));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Shader '<unknown shader>' uses 3 texture parameters, more than the 2 supported by the current graphics device.", log.Messages()[0]);
        // Masked, so other mode bits may be set beside the warning.
        EXPECT_EQ(LogMode::kWarning, log.Modes()[0] & LogMode::kWarning);
    }

    TEST_F(CreateSubProgramTests, MissingProgramDataWarnsExceptOnTheNullDevice)
    {
        // With no shader there is no program data to search, so the build falls back on the
        // record's own code.
        record.m_BlobIndex = 4;
        TestLogCapture log;
        ShaderSubProgram* sub = CreateShaderSubProgram(record, &names, nullptr);
        EXPECT_NE(nullptr, sub);
        EXPECT_EQ(0u, log.Count());
        DestroyShaderSubProgram(sub);

        // Made without the null renderer, which is what turns the silent fallback into a warning;
        // the sub-program is still built.
        ProgramTestDevice gles;
        SetGfxDevice(&gles);
        sub = CreateShaderSubProgram(record, &names, nullptr);
        EXPECT_NE(nullptr, sub);
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Failed to find expected binary shader data in '<unknown shader>'.", log.Messages()[0]);
        DestroyShaderSubProgram(sub);
        // The local device ends with this scope, so the global pointer goes back to the fixture's.
        SetGfxDevice(&device);
    }

    // A stored variant with one invalid channel pair still builds, with its valid pairs bound;
    // the shader's errors hold the invalid pair once however often the variant is built.
    TEST_F(CreateSubProgramTests, AStoredInvalidChannelIsReportedOnceAndTheRestBind)
    {
        std::vector<uint8_t> blob;
        // Appends the four bytes in the machine's own order.
        auto u32 = [&blob](uint32_t value) {
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
            blob.insert(blob.end(), bytes, bytes + 4);
        };
        const std::string code = "void main() {}";
        u32(kSubProgramDataVersion);
        u32(23);
        for (int i = 0; i < 6; ++i) // four unused words, no global and no local keywords
            u32(0);
        u32(uint32_t(code.size()));
        blob.insert(blob.end(), code.begin(), code.end());
        // Nine words and 14 characters make 50 bytes, so two zeros bring the next word to offset
        // 52.
        while (blob.size() % 4 != 0)
            blob.push_back(0);
        // Channels: 0 -> 13, 0 -> 5 (invalid), 3 -> 16; no blocks, no bindings.
        u32(0);
        // The number of pairs, each then written as source and target.
        u32(3);
        for (int32_t value : {0, 13, 0, 5, 3, 16})
            u32(uint32_t(value));
        u32(0);
        u32(0);

        Shader* shader = CreateObjectFromCode<Shader>();
        dynamic_array<uint8_t>& data = shader->GetProgramData();
        // One entry, starting at byte 12, just past these three words, with the blob's length.
        const uint32_t header[3] = {1, 12, uint32_t(blob.size())};
        data.resize_uninitialized(12 + blob.size());
        memcpy(data.data(), header, 12);
        memcpy(data.data() + 12, blob.data(), blob.size());
        // Selects the single entry. The record's own type is still 0, so the 23 in the blob is
        // what turns on the input mapping.
        record.m_BlobIndex = 0;
        for (int build = 0; build < 2; ++build)
        {
            ShaderSubProgram* sub = CreateShaderSubProgram(record, &names, shader);
            ASSERT_NE(nullptr, sub) << build;
            EXPECT_EQ(0, sub->GetVertexInputMap()[0]) << build;
            // Also shows that the invalid pair was dropped before numbering: target 5 would have
            // lowered the base to 5 and made this 16 - 5 = 11.
            EXPECT_EQ(3, sub->GetVertexInputMap()[3]) << build;
            DestroyShaderSubProgram(sub);
        }
        // Both builds decode the blob afresh, yet the error list holds a single record.
        ASSERT_EQ(1u, shader->GetErrors().GetRecords().size());
        EXPECT_STREQ("Invalid channel binding (0 to 5)", shader->GetErrors().GetRecords().begin()->message.c_str());
        Object::DestroyObject(shader);
    }
}
