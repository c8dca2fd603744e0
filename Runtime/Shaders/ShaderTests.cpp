/*
 * Tests a shader's program data and its stored form. The helpers build a small compressed blob
 * whose entries name their platform, so a test can tell from the decoded text which platform was
 * chosen. StoredShader writes and reads the same fields as the engine's class but with a blob the
 * test controls, which lets tests feed a Shader chosen bytes and inspect what a Shader writes.
 * Tests whose result depends on the platform install a recording device first.
 */
#include "Runtime/Shaders/Shader.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Shaders/SerializedShaderTransfer.h"
#include "Runtime/Shaders/ShaderProgramBlob.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <lz4.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // Program data of the given entries: N, the {offset, length} table, the entries.
    std::vector<uint8_t> MakeProgramData(const std::vector<std::string>& entries)
    {
        // The layout is a 4-byte count, 8 bytes of offset and length per entry, then the entry
        // bytes. For "first" and "second" the header takes 4 + 16 = 20 bytes, so the entries start
        // at 20 and 25 and the data ends at 31.
        const uint32_t count = uint32_t(entries.size());
        std::vector<uint8_t> data(4 + 8 * entries.size());
        memcpy(data.data(), &count, 4);
        for (size_t i = 0; i < entries.size(); ++i)
        {
            // The current size is the offset of the entry about to be appended, so the pair has to
            // be taken before the insert. Offsets count from the start of the data, header
            // included.
            const uint32_t pair[2] = { uint32_t(data.size()), uint32_t(entries[i].size()) };
            memcpy(data.data() + 4 + 8 * i, pair, 8);
            data.insert(data.end(), entries[i].begin(), entries[i].end());
        }
        return data;
    }

    std::vector<uint8_t> Compress(const std::vector<uint8_t>& data)
    {
        // LZ4_compressBound gives the worst-case size, so the compression has room even when the
        // input does not shrink; the resize then cuts the block to the bytes written.
        std::vector<uint8_t> block(size_t(LZ4_compressBound(int(data.size()))));
        const int written = LZ4_compress_default(reinterpret_cast<const char*>(data.data()), reinterpret_cast<char*>(block.data()), int(data.size()), int(block.size()));
        block.resize(size_t(written));
        return block;
    }

    // A blob with one entry per platform, each platform's data naming it.
    ShaderProgramBlob MakeBlob(const std::vector<uint32_t>& platforms)
    {
        ShaderProgramBlob blob;
        for (uint32_t platform : platforms)
        {
            // The four lists run in parallel, one element per platform. The offset is the blob's
            // size before this block's bytes are appended, so blocks lie end to end in the order
            // of the platforms argument.
            const std::vector<uint8_t> block = Compress(MakeProgramData({ "platform " + std::to_string(platform) }));
            blob.platforms.push_back(platform);
            blob.offsets.push_back(uint32_t(blob.compressedBlob.size()));
            blob.compressedLengths.push_back(uint32_t(block.size()));
            blob.decompressedLengths.push_back(uint32_t(MakeProgramData({ "platform " + std::to_string(platform) }).size()));
            for (uint8_t byte : block)
                blob.compressedBlob.push_back(byte);
        }
        return blob;
    }

    // Returns the bytes of one entry as text, or "<not found>" when the lookup refuses the index,
    // so tests can compare either outcome with one string.
    std::string EntryText(const dynamic_array<uint8_t>& programData, uint32_t index)
    {
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        if (!GetSubProgramData(programData, index, data, length))
            return "<not found>";
        return std::string(reinterpret_cast<const char*>(data), length);
    }

    struct ShaderTests : ::testing::Test
    {
        // The destructor body runs before m_Device is destroyed, so the global pointer is cleared
        // while the device still exists.
        ~ShaderTests() override { SetGfxDevice(nullptr); }

        void UseRenderer(GfxDeviceRenderer renderer)
        {
            m_Device.reset(new RecordingGfxDevice(renderer));
            SetGfxDevice(m_Device.get());
        }

        std::unique_ptr<RecordingGfxDevice> m_Device;
    };

    // A stored shader as the data builder writes it: the engine's fields with a filled blob.
    struct StoredShader
    {
        // Both the type name and the field names and order in Transfer form the stored layout that
        // a Shader is read from in these tests. A change to the engine's stored fields needs the
        // same change here.
        static const char* GetTypeString() { return "Shader"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(name, "m_Name");
            transfer.Transfer(parsed, "m_ParsedForm");
            TransferVector(transfer, blob.platforms, "platforms");
            TransferVector(transfer, blob.offsets, "offsets");
            TransferVector(transfer, blob.compressedLengths, "compressedLengths");
            TransferVector(transfer, blob.decompressedLengths, "decompressedLengths");
            TransferVector(transfer, blob.compressedBlob, "compressedBlob");
            TransferVector(transfer, dependencies, "m_Dependencies");
            // The pairs are stored as a map field but kept in an array, so a test can write the
            // same key twice, which a real map could not hold.
            MapField<StoredPair<core::string, PPtr<Texture>>> field { &textures };
            transfer.Transfer(field, "m_NonModifiableTextures");
            transfer.Transfer(baked, "m_ShaderIsBaked");
            transfer.Align();
        }
        core::string name { kMemShader };
        SerializedShader parsed;
        ShaderProgramBlob blob;
        dynamic_array<PPtr<Shader>> dependencies { kMemShader };
        dynamic_array<StoredPair<core::string, PPtr<Texture>>> textures { kMemShader };
        bool baked = false;
    };

    // Makes a remapped reference recognisable: each visit that is written back raises the instance
    // ID by one.
    class AddOne : public GenerateIDFunctor
    {
    public:
        int32_t RemapInstanceID(int32_t instanceID, uint32_t) override { return instanceID + 1; }
    };
}

// Stored files name the class by ID 48; the engine registers it under the same one constant the
// data builder writes.
TEST_F(ShaderTests, StoredFilesNameTheClassByID48)
{
    EXPECT_EQ(48, Shader::kClassID);
    EXPECT_EQ(Shader::GetTypeStatic(), GetTypeManager().FindTypeByClassID(Shader::kClassID));
}

// Reference values: the renderer-to-platform table of the shader asset.
TEST_F(ShaderTests, CompilerPlatformsByRenderer)
{
    // The index is the renderer's number, for example 11 gives 9 and 16 gives 14. The value 21
    // also comes back for -1 and 24, the numbers just outside the table.
    const int32_t expected[24] = { 21, 21, 4, 21, 21, 21, 21, 21, 5, 21, 21, 9, 21, 11, 12, 21, 14, 15, 4, 21, 21, 18, 19, 20 };
    for (int renderer = 0; renderer < 24; ++renderer)
        EXPECT_EQ(expected[renderer], GetShaderCompilerPlatform(renderer)) << renderer;
    EXPECT_EQ(21, GetShaderCompilerPlatform(24));
    EXPECT_EQ(21, GetShaderCompilerPlatform(-1));
}

TEST_F(ShaderTests, TheDevicePicksItsPlatformsEntry)
{
    // With platforms 5 and 9 stored, Metal wants 14, finds none, takes the first entry and logs
    // one error. The null renderer also takes the first entry, but without a message.
    const struct
    {
        GfxDeviceRenderer renderer;
        std::vector<uint32_t> platforms;
        const char* entry;
        const char* error;
    } cases[] = {
        { GfxDeviceRenderer::kOpenGLES3x, { 5, 9, 14 }, "platform 9", nullptr },
        { GfxDeviceRenderer::kOpenGLES20, { 5, 9, 14 }, "platform 5", nullptr },
        { GfxDeviceRenderer::kMetal, { 5, 9, 14 }, "platform 14", nullptr },
        { GfxDeviceRenderer::kMetal, { 5, 9 }, "platform 5", "Desired shader compiler platform 14 is not available in shader blob" },
        { GfxDeviceRenderer::kNull, { 9, 14 }, "platform 9", nullptr },
    };
    for (const auto& c : cases)
    {
        UseRenderer(c.renderer);
        dynamic_array<uint8_t> programData(kMemShader);
        TestLogCapture log;
        DecompressShaderProgramData(MakeBlob(c.platforms), programData, "Unlit");
        EXPECT_EQ(c.entry, EntryText(programData, 0)) << int32_t(c.renderer);
        EXPECT_EQ(c.error != nullptr ? 1u : 0u, log.Count()) << int32_t(c.renderer);
        // The count check above does not stop the test on failure, so it is repeated here before
        // the first message is read.
        if (c.error != nullptr && log.Count() == 1)
        {
            EXPECT_EQ(c.error, log.Messages()[0]);
        }
    }
}

TEST_F(ShaderTests, ADamagedBlockLeavesNoProgramData)
{
    UseRenderer(GfxDeviceRenderer::kOpenGLES3x);
    // Each case changes one stated length of a valid block while the bytes stay as they were. The
    // original data, "platform 9" with its header, is 4 + 8 + 10 = 22 bytes, so the second case
    // claims 23.
    const struct
    {
        const char* what;
        int compressedDelta;
        int decompressedDelta;
    } cases[] = {
        { "block cut by one byte", -1, 0 },
        { "stated length one past the data", 0, 1 },
        { "stated length beyond what the block can decode to", 0, 1 << 30 },
    };
    for (const auto& c : cases)
    {
        ShaderProgramBlob blob = MakeBlob({ 9 });
        blob.compressedLengths[0] = uint32_t(int(blob.compressedLengths[0]) + c.compressedDelta);
        blob.decompressedLengths[0] = uint32_t(int(blob.decompressedLengths[0]) + c.decompressedDelta);
        dynamic_array<uint8_t> programData(kMemShader);
        TestLogCapture log;
        DecompressShaderProgramData(blob, programData, "Unlit");
        EXPECT_TRUE(programData.empty()) << c.what;
        ASSERT_EQ(1u, log.Count()) << c.what;
        // Position 0 means the message starts with this text; whatever follows it is left open.
        EXPECT_EQ(0u, log.Messages()[0].find("The program data of shader 'Unlit' for shader compiler platform 9 is damaged")) << c.what;
    }
}

TEST_F(ShaderTests, RangesOutsideTheBlobLeaveTheProgramDataAsItWas)
{
    UseRenderer(GfxDeviceRenderer::kOpenGLES3x);
    // Unlike a damaged block, which empties the program data and logs, an entry with a zero length
    // or a range outside the blob is passed over silently and the earlier data stays.
    const struct
    {
        const char* what;
        uint32_t offset, compressed, decompressed;
    } cases[] = {
        { "zero compressed length", 0, 0, 10 },
        { "zero decompressed length", 0, 10, 0 },
        { "offset past the blob", 1000, 10, 10 },
        { "range past the blob", 1, 1000, 10 },
    };
    for (const auto& c : cases)
    {
        ShaderProgramBlob blob = MakeBlob({ 9 });
        blob.offsets[0] = c.offset;
        blob.compressedLengths[0] = c.compressed;
        blob.decompressedLengths[0] = c.decompressed;
        dynamic_array<uint8_t> programData(kMemShader);
        // One byte of earlier data makes the difference visible: had the call cleared or replaced
        // the array, its size would no longer be 1.
        programData.push_back(7);
        TestLogCapture log;
        DecompressShaderProgramData(blob, programData, "Unlit");
        EXPECT_EQ(1u, programData.size()) << c.what;
        EXPECT_EQ(0u, log.Count()) << c.what;
    }
    // The platform is listed but has no decompressed length, so the lists no longer match in size.
    // The call must cope without reading past the shorter list.
    ShaderProgramBlob shortLists = MakeBlob({ 9 });
    shortLists.decompressedLengths.clear();
    dynamic_array<uint8_t> programData(kMemShader);
    DecompressShaderProgramData(shortLists, programData, "Unlit");
    EXPECT_TRUE(programData.empty());
}

TEST_F(ShaderTests, EntriesAreFoundOnlyInsideTheProgramData)
{
    const std::vector<uint8_t> bytes = MakeProgramData({ "first", "second" });
    dynamic_array<uint8_t> programData(kMemShader);
    for (uint8_t byte : bytes)
        programData.push_back(byte);
    EXPECT_EQ("second", EntryText(programData, 1));
    // Index 2 equals the count, which makes it the first invalid one.
    EXPECT_EQ("<not found>", EntryText(programData, 2));

    // A count whose index table passes the data's end.
    dynamic_array<uint8_t> lying = programData;
    // Index 1 is below this false count, so the count alone would admit it. The table would need 8
    // * 0x10000000 bytes, or 2 GiB, while the data has 31.
    const uint32_t huge = 0x10000000u;
    memcpy(lying.data(), &huge, 4);
    EXPECT_EQ("<not found>", EntryText(lying, 1));
    // An entry reaching past the end.
    dynamic_array<uint8_t> longEntry = programData;
    const uint32_t length = 1000;
    // Skips the count, the first pair and the second pair's offset, landing on the second entry's
    // length at byte 16. That entry starts at 25, so 1000 bytes run far past the end at 31.
    memcpy(longEntry.data() + 4 + 8 + 4, &length, 4);
    EXPECT_EQ("<not found>", EntryText(longEntry, 1));
    // Empty data does not even hold the 4-byte count.
    EXPECT_EQ("<not found>", EntryText(dynamic_array<uint8_t>(kMemShader), 0));
}

TEST_F(ShaderTests, AReadKeepsOnePlatformAndResolvesPassNames)
{
    UseRenderer(GfxDeviceRenderer::kOpenGLES3x);
    StoredShader stored;
    stored.name = "Unlit";
    stored.parsed.m_Name = "Unlit/Texture";
    SerializedPass& pass = stored.parsed.m_SubShaders.emplace_back().m_Passes.emplace_back();
    // Parameters and keywords are stored as indices into this table. Only the indices are set
    // below, so the names and keyword checked after the read can only come from resolving them.
    pass.m_NameIndices.emplace(core::string("_Color", kMemShader), 0);
    pass.m_NameIndices.emplace(core::string("FOG_LINEAR", kMemShader), 1);
    // Bit 1 of the mask stands for m_Programs[1], the one program filled here.
    pass.m_ProgramMask = 1u << 1;
    SerializedSubProgram& sub = pass.m_Programs[1].m_SubPrograms.emplace_back();
    sub.m_VectorParams.emplace_back().m_NameIndex = 0;
    sub.m_GlobalKeywordIndices.push_back(1);
    // The OpenGL ES 3 device uses platform 9, so the second block must be chosen; platform 5 would
    // show up in the decoded text.
    stored.blob = MakeBlob({ 5, 9 });
    stored.dependencies.push_back(PPtr<Shader>(12));
    stored.textures.push_back(StoredPair<core::string, PPtr<Texture>> { core::string("_Ramp", kMemShader), PPtr<Texture>(20) });
    // A repeated key with another texture: after the read one entry remains and it holds 20, so
    // the first pair wins.
    stored.textures.push_back(StoredPair<core::string, PPtr<Texture>> { core::string("_Ramp", kMemShader), PPtr<Texture>(21) });
    Stored bytes = Store(stored);

    // The same bytes go through both read paths, the plain stream reader and the checked one, and
    // must give the same shader. Each pass needs a new object so that nothing carries over from
    // the other.
    for (bool checked : { false, true })
    {
        Shader* shader = CreateObjectFromCode<Shader>();
        if (checked)
            CheckedReadInto(*shader, bytes);
        else
        {
            MemoryCacheReader source(bytes.bytes);
            BinaryStreamRead reader(0, kMemDefault);
            reader.InitRead(source, 0, bytes.bytes.size());
            shader->TransferStreamRead(reader);
            EXPECT_FALSE(reader.GetCachedReader().HasFailed());
        }
        // The shader's name comes from the parsed form, not from the stored m_Name, which is
        // "Unlit".
        EXPECT_STREQ("Unlit/Texture", shader->GetShaderName());
        EXPECT_EQ("platform 9", EntryText(shader->GetProgramData(), 0));
        const SerializedSubProgram& read = shader->GetParsedForm()->m_SubShaders[0].m_Passes[0].m_Programs[1].m_SubPrograms[0];
        EXPECT_STREQ("_Color", read.m_VectorParams[0].m_Name.c_str());
        EXPECT_TRUE(read.m_KeywordSet.IsEnabled(17)); // FOG_LINEAR
        ASSERT_EQ(1u, shader->GetDependencies().size());
        EXPECT_EQ(12, shader->GetDependencies()[0].GetInstanceID());
        ASSERT_EQ(1u, shader->GetNonModifiableTextures().size());
        EXPECT_EQ(20, shader->GetNonModifiableTextures().begin()->second.GetInstanceID());
        EXPECT_FALSE(shader->IsBaked());
        Object::DestroyObject(shader);
    }
}

TEST_F(ShaderTests, AWriteStoresNoProgramsAndMarksTheShaderBaked)
{
    Shader* shader = CreateObjectFromCode<Shader>();
    shader->GetParsedForm()->m_Name = "Written";
    shader->GetParsedForm()->m_SubShaders.emplace_back().m_LOD = 200;
    Stored bytes = Store(*shader, "Shader");
    StoredShader read;
    // Starts from false so that the true expected below has to come from the written bytes.
    read.baked = false;
    CheckedReadValue(bytes, read);
    EXPECT_STREQ("Written", read.parsed.m_Name.c_str());
    ASSERT_EQ(1u, read.parsed.m_SubShaders.size());
    EXPECT_EQ(200, read.parsed.m_SubShaders[0].m_LOD);
    EXPECT_TRUE(read.blob.platforms.empty());
    EXPECT_TRUE(read.blob.compressedBlob.empty());
    EXPECT_TRUE(read.baked);
    Object::DestroyObject(shader);
}

TEST_F(ShaderTests, AShaderWithoutItsParsedFormIsWrittenEmptyWithOneMessage)
{
    Shader* shader = CreateObjectFromCode<Shader>();
    shader->SetName("Released");
    // The released form had one sub-shader, so the empty list found after the write shows that a
    // new form took its place.
    shader->GetParsedForm()->m_SubShaders.emplace_back();
    shader->ReleaseParsedForm();
    TestLogCapture log;
    Stored first = Store(*shader, "Shader");
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Trying to clone shader (Released) at runtime.\nAs we unload shader source data after loading it, we cannot create a copy, so error shader will be used "
              "instead.",
              log.Messages()[0]);
    ASSERT_NE(nullptr, shader->GetParsedForm());
    EXPECT_TRUE(shader->GetParsedForm()->m_SubShaders.empty());
    // The first write left an empty parsed form behind, so the second finds one, logs nothing more
    // and produces the same number of bytes.
    Stored second = Store(*shader, "Shader");
    EXPECT_EQ(1u, log.Count());
    EXPECT_EQ(first.bytes.size(), second.bytes.size());

    // A read into a released shader reads into a new parsed form.
    shader->ReleaseParsedForm();
    CheckedReadInto(*shader, first);
    EXPECT_NE(nullptr, shader->GetParsedForm());
    Object::DestroyObject(shader);
}

TEST_F(ShaderTests, RemappingVisitsDependenciesAndTexturesOnly)
{
    StoredShader stored;
    stored.dependencies.push_back(PPtr<Shader>(12));
    stored.textures.push_back(StoredPair<core::string, PPtr<Texture>> { core::string("_Ramp", kMemShader), PPtr<Texture>(20) });
    Stored bytes = Store(stored);
    Shader* shader = CreateObjectFromCode<Shader>();
    CheckedReadInto(*shader, bytes);
    AddOne functor;
    // The first pass only visits the references, the second also writes the new IDs. If both
    // wrote, 12 would end as 14 and 20 as 22 instead of 13 and 21.
    for (bool writeBack : { false, true })
    {
        PPtrRemapper remapper(0, writeBack);
        remapper.SetGenerateIDFunctor(&functor);
        shader->TransferRemap(remapper);
    }
    EXPECT_EQ(13, shader->GetDependencies()[0].GetInstanceID());
    EXPECT_EQ(21, shader->GetNonModifiableTextures().begin()->second.GetInstanceID());
    Object::DestroyObject(shader);
}
