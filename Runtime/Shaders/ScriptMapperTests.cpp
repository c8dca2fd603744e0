/*
 * Checks name searches, the choice among shaders sharing a name, and storing the map and reading
 * it back. Shaders are real objects whose names exist only in the mapper, and each test starts
 * with a mapper of its own. The fixture owns what Make creates, so a test that destroys an object
 * itself also has to take it off the fixture's list.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Serialize/SerializeMapField.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Shaders/Shader.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    class ScriptMapperTests : public ::testing::Test
    {
    protected:
        ~ScriptMapperTests() override
        {
            // Goes through the objects in the order they were made, so a mapper is destroyed
            // before the shaders added to it.
            for (Object* object : m_Objects)
                Object::DestroyObject(object);
        }

        template<class T>
        T* Make()
        {
            T* object = CreateObjectFromCode<T>();
            m_Objects.push_back(object);
            return object;
        }

        Shader* MakeShader(ScriptMapper& mapper, const char* name)
        {
            Shader* shader = Make<Shader>();
            mapper.AddShader(shader->GetInstanceID(), core::string(name));
            return shader;
        }

        // The mapper's stream bytes when written with flags.
        static dynamic_array<uint8_t> WriteWithFlags(ScriptMapper& mapper, uint32_t flags)
        {
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            MemoryCacheWriter sink(bytes);
            BinaryStreamWrite writer(flags, -2);
            writer.GetCachedWriter().InitWrite(sink);
            mapper.TransferStreamWrite(writer);
            EXPECT_TRUE(writer.GetCachedWriter().FinishWriting());
            return bytes;
        }

        static void StreamReadInto(ScriptMapper& mapper, Stored& stored)
        {
            MemoryCacheReader source(stored.bytes);
            BinaryStreamRead reader(0, kMemDefault);
            reader.InitRead(source, 0, stored.bytes.size());
            mapper.TransferStreamRead(reader);
            // Input that ends too early shows up as the reader's failed state, so it is checked
            // before the reader is closed.
            EXPECT_FALSE(reader.GetCachedReader().HasFailed());
            reader.GetCachedReader().End();
        }

        std::vector<Object*> m_Objects;
    };

    // The mapper holds current names only, so a search under an old name succeeds through the
    // second lookup in FindShader.
    TEST_F(ScriptMapperTests, OldBuiltinNamesFindTheirCurrentShader)
    {
        ScriptMapper& mapper = *Make<ScriptMapper>();
        Shader* diffuse = MakeShader(mapper, "Legacy Shaders/Diffuse");
        Shader* specular = MakeShader(mapper, "Legacy Shaders/Specular");
        Shader* skybox = MakeShader(mapper, "Skybox/6 Sided");

        EXPECT_EQ(mapper.FindShader(core::string("Diffuse")), diffuse);
        // The leading space belongs to the old name, which is why "Glossy" without it finds
        // nothing further down.
        EXPECT_EQ(mapper.FindShader(core::string(" Glossy")), specular);
        EXPECT_EQ(mapper.FindShader(core::string("RenderFX/Skybox")), skybox);
        EXPECT_EQ(mapper.FindShader(core::string("Legacy Shaders/Diffuse")), diffuse);
        // Exact and case-sensitive: no trimming, no folding.
        EXPECT_EQ(mapper.FindShader(core::string("Glossy")), nullptr);
        EXPECT_EQ(mapper.FindShader(core::string("diffuse")), nullptr);
        EXPECT_EQ(mapper.FindShader(core::string("Nowhere/Unknown")), nullptr);
        // The table is asked directly here, as the mapper holds no shader under these current
        // names.
        EXPECT_STREQ(LookupLegacyShaderName("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"), "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass");
        EXPECT_STREQ(LookupLegacyShaderName(" Diffuse (fast)"), "Legacy Shaders/Diffuse Fast");
    }

    // Both shaders share one name and are added in order, so the second wins until it is hidden or
    // destroyed. The steps build on each other: each changes the state the one before left.
    TEST_F(ScriptMapperTests, TheLastShaderOfANameWinsUnlessHiddenAsBuiltinAndGoneOnesAreSkipped)
    {
        ScriptMapper& mapper = *Make<ScriptMapper>();
        Shader* first = MakeShader(mapper, "Sprites/Default");
        Shader* second = MakeShader(mapper, "Sprites/Default");
        EXPECT_EQ(mapper.FindShader(core::string("Sprites/Default")), second);

        // 0x3D sets all five bits, so the second no longer replaces the first. 0x3C below lacks
        // bit 0 and counts as visible.
        second->SetHideFlags(0x3D);
        EXPECT_EQ(mapper.FindShader(core::string("Sprites/Default")), first);
        // Only all five bits hide it.
        second->SetHideFlags(0x3C);
        EXPECT_EQ(mapper.FindShader(core::string("Sprites/Default")), second);

        // The mapper is not told. Its entry stays, the ID no longer resolves, and the search moves
        // on to the other shader.
        Object::DestroyObject(second);
        // The second shader was made last, so it is at the end of the list; left there, it would
        // be destroyed twice. The first follows the same way.
        m_Objects.pop_back();
        EXPECT_EQ(mapper.FindShader(core::string("Sprites/Default")), first);
        Object::DestroyObject(first);
        m_Objects.pop_back();
        EXPECT_EQ(mapper.FindShader(core::string("Sprites/Default")), nullptr);
    }

    // The shaders stay alive throughout, so the stored references resolve to the same objects in
    // each mapper read.
    TEST_F(ScriptMapperTests, AStoredMapReadsBackByBothReadersAndKeepsOneNamePerShader)
    {
        ScriptMapper& written = *Make<ScriptMapper>();
        Shader* a = MakeShader(written, "A");
        Shader* b = MakeShader(written, "B");
        // This ID already has a name, so the call changes nothing and "A again" is never stored.
        written.AddShader(a->GetInstanceID(), core::string("A again"));
        written.SetPreloadShaders(true);
        Stored stored = StoreObject(written);

        for (bool checked : {false, true})
        {
            ScriptMapper& read = *Make<ScriptMapper>();
            if (checked)
                CheckedReadInto(read, stored);
            else
                StreamReadInto(read, stored);
            EXPECT_TRUE(read.GetPreloadShaders());
            EXPECT_EQ(read.FindShader(core::string("A")), a);
            EXPECT_EQ(read.FindShader(core::string("B")), b);
            EXPECT_EQ(read.FindShader(core::string("A again")), nullptr);
        }
    }

    // Compares sizes alone: the list is either in the stream or not, while the preload flag takes
    // one byte whatever its value. That lets the size measured with the flag off serve for the
    // last check, where it is on.
    TEST_F(ScriptMapperTests, TheLeaveOutFlagDropsTheListUnlessShadersPreload)
    {
        ScriptMapper& mapper = *Make<ScriptMapper>();
        MakeShader(mapper, "A");
        const size_t full = WriteWithFlags(mapper, 0).size();
        // The flag byte and its padding only.
        EXPECT_EQ(WriteWithFlags(mapper, kLeaveOutShaderList).size(), 4u);
        mapper.SetPreloadShaders(true);
        EXPECT_EQ(WriteWithFlags(mapper, kLeaveOutShaderList).size(), full);
    }
}
