// The data builder's variant collections: the records it makes (one per shader, keywords
// resolved), what it refuses, the graphics settings' list, and a collection and the settings
// listing it stored and read back.
#include "Tools/DataBuilder/ShaderVariantCollectionWriter.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Quality/ShaderVariantCollection.h"
#include "Runtime/Shaders/Shader.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Objects are remembered by instance ID and destroyed in the destructor, which also runs when
    // an ASSERT leaves a test early.
    class ShaderVariantCollectionWriterTests : public ::testing::Test
    {
    protected:
        ~ShaderVariantCollectionWriterTests() override
        {
            // Looking the ID up again, instead of keeping a pointer, lets an object that no longer
            // resolves be skipped.
            for (int32_t id : m_Objects)
                if (Object* object = Object::IDToPointer(id))
                    Object::DestroyObject(object);
        }

        template<class T>
        T& Make()
        {
            T* object = CreateObjectFromCode<T>();
            m_Objects.push_back(object->GetInstanceID());
            return *object;
        }

        // Null passes straight through, so a call that is expected to be refused can be wrapped in
        // the same way as one that succeeds.
        ShaderVariantCollection* Keep(ShaderVariantCollection* collection)
        {
            if (collection != nullptr)
                m_Objects.push_back(collection->GetInstanceID());
            return collection;
        }

        std::vector<int32_t> m_Objects;
    };

    // The list runs unlit, lit, unlit. Two records must come out, with unlit first because it was
    // listed first, and its third-listed variant must join the record it already has.
    TEST_F(ShaderVariantCollectionWriterTests, OneRecordPerShaderInTheOrderTheyAreFirstListed)
    {
        Shader& lit = Make<Shader>();
        Shader& unlit = Make<Shader>();
        std::string error;
        ShaderVariantCollection* collection =
            Keep(WriteShaderVariantCollection("Warm", { { &unlit, "", 0 }, { &lit, "INSTANCING_ON", 14 }, { &unlit, "INSTANCING_ON", 3 } }, &error));
        ASSERT_NE(nullptr, collection) << error;
        EXPECT_EQ("Warm", std::string(collection->GetName()));
        const auto& shaders = collection->GetShaders();
        ASSERT_EQ(2u, shaders.size());
        EXPECT_EQ(unlit.GetInstanceID(), shaders[0].shader.GetInstanceID());
        ASSERT_EQ(2u, shaders[0].variants.size());
        EXPECT_EQ(3, shaders[0].variants[1].passType);
        // INSTANCING_ON is expected at keyword index 25, which shows that the name was resolved to
        // an index and not just stored.
        EXPECT_TRUE(shaders[0].variants[1].keywordSet.IsEnabled(25));
        EXPECT_TRUE(shaders[0].variants[0].keywordSet.IsEmpty());
        EXPECT_EQ(lit.GetInstanceID(), shaders[1].shader.GetInstanceID());
        // 14 is the highest light mode the writer accepts, so this also covers the upper end of
        // the range.
        EXPECT_EQ(14, shaders[1].variants[0].passType);
    }

    TEST_F(ShaderVariantCollectionWriterTests, MissingShadersLightModesPastTheTableAndLooseSpacesAreRefused)
    {
        Shader& shader = Make<Shader>();
        struct Case
        {
            ShaderVariantDef variant;
            const char* error;
        };
        // Light modes 15 and -1 lie just outside the two ends of the range. The keyword cases
        // cover a leading space, a double space, a tab and a trailing space.
        const Case cases[] = {
            { { nullptr, "", 0 }, "Shader variant collection \"C\": variant 1 has no shader" },
            { { &shader, "", 15 }, "Shader variant collection \"C\": variant 1 has a light mode outside 0-14" },
            { { &shader, "", -1 }, "Shader variant collection \"C\": variant 1 has a light mode outside 0-14" },
            { { &shader, " A", 0 }, "Shader variant collection \"C\": variant 1 has keywords that are not names separated by single spaces" },
            { { &shader, "A  B", 0 }, "Shader variant collection \"C\": variant 1 has keywords that are not names separated by single spaces" },
            { { &shader, "A\tB", 0 }, "Shader variant collection \"C\": variant 1 has keywords that are not names separated by single spaces" },
            { { &shader, "A ", 0 }, "Shader variant collection \"C\": variant 1 has keywords that are not names separated by single spaces" },
        };
        for (const Case& c : cases)
        {
            std::string error;
            // A valid variant precedes the faulty one, so the message must say variant 1, counted
            // from zero, and one good entry must not be enough to get a collection.
            EXPECT_EQ(nullptr, Keep(WriteShaderVariantCollection("C", { { &shader, "A B", 0 }, c.variant }, &error))) << c.error;
            EXPECT_EQ(c.error, error);
        }
    }

    TEST_F(ShaderVariantCollectionWriterTests, TheSettingsListACollectionOnceAndKeepItWhenStored)
    {
        Shader& shader = Make<Shader>();
        // Passing null for the error is allowed; the assertion below then has no text to print.
        ShaderVariantCollection* collection = Keep(WriteShaderVariantCollection("Preloaded", { { &shader, "INSTANCING_ON", 2 } }, nullptr));
        ASSERT_NE(nullptr, collection);
        GraphicsSettings& settings = Make<GraphicsSettings>();
        AddPreloadedShaders(settings, *collection);
        // The repeated call is what is tested: the list must still hold one entry.
        AddPreloadedShaders(settings, *collection);
        ASSERT_EQ(1u, settings.m_PreloadedShaders.size());

        Stored storedSettings = StoreObject(settings);
        // Reading into a second settings object means the list checked below can only have come
        // from the stored data.
        GraphicsSettings& readSettings = Make<GraphicsSettings>();
        CheckedReadInto(readSettings, storedSettings);
        ASSERT_EQ(1u, readSettings.m_PreloadedShaders.size());
        EXPECT_EQ(collection->GetInstanceID(), readSettings.m_PreloadedShaders[0].GetInstanceID());

        Stored storedCollection = StoreObject(*collection);
        ShaderVariantCollection& readCollection = Make<ShaderVariantCollection>();
        CheckedReadInto(readCollection, storedCollection);
        // AwakeFromLoad follows the read and precedes the checks, so the keyword set is examined
        // in its state after loading.
        readCollection.AwakeFromLoad(kDidLoadFromDisk);
        ASSERT_EQ(1u, readCollection.GetShaders().size());
        ASSERT_EQ(1u, readCollection.GetShaders()[0].variants.size());
        EXPECT_EQ(2, readCollection.GetShaders()[0].variants[0].passType);
        EXPECT_TRUE(readCollection.GetShaders()[0].variants[0].keywordSet.IsEnabled(25));
    }
}
