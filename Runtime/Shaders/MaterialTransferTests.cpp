/*
 * Stores objects to bytes and reads them back through the checked test helpers, to pin down the
 * material's stored form. One test sends a whole material through and also searches the raw bytes
 * to see the order in which the maps were written. The other writes a property sheet in the old
 * version 2 shape, using the small structs below, and reads it into the current
 * TrelmPropertySheet.
 */
#include "Runtime/Shaders/Material.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeMapField.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // Built from the iterator range so that zero bytes in the data don't end the string; the test
    // can then use find on it.
    std::string Bytes(const Stored& stored) { return std::string(stored.bytes.begin(), stored.bytes.end()); }

    // The saved properties as version 2 stored them: keys as {"name": ...} records.
    struct OldName
    {
        core::string name;
        static const char* GetTypeString() { return "FastPropertyName"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(name, "name"); }
    };
    template<class V>
    struct OldPair
    {
        OldName first;
        V second;
        static const char* GetTypeString() { return "pair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(first, "first");
            transfer.Transfer(second, "second");
        }
    };
    // Reports the same type name as the current sheet but version 2, and keeps its entries in
    // arrays so that a key can be repeated. It has no "m_TexEnvs" field, which also covers reading
    // data that lacks one of the maps.
    struct OldSheet
    {
        dynamic_array<OldPair<float>> floats{kMemTempAlloc};
        dynamic_array<OldPair<ColorRGBAf>> colors{kMemTempAlloc};
        static const char* GetTypeString() { return "TrelmPropertySheet"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(2);
            MapField<OldPair<float>> floatField{&floats};
            MapField<OldPair<ColorRGBAf>> colorField{&colors};
            transfer.Transfer(floatField, "m_Floats");
            transfer.Transfer(colorField, "m_Colors");
        }
    };

    TEST(MaterialTransferTests, AWrittenMaterialReadsBackWithItsMapsInNameOrder)
    {
        // Ids in the opposite order of the names.
        const int32_t zeta = GetPropertyId("_TransferZeta");
        const int32_t alpha = GetPropertyId("_TransferAlpha");
        Material* material = CreateObjectFromCode<Material>();
        material->SetName("Stored");
        material->GetSavedProperties().m_Floats[zeta] = 1.0f;
        material->GetSavedProperties().m_Floats[alpha] = 2.0f;
        material->GetSavedProperties().m_Colors[alpha] = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
        // Indexing creates the entry with its default scale, and just the offset is set; the scale
        // of 1 checked after the read comes from that default.
        material->GetSavedProperties().m_TexEnvs[zeta].m_Offset = Vector2f(0.5f, 0.25f);
        // Given out of alphabetical order on purpose of the check below, which expects the keyword
        // string back exactly as set.
        material->SetShaderKeywordString("B_KEY A_KEY");
        material->SetCustomRenderQueue(2450);
        material->SetTag("RenderType", "Transparent");
        Stored stored = Store(*material, "Material");
        const std::string bytes = Bytes(stored);
        // The textures hold only zeta; among the floats alpha comes first.
        const size_t texture = bytes.find("_TransferZeta");
        ASSERT_NE(std::string::npos, texture);
        // The texture map is written first, so the first "_TransferZeta" belongs to it. Searching
        // on from there, the next names are those of the floats. In id order zeta would come
        // before alpha and the comparison would fail.
        EXPECT_LT(bytes.find("_TransferAlpha", texture), bytes.find("_TransferZeta", texture + 1));

        Material* read = CreateObjectFromCode<Material>();
        // Reads into a new material, so the values checked below can't be left over from the one
        // that was written.
        CheckedReadInto(*read, stored);
        EXPECT_STREQ("Stored", read->GetName());
        EXPECT_EQ(2u, read->GetSavedProperties().m_Floats.size());
        EXPECT_EQ(2.0f, read->GetSavedProperties().m_Floats[alpha]);
        EXPECT_EQ(0.3f, read->GetSavedProperties().m_Colors[alpha].b);
        EXPECT_EQ(0.25f, read->GetSavedProperties().m_TexEnvs[zeta].m_Offset.y);
        EXPECT_EQ(1.0f, read->GetSavedProperties().m_TexEnvs[zeta].m_Scale.x);
        EXPECT_STREQ("B_KEY A_KEY", read->GetShaderKeywordString().c_str());
        EXPECT_EQ(2450, read->GetCustomRenderQueue());
        EXPECT_EQ(ShaderTags::FindTagID("Transparent"), read->GetTagID(kTagRenderType));
        Object::DestroyObject(read);
        Object::DestroyObject(material);
    }

    TEST(MaterialTransferTests, Version2KeysReadAsVersion3)
    {
        OldSheet old;
        // The nested braces build the record key first and then the value.
        old.floats.push_back({{core::string("_TransferOldFloat")}, 0.75f});
        old.colors.push_back({{core::string("_Color")}, ColorRGBAf(1, 0, 0, 1)});
        old.colors.push_back({{core::string("_Color")}, ColorRGBAf(0, 1, 0, 1)}); // a repeat: the first wins
        Stored stored = Store(old);
        TrelmPropertySheet sheet;
        CheckedReadValue(stored, sheet);
        // One float was stored and one is expected, so its record key was turned into a plain name
        // and then into the id used for the lookup.
        ASSERT_EQ(1u, sheet.m_Floats.size());
        EXPECT_EQ(0.75f, sheet.m_Floats[GetPropertyId("_TransferOldFloat")]);
        ASSERT_EQ(1u, sheet.m_Colors.size());
        // Red was stored first and has r = 1, while the repeated green has r = 0, so this value
        // shows which of the two was kept.
        EXPECT_EQ(1.0f, sheet.m_Colors[GetPropertyId("_Color")].r);
        // The field is absent from the stored data, so the new sheet's map stays empty as it
        // began.
        EXPECT_TRUE(sheet.m_TexEnvs.empty());
    }
}
