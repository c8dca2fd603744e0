// The stored sprite: both readers bring back what was written, the layout's names, types and
// flags, the older render-data forms, the rebuild flag of copies, and hostile render data that
// loads empty with one error.

#include "Runtime/2D/Common/SpriteTestSupport.h"

#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"
#include "TestSupport/ObjectModel/TypeTreeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

    // The tests share one detailed sprite: MakeFullSprite builds it and ExpectFull checks a loaded
    // copy against literal numbers that follow from the arguments given there. Change a value in
    // one and the other has to follow, including the numbers derived from the pivot and the pixels
    // per unit.
    class SpriteTransferTests : public SpriteTestFixture
    {
    protected:
        // A quad sprite with every field away from its initial value.
        Sprite* MakeFullSprite()
        {
            // Width and height differ, so a reader or a formula that swaps x and y gives other
            // numbers.
            Texture2D* texture = MakeTexture(64, 32, AllOpaque);
            Sprite* sprite = MakeSprite();
            sprite->SetName("full");
            Sprite::Outlines shape(kMemTempAlloc);
            // The two outlines have one and two points, so a load that mixed up their lengths
            // would show in ExpectFull.
            shape.resize_initialized(2);
            shape[0].push_back(Vector2f(32, 16));
            shape[1].push_back(Vector2f(0, 0));
            shape[1].push_back(Vector2f(-32, 0));
            dynamic_array<SecondarySpriteTexture> secondary(kMemTempAlloc);
            secondary.resize_initialized(1);
            secondary[0].name = "_NormalMap";
            secondary[0].texture = PPtr<Texture2D>(texture);
            // With a 64 by 32 rectangle, the pivot (0.25, 0.5) lies at pixel (16, 16). At 50
            // pixels per unit, that pixel becomes the origin of the positions checked below.
            sprite->Initialize(texture, Rectf(0, 0, 64, 32), Vector2f(0.25f, 0.5f), 3, kSpriteMeshTypeFullRect, Vector4f(1, 2, 3, 4), false, 50.f,
                               -1.f, nullptr, &shape, false, &secondary);
            sprite->SetRenderDataKey(SpriteRenderDataKey{ GUID(1, 2, 3, 4), -5 });
            dynamic_array<core::string> tags(kMemTempAlloc);
            tags.push_back(core::string("ui"));
            tags.push_back(core::string("characters"));
            sprite->SetAtlasTags(tags);
            dynamic_array<SpriteBone> bones(kMemTempAlloc);
            bones.resize_initialized(1);
            bones[0].name = "root";
            bones[0].position = Vector3f(1, 2, 3);
            bones[0].length = 4;
            bones[0].parentId = -1;
            sprite->SetBones(bones);
            return sprite;
        }

        // The texture is compared by instance ID, since that is what a loaded reference brings
        // back. A failed ASSERT here returns from this helper only, and the calling test goes on.
        static void ExpectFull(const Sprite& sprite, int32_t textureID)
        {
            EXPECT_STREQ("full", sprite.GetName());
            EXPECT_EQ(Vector2f(0.25f, 0.5f), sprite.GetPivot());
            // The offset is the pivot's distance from the rectangle's centre in pixels: (0.25 -
            // 0.5) * 64 = -16 across and (0.5 - 0.5) * 32 = 0 up.
            EXPECT_EQ(Vector2f(-16, 0), sprite.GetOffset());
            EXPECT_EQ(Vector4f(1, 2, 3, 4), sprite.GetBorder());
            EXPECT_EQ(50.f, sprite.GetPixelsToUnits());
            EXPECT_EQ(3u, sprite.GetExtrude());
            EXPECT_TRUE(sprite.GetRenderDataKey() == (SpriteRenderDataKey{ GUID(1, 2, 3, 4), -5 }));
            // The size checks are ASSERTs because the next lines index into the arrays.
            ASSERT_EQ(2u, sprite.GetAtlasTags().size());
            EXPECT_STREQ("characters", sprite.GetAtlasTags()[1].c_str());
            ASSERT_EQ(2u, sprite.GetPhysicsShape().size());
            // Outline points go in as pixels from the rectangle's centre and are kept in units
            // from the pivot: (32 + 16) / 50 = 0.96 and (16 - 0) / 50 = 0.32.
            EXPECT_EQ(Vector2f(0.96f, 0.32f), sprite.GetPhysicsShape()[0][0]);
            EXPECT_EQ(2u, sprite.GetPhysicsShape()[1].size());
            ASSERT_EQ(1u, sprite.GetBones().size());
            EXPECT_STREQ("root", sprite.GetBones()[0].name.c_str());
            EXPECT_EQ(Vector3f(1, 2, 3), sprite.GetBones()[0].position);
            const SpriteRenderData& rd = sprite.GetRenderData();
            EXPECT_EQ(textureID, rd.texture.GetInstanceID());
            ASSERT_EQ(1u, rd.secondaryTextures.size());
            EXPECT_STREQ("_NormalMap", rd.secondaryTextures[0].name.c_str());
            // Scale and origin for each axis: 50 pixels per unit with the pivot at pixel 16, the
            // same on both axes here.
            EXPECT_EQ(Vector4f(50, 16, 50, 16), rd.uvTransform);
            const std::vector<Vector3f> positions = Positions(sprite);
            ASSERT_EQ(4u, positions.size());
            // The quad's left edge is 16 pixels left of the pivot, -16 / 50 = -0.32, and its right
            // edge 48 pixels to the right, 48 / 50 = 0.96.
            EXPECT_NEAR(-0.32f, positions[0].x, 1e-6f);
            EXPECT_NEAR(0.96f, positions[1].x, 1e-6f);
            // Two triangles that share the diagonal between vertices 1 and 2.
            EXPECT_EQ((std::vector<uint16_t>{ 0, 1, 2, 2, 1, 3 }), Indices(sprite));
        }
    };

    TEST_F(SpriteTransferTests, BothReadersBringBackWhatWasWritten)
    {
        Sprite* source = MakeFullSprite();
        // Taken from the source before storing, so both loads are held to the reference that was
        // written.
        const int32_t textureID = source->GetRenderData().texture.GetInstanceID();
        Stored stored = StoreObject(*source);
        // Each reader fills a fresh sprite, so no value can be left over from the source or from
        // the other reader.
        Sprite* streamed = MakeSprite();
        DeserializeObjectFromBytes(*streamed, stored.bytes, 0);
        ExpectFull(*streamed, textureID);
        Sprite* checked = MakeSprite();
        // Besides the fields, the checked read has to report the full stored size. A field it
        // skipped or read at the wrong width could otherwise go unnoticed at the end of the data.
        EXPECT_EQ(stored.bytes.size(), CheckedReadInto(*checked, stored));
        ExpectFull(*checked, textureID);
    }

    TEST_F(SpriteTransferTests, TheLayoutNamesTypesAndFlagsEveryField)
    {
        // The added newline lets the root line be found like the others, since each search text
        // starts with one.
        const std::string tree = "\n" + DescribeObjectTypeTree(*MakeSprite());
        // Lines of the tree in order, "<type> <name>", one space of indent per level.
        const char* const expected[] = {
            "Sprite Base",
            " string m_Name",
            " Rectf m_Rect",
            " Vector2f m_Offset",
            " Vector4f m_Border",
            " float m_PixelsToUnits",
            " Vector2f m_Pivot",
            " unsigned int m_Extrude",
            " bool m_IsPolygon 1",
            " pair m_RenderDataKey",
            "  GUID first",
            "   unsigned int data[3]",
            "  SInt64 second",
            " vector m_AtlasTags",
            " PPtr<SpriteAtlas> m_SpriteAtlas",
            " SpriteRenderData m_RD",
            "  PPtr<Texture2D> texture",
            "  PPtr<Texture2D> alphaTexture",
            "  vector secondaryTextures",
            "   Array Array",
            "    SecondarySpriteTexture data",
            "     PPtr<Texture2D> texture",
            "     string name",
            "  vector m_SubMeshes",
            "  vector m_IndexBuffer",
            "  VertexData m_VertexData",
            "  vector m_Bindpose",
            "    Matrix4x4f data",
            "     float e33",
            "  Rectf textureRect",
            "  Vector2f textureRectOffset",
            "  Vector2f atlasRectOffset",
            "  unsigned int settingsRaw",
            "  Vector4f uvTransform",
            "  float downscaleMultiplier",
            " vector m_PhysicsShape",
            "   vector data",
            "     Vector2f data",
            " vector m_Bones",
            "   SpriteBone data",
            "    string name",
            "    Vector3f position",
            "    Quaternionf rotation",
            "    float length",
            "    int parentId",
        };
        // Each search starts after the previous hit, so the list checks order as well as presence.
        // Lines of the tree that are not listed may lie between two hits.
        size_t at = 0;
        for (const char* line : expected)
        {
            // The list indents one space per level and the tree two. " string m_Name" has depth 1
            // and is searched as a newline, two spaces and "string m_Name".
            const size_t depth = std::strspn(line, " ");
            const std::string text = "\n" + std::string(2 * depth, ' ') + (line + depth);
            const size_t found = tree.find(text, at);
            ASSERT_NE(std::string::npos, found) << line << "\n" << tree;
            // One past the match start is enough to skip its leading newline. The newline that
            // opens the following line stays ahead, so adjacent lines are both found.
            at = found + 1;
        }
        // Finds the first line that begins with the given text and parses the hexadecimal number
        // between "meta=" and the end of that line. The start must include the newline and the
        // indent, or a deeper field of the same name could match.
        auto flagsOf = [&](const std::string& start) {
            const size_t line = tree.find(start);
            const size_t meta = tree.find("meta=", line);
            return std::stoul(tree.substr(meta + 5, tree.find('\n', meta) - meta - 5), nullptr, 16);
        };
        // Masking tests the one bit and leaves the other flags of the field free to change.
        EXPECT_EQ(0x200000u, flagsOf("\n  Vector2f m_Offset") & 0x200000u);
        EXPECT_EQ(0x200000u, flagsOf("\n  Vector2f m_Pivot") & 0x200000u);
        EXPECT_EQ(0x4000u, flagsOf("\n  bool m_IsPolygon") & 0x4000u);
        EXPECT_EQ(1u, flagsOf("\n    vector m_SubMeshes") & 1u);
        EXPECT_EQ(1u, flagsOf("\n    VertexData m_VertexData") & 1u);
        // The trailing space closes the version, so "v2" cannot match a longer number such as
        // "v20".
        EXPECT_NE(std::string::npos, tree.find("\n  Rectf m_Rect 16 #5 v2 "));
        EXPECT_NE(std::string::npos, tree.find("\n  SpriteRenderData m_RD -1 #41 v3 "));
        EXPECT_NE(std::string::npos, tree.find("SubMesh data 48 #62 v2 ") );
    }

    // Render data of the first form: vertices with coordinates and 16-bit indices in arrays.
    struct OldVertex
    {
        Vector3f pos;
        Vector2f uv;
        static const char* GetTypeString() { return "SpriteVertex"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(pos, "pos");
            transfer.Transfer(uv, "uv");
        }
    };
    // A default element puts full weight on bone 2, so resize_initialized alone gives the tests
    // usable skin data.
    struct OldSkin
    {
        float weight[4] = { 1, 0, 0, 0 };
        int32_t boneIndex[4] = { 2, 0, 0, 0 };
        static const char* GetTypeString() { return "BoneWeights4"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Just the first weight and the first index are written. The other three of each array
            // exist in memory but not in the stored bytes.
            transfer.Transfer(weight[0], "weight[0]");
            transfer.Transfer(boneIndex[0], "boneIndex[0]");
        }
    };
    // Writes the old layout under the type name of today's render data, so the checked read treats
    // it as an earlier version of the same type and converts it by field name.
    struct OldRenderData
    {
        int16_t version = 1;
        dynamic_array<OldVertex> vertices{ kMemTempAlloc };
        dynamic_array<uint16_t> indices{ kMemTempAlloc };
        dynamic_array<OldSkin> skin{ kMemTempAlloc };
        static const char* GetTypeString() { return "SpriteRenderData"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The version is declared ahead of the fields, as part of the type the stored layout
            // describes.
            transfer.SetVersion(version);
            transfer.Transfer(vertices, "vertices");
            transfer.Transfer(indices, "indices");
            transfer.Transfer(skin, "m_SourceSkin");
        }
    };

    TEST_F(SpriteTransferTests, TheFirstFormsVerticesAndIndicesBecomeOneSubMeshAndItsSkinTheBlendChannels)
    {
        struct Case
        {
            const char* name;
            size_t skinCount;
            bool blendChannels;
        };
        // Four skin entries match the four vertices and become blend channels. Three cannot be
        // paired with them, so the skin is dropped while the mesh still loads.
        const Case cases[] = { { "skin of every vertex", 4, true }, { "skin of another length", 3, false } };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            OldRenderData old;
            // Every vertex gets its own x and u, so the copy can be checked at one vertex: vertex
            // 3 has u = 0.25 * 3 = 0.75.
            for (int i = 0; i < 4; ++i)
                old.vertices.push_back(OldVertex{ Vector3f(float(i), 1, 0), Vector2f(0.25f * i, 1) });
            for (uint16_t index : { 0, 1, 2, 2, 1, 3 })
                old.indices.push_back(index);
            old.skin.resize_initialized(c.skinCount);
            Stored stored = Store(old);
            SpriteRenderData read;
            // The old layout has no submesh list, so the single submesh checked below has to be
            // built from the arrays: 6 indices over 4 vertices.
            CheckedReadValue(stored, read);
            const SharedMeshData& shared = *read.GetSharedData();
            ASSERT_EQ(1u, shared.subMeshes.size());
            EXPECT_EQ(6u, shared.subMeshes[0].indexCount);
            EXPECT_EQ(4u, shared.subMeshes[0].vertexCount);
            EXPECT_EQ(kPrimitiveTriangles, shared.subMeshes[0].topology);
            EXPECT_EQ(4u, shared.GetVertexData().GetVertexCount());
            EXPECT_TRUE(read.IsMeshSound());
            // Takes a reference that the Release at the end of the loop body gives back.
            SharedMeshData* mesh = read.AcquireSharedData();
            uint32_t stride = 0;
            // Asks for exactly two floats per vertex, so null means the channel is absent or has
            // another format. The call also sets stride, which the copy below needs.
            const uint8_t* uvs = mesh->GetVertexData().GetChannelDataIfFormat(kShaderChannelTexCoord0, kVertexFormatFloat, 2, stride);
            ASSERT_NE(nullptr, uvs);
            Vector2f uv;
            // Vertices may be interleaved, so vertex 3 is reached by three strides and not by
            // three times the size of a Vector2f.
            std::memcpy(&uv, uvs + 3 * stride, sizeof(uv));
            EXPECT_EQ(Vector2f(0.75f, 1), uv);
            EXPECT_EQ(c.blendChannels, mesh->GetVertexData().HasChannel(kShaderChannelBlendWeights));
            EXPECT_EQ(c.blendChannels, mesh->GetVertexData().HasChannel(kShaderChannelBlendIndices));
            SharedObject::Release(mesh);
        }
    }

    TEST_F(SpriteTransferTests, OnlyAReadUnderTheRebuildFlagsAloneMarksTheRenderDataDirty)
    {
        Sprite* source = MakeQuadSprite(MakeTexture(8, 8, AllOpaque));
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        SerializeObjectToBytes(*source, bytes, 0);
        // The third value adds one bit to the rebuild flags. Sprite::Transfer compares the flags
        // for equality, so that read must not mark the data dirty; a test for contained bits
        // would.
        const uint32_t flags[] = { 0, Sprite::kRebuildOnReadFlags, Sprite::kRebuildOnReadFlags | 1 };
        const bool dirty[] = { false, true, false };
        for (int i = 0; i < 3; ++i)
        {
            Sprite* target = MakeQuadSprite(MakeTexture(8, 8, AllOpaque));
            // The target must be ready before the read. Otherwise a sprite that was not ready to
            // begin with would pass for one the read had marked dirty.
            ASSERT_TRUE(target->PrepareRenderData(true));
            ASSERT_TRUE(target->IsRenderDataReady());
            DeserializeObjectFromBytes(*target, bytes, flags[i]);
            EXPECT_EQ(!dirty[i], target->IsRenderDataReady()) << flags[i];
        }
    }

    // Each case breaks one rule of a quad with 4 vertices and 6 two-byte indices, 12 bytes in all,
    // and stores it through the ordinary transfer. Both readers must then report it once and leave
    // an empty mesh.
    TEST_F(SpriteTransferTests, StoredRenderDataADrawCannotReadLoadsEmptyWithOneErrorNamingTheSprite)
    {
        struct Damage
        {
            const char* name;
            // A plain function pointer is enough because the lambdas in the table capture nothing.
            void (*apply)(Sprite& sprite, SharedMeshData& shared);
        };
        // Numbers are picked to isolate the rule. Seven indices need 14 of 12 bytes; first byte 4
        // ends at 16. The odd first byte comes with 5 indices, ending at 1 + 10 = 11, so only its
        // oddness is wrong. Byte 2 starts the second index, which becomes 4, one past the last
        // vertex. Base vertex 1 lifts index 3 to 4, and first vertex 1 with 4 vertices ends at 5.
        const Damage damages[] = {
            { "no submesh", [](Sprite&, SharedMeshData& m) { m.subMeshes.clear(); } },
            { "two submeshes", [](Sprite&, SharedMeshData& m) { m.subMeshes.push_back(m.subMeshes[0]); } },
            { "index count past the buffer", [](Sprite&, SharedMeshData& m) { m.subMeshes[0].indexCount = 7; } },
            { "first byte past the buffer", [](Sprite&, SharedMeshData& m) { m.subMeshes[0].firstByte = 4; } },
            { "odd first byte", [](Sprite&, SharedMeshData& m) { m.subMeshes[0].firstByte = 1; m.subMeshes[0].indexCount = 5; } },
            { "odd index bytes", [](Sprite&, SharedMeshData& m) { m.indexBuffer.push_back(0); } },
            { "index past the vertices", [](Sprite&, SharedMeshData& m) { m.indexBuffer[2] = 4; } },
            { "index past the vertices after the submesh", [](Sprite&, SharedMeshData& m) { m.indexBuffer.push_back(4); m.indexBuffer.push_back(0); } },
            { "base vertex past the vertices", [](Sprite&, SharedMeshData& m) { m.subMeshes[0].baseVertex = 1; } },
            { "vertex range past the vertices", [](Sprite&, SharedMeshData& m) { m.subMeshes[0].firstVertex = 1; } },
        };
        for (const Damage& damage : damages)
        {
            SCOPED_TRACE(damage.name);
            Sprite* source = MakeQuadSprite(MakeTexture(8, 8, AllOpaque));
            source->SetName("hostile");
            // The damage has to reach the data the source itself holds, because StoreObject writes
            // from there. The reference is released once the edit is done.
            SharedMeshData* shared = source->GetRenderData().AcquireUniqueSharedData();
            damage.apply(*source, *shared);
            SharedObject::Release(shared);
            Stored stored = StoreObject(*source);
            for (int reader = 0; reader < 2; ++reader)
            {
                Sprite* read = MakeSprite();
                // Created after the sprite and inside the loop, so the count covers this one load.
                TestLogCapture log;
                if (reader == 0)
                    DeserializeObjectFromBytes(*read, stored.bytes, 0);
                else
                    CheckedReadInto(*read, stored);
                ASSERT_EQ(1u, log.Count());
                // The reading sprite was never given this name. It comes from the stored bytes,
                // which works because the check runs at the end of the transfer, after the name
                // has been read.
                EXPECT_NE(std::string::npos, log.Messages()[0].find("Sprite 'hostile'"));
                const SharedMeshData& loaded = *read->GetRenderData().GetSharedData();
                EXPECT_EQ(0u, loaded.GetVertexData().GetVertexCount());
                EXPECT_TRUE(loaded.indexBuffer.empty());
                // An empty mesh still has one submesh, with no indices. A list without any submesh
                // is itself one of the rejected cases above.
                ASSERT_EQ(1u, loaded.subMeshes.size());
                EXPECT_EQ(0u, loaded.subMeshes[0].indexCount);
            }
        }
    }

    TEST_F(SpriteTransferTests, AStoredPixelsPerUnitThatIsNoPositiveNumberLoadsEmptyAt100)
    {
        // Zero and -1 are finite but not positive, infinity is positive but not finite, and NaN
        // fails both halves of the test.
        const float values[] = { 0.f, -1.f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() };
        for (float value : values)
        {
            Sprite* source = MakeQuadSprite(MakeTexture(8, 8, AllOpaque));
            // The value is patched into the bytes after a sound sprite was stored. The sprite must
            // stay unnamed: a name would lengthen the prefix and move the float away from byte 4 +
            // 16 + 8 + 16 = 44.
            Stored stored = StoreObject(*source);
            // The value follows the name ("", 4 bytes), the rectangle, offset and border.
            std::memcpy(stored.bytes.data() + 4 + 16 + 8 + 16, &value, sizeof(value));
            Sprite* read = MakeSprite();
            TestLogCapture log;
            DeserializeObjectFromBytes(*read, stored.bytes, 0);
            EXPECT_EQ(1u, log.Count()) << value;
            // The mesh alone being cleared is not enough: the bad value must be replaced too, as
            // later calculations divide by it.
            EXPECT_EQ(100.f, read->GetPixelsToUnits());
            EXPECT_TRUE(Indices(*read).empty());
            EXPECT_TRUE(std::isfinite(read->GetBounds().GetExtent().x));
        }
    }
}
