// The custom render texture writer: definitions the texture would change or that name nothing
// are refused, and a texture written into a scene file with the materials and the texture it
// names loads back with its settings and references.
#include "Tools/DataBuilder/CustomRenderTextureWriter.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Shaders/Material.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
    // The depth centre 0.5, depth size 1 and rotation 15 are fixed here, so the zones of both
    // tests differ just in place, side length, pass and swap. The rotation is not zero, which lets
    // the round trip tell a stored angle from a field left empty.
    CustomRenderTextureUpdateZone Zone(float x, float y, float size, int32_t pass, bool swap)
    {
        CustomRenderTextureUpdateZone zone;
        zone.center = Vector3f(x, y, 0.5f);
        zone.size = Vector3f(size, size, 1.0f);
        zone.rotation = 15.0f;
        zone.passIndex = pass;
        zone.needSwap = swap;
        return zone;
    }
}

// Each row starts from a definition that passes and breaks one value in it. The check has to give
// the row's exact reason, and MakeCustomRenderTexture has to return null and log that same reason
// once, behind the texture's name.
TEST(CustomRenderTextureWriterTests, DefinitionsTheTextureWouldChangeOrThatNameNothingAreRefused)
{
    // change is a plain function pointer, so the rows' lambdas can capture nothing and work on the
    // definition alone.
    struct Row
    {
        const char* what;
        void (*change)(CustomRenderTextureDef&);
        const char* reason;
    };
    // Four rows keep the c_str() of this string, so it has to be declared before the rows and
    // outlive them.
    const std::string shape = "the render texture's shape is not one it keeps on load (sizes, anti-aliasing, formats, dimension, mips of a depth format or a cube's height)";
    // The zone rows index zones 0 and 1, so the definition needs two zones before change runs. The
    // index shows in the reason: a NaN in updateZones[1] is reported as "update zone 1", counted
    // from 0.
    const Row rows[] = {
        { "width 0", [](CustomRenderTextureDef& d) { d.desc.width = 0; }, shape.c_str() },
        { "anti-aliasing 64", [](CustomRenderTextureDef& d) { d.desc.antiAliasing = 64; }, shape.c_str() },
        { "depth format 3", [](CustomRenderTextureDef& d) { d.desc.depthFormat = 3; }, shape.c_str() },
        { "a cube taller than wide", [](CustomRenderTextureDef& d) { d.desc.dimension = kRTDimensionCube; d.desc.height = 512; }, shape.c_str() },
        { "zone space 2", [](CustomRenderTextureDef& d) { d.updateZoneSpace = 2; }, "the update zone space 2 is not 0 (normalized) or 1 (pixels)" },
        { "shader pass -1", [](CustomRenderTextureDef& d) { d.shaderPass = -1; }, "the shader pass -1 names no pass" },
        { "a negative period", [](CustomRenderTextureDef& d) { d.updatePeriod = -1.0f; }, "the update period is not a finite number of seconds" },
        { "an infinite colour", [](CustomRenderTextureDef& d) { d.initializationColor.g = INFINITY; }, "the initialization colour is not finite" },
        { "a NaN centre", [](CustomRenderTextureDef& d) { d.updateZones[1].center.y = std::nanf(""); }, "update zone 1 is not finite" },
        { "a negative size", [](CustomRenderTextureDef& d) { d.updateZones[0].size.x = -0.1f; }, "update zone 0 has a negative size" },
        { "zone pass -2", [](CustomRenderTextureDef& d) { d.updateZones[1].passIndex = -2; }, "update zone 1's pass -2 is neither -1 (the texture's) nor a pass" },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // A new definition for each row, so that one row's broken value does not carry over into
        // the next.
        CustomRenderTextureDef def;
        def.name = "water";
        // One zone takes the texture's pass (-1) and one names pass 0, the two kinds of pass index
        // that are accepted. The row with -2 lies just below both.
        def.updateZones = { Zone(0.25f, 0.25f, 0.5f, -1, false), Zone(0.75f, 0.75f, 0.5f, 0, true) };
        // Passing before the change shows that the refusal below comes from the row's value and
        // not from the starting definition.
        EXPECT_TRUE(CheckCustomRenderTextureDef(def).empty()) << CheckCustomRenderTextureDef(def);
        row.change(def);
        EXPECT_EQ(row.reason, CheckCustomRenderTextureDef(def));
        // The capture starts after the direct checks, so the one message counted is that of
        // MakeCustomRenderTexture.
        TestLogCapture log;
        EXPECT_EQ(nullptr, MakeCustomRenderTexture(def));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(std::string("The custom render texture 'water' is not written: ") + row.reason, log.Messages()[0]);
    }
}

using CustomRenderTextureWriterSceneTests = LoadedLevelTest;

// A texture drawn by one material, initialised by another over a second custom render texture,
// in a scene file: each setting and reference loads back as written.
TEST_F(CustomRenderTextureWriterSceneTests, AWrittenTextureLoadsBackWithItsSettingsAndReferences)
{
    Material* update = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
    update->SetName("ripples");
    Material* init = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
    init->SetName("calm");
    // The initialization texture is itself a custom render texture. The file then holds two of
    // that type, and the reference, held as a Texture*, has to come back as the derived class.
    CustomRenderTextureDef sourceDef;
    sourceDef.name = "height";
    sourceDef.desc.width = sourceDef.desc.height = 64;
    CustomRenderTexture* source = MakeCustomRenderTexture(sourceDef);
    ASSERT_NE(nullptr, source);

    // Fields that have a default in CustomRenderTextureDef get another value here where the test
    // reads them back, so a setting dropped on the way would show up as its default.
    CustomRenderTextureDef def;
    def.name = "water";
    def.desc.width = 128;
    def.desc.height = 32;
    def.desc.depthFormat = kRTDepthNone;
    def.desc.Set(kRTFlagSRGB, true);
    def.material = update;
    def.initializationSource = 1;
    def.initializationMaterial = init;
    def.initializationTexture = source;
    def.initializationMode = 1;
    def.updateMode = 2;
    def.updatePeriod = 0.5f;
    def.initializationColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    // Bits 1 and 4, so two faces in place of the default's six (0x3F). The bits are apart, which
    // would reveal a shifted mask.
    def.cubemapFaceMask = 0b010010;
    def.shaderPass = 3;
    def.updateZoneSpace = kCustomRenderTextureZoneSpacePixel;
    // Zones in pixels, to match the zone space set above: the second spans 96 to 104 across and 16
    // to 24 down, inside the 128 by 32 texture. Its pass 1 differs from the texture's pass 3, so
    // the two cannot be mixed up unnoticed.
    def.updateZones = { Zone(16, 8, 4, -1, false), Zone(100, 20, 8, 1, true) };
    def.wrapUpdateZones = true;
    def.doubleBuffered = true;
    CustomRenderTexture* texture = MakeCustomRenderTexture(def);
    ASSERT_NE(nullptr, texture);

    {
        DataFolderWriter writer(m_Scratch.Path().c_str());
        // Added in this order the objects get the local identifiers 1 to 4. References are
        // resolved in Write, when all four have their place, so the order does not decide whether
        // they are found.
        for (Object* object : std::vector<Object*>{update, init, source, texture})
            writer.Add(*object, "level0");
        ASSERT_TRUE(writer.Write());
    }
    // Destroyed after Write, which looks the objects up by instance ID and leaves out those
    // already gone. The texture goes before the objects it refers to.
    for (Object* object : std::vector<Object*>{texture, source, init, update})
        Object::DestroyObject(object);

    // Capturing starts ahead of the load, so messages from reading and from integrating both
    // count.
    TestLogCapture log;
    LoadLevel0(4);
    ExpectNothingLogged(log);
    // Two of the four loaded objects are custom render textures, so the type alone does not pick
    // the right one and the name decides. An identifier without an object gives null, which the
    // cast passes on.
    CustomRenderTexture* read = nullptr;
    for (int32_t id : m_Loaded)
        if (auto* candidate = dynamic_cast<CustomRenderTexture*>(Object::IDToPointer(id)); candidate != nullptr && std::string(candidate->GetName()) == "water")
            read = candidate;
    ASSERT_NE(nullptr, read);

    const RenderTextureDesc& desc = read->GetDesc();
    EXPECT_EQ(128, desc.width);
    EXPECT_EQ(32, desc.height);
    EXPECT_EQ(kRTDepthNone, desc.depthFormat);
    EXPECT_TRUE(desc.Has(kRTFlagSRGB));
    ASSERT_NE(nullptr, read->GetMaterial());
    EXPECT_EQ(std::string("ripples"), read->GetMaterial()->GetName());
    ASSERT_NE(nullptr, read->GetInitializationMaterial());
    EXPECT_EQ(std::string("calm"), read->GetInitializationMaterial()->GetName());
    EXPECT_TRUE(read->HasInitializationMaterial());
    Texture* initTexture = read->GetInitializationTexture();
    // The cast gives null for a missing reference as well as for an object of another type, so
    // this one assertion covers both before the name is read.
    ASSERT_NE(nullptr, dynamic_cast<CustomRenderTexture*>(initTexture));
    EXPECT_EQ(std::string("height"), initTexture->GetName());
    EXPECT_EQ(1, read->GetInitializationMode());
    EXPECT_EQ(2, read->GetUpdateMode());
    EXPECT_EQ(0.5f, read->GetUpdatePeriod());
    // Blue is 0.75 and no other channel has that value, so exchanged channels would fail here.
    EXPECT_EQ(0.75f, read->GetInitializationColor().b);
    EXPECT_EQ(0b010010u, read->GetCubemapFaceMask());
    EXPECT_EQ(3, read->GetShaderPass());
    EXPECT_EQ(kCustomRenderTextureZoneSpacePixel, read->GetUpdateZoneSpace());
    // Asserted, not just expected, since the loop below indexes two zones.
    ASSERT_EQ(2u, read->GetUpdateZones().size());
    for (size_t i = 0; i < 2; ++i)
    {
        const CustomRenderTextureUpdateZone& got = read->GetUpdateZones()[i];
        const CustomRenderTextureUpdateZone& want = def.updateZones[i];
        EXPECT_EQ(want.center, got.center) << i;
        EXPECT_EQ(want.size, got.size) << i;
        EXPECT_EQ(want.rotation, got.rotation) << i;
        EXPECT_EQ(want.passIndex, got.passIndex) << i;
        EXPECT_EQ(want.needSwap, got.needSwap) << i;
    }
    EXPECT_TRUE(read->GetWrapUpdateZones());
    EXPECT_TRUE(read->IsDoubleBuffered());
}
