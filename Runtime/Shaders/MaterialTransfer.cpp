// The stored material (version 6) and its saved properties (version 3), in every transfer kind.
// In files tags, tag values and property names are strings; in memory they are ids.

#include "Runtime/Shaders/Material.h"

#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeMapField.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SerializedShaderTransfer.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace
{
    constexpr uint32_t kScaleOffsetMetaFlag = 0x200000;

    // Version 2 stored a property name as this record.
    struct LegacyPropertyName
    {
        core::string name;
        static const char* GetTypeString() { return "FastPropertyName"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(name, "name"); }
    };

    // Gives a texture entry its stored shape. The order of reference, scale and offset is the
    // layout itself, since the plain stream reader takes fields by position.
    struct StoredTexEnv
    {
        TrelmTexEnv env;
        static const char* GetTypeString() { return "TrelmTexEnv"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(env.m_Texture, "m_Texture");
            transfer.Transfer(env.m_Scale, "m_Scale", kScaleOffsetMetaFlag);
            transfer.Transfer(env.m_Offset, "m_Offset", kScaleOffsetMetaFlag);
        }
    };

    // One stored map entry, with the key as a name string. The same code reads the older form in
    // which the key was a record.
    template<class V>
    struct SavedPair
    {
        core::string first;
        V second;
        static const char* GetTypeString() { return "pair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(first, "first");
            if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
            {
                // In version 2 data "first" is a record, so reading it as a string leaves the name
                // empty, and the field is then read again as that record. A key that is really an
                // empty string also comes through here and stays empty. Just the checked reader
                // does this, as it is the one that matches fields against the stored tree.
                if (first.empty())
                {
                    LegacyPropertyName legacy;
                    transfer.Transfer(legacy, "first");
                    first = legacy.name;
                }
            }
            transfer.Transfer(second, "second");
        }
    };

    // Converts a map value for storing: floats and colours pass through unchanged, and the
    // specialization below wraps a texture entry.
    template<class Stored, class Value>
    Stored ToStored(const Value& value) { return value; }
    template<>
    StoredTexEnv ToStored<StoredTexEnv, TrelmTexEnv>(const TrelmTexEnv& value) { return StoredTexEnv{value}; }

    // The way back from ToStored. The overloads that return references point into the pair, so the
    // pair must outlive the use; the map copies the value while it does.
    const TrelmTexEnv& FromStored(const StoredTexEnv& stored) { return stored.env; }
    float FromStored(float value) { return value; }
    const ColorRGBAf& FromStored(const ColorRGBAf& value) { return value; }

    // Turns an id back into its property name; the caller copies the text at once.
    const char* SavedPropertyName(int32_t id)
    {
        FastPropertyName name;
        name.index = id;
        return name.GetName();
    }

    // One saved map: written in property-name order; a read empties it and keeps the first
    // entry of each name; data without the field leaves it as it is.
    template<class Stored, class TransferFunction, class Map>
    void TransferSavedMap(TransferFunction& transfer, Map& map, const char* name)
    {
        typedef SavedPair<Stored> Pair;
        dynamic_array<Pair> pairs(kMemTempAlloc);
        // The map is ordered by id, and ids depend on the order in which names were first asked
        // for. Sorting by name makes the bytes the same from run to run.
        if constexpr (TransferFunction::kIsWriting)
        {
            for (const auto& entry : map)
                pairs.push_back(Pair{core::string(SavedPropertyName(entry.first)), ToStored<Stored>(entry.second)});
            std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return std::strcmp(a.first.c_str(), b.first.c_str()) < 0; });
        }
        MapField<Pair> field{&pairs};
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        {
            // A result of 0 means the stored data has no such field. Returning here, before the
            // clear below, is what leaves the map as it was.
            if (transfer.OpenField(name, MapField<Pair>::GetTypeString(), nullptr, true) == 0)
                return;
            field.Transfer(transfer);
            transfer.CloseField();
        }
        else
            transfer.Transfer(field, name);
        if constexpr (TransferFunction::kIsReading)
        {
            // Clearing makes a read replace the old contents, not merge with them. emplace does
            // nothing for a key already present, so of two "_Color" entries, red then green, red
            // stays.
            map.clear();
            for (const Pair& pair : pairs)
            {
                FastPropertyName id;
                id.Init(pair.first.c_str());
                map.emplace(id.index, FromStored(pair.second));
            }
        }
    }
}

template<class TransferFunction>
void TrelmPropertySheet::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    // Remapping changes references in place, so it walks the live map; going through the temporary
    // pairs would change copies. Floats and colours hold no references and are skipped.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapper>)
    {
        for (auto& entry : m_TexEnvs)
            transfer.Transfer(entry.second.m_Texture, "m_Texture");
        return;
    }
    else
    {
        TransferSavedMap<StoredTexEnv>(transfer, m_TexEnvs, "m_TexEnvs");
        TransferSavedMap<float>(transfer, m_Floats, "m_Floats");
        TransferSavedMap<ColorRGBAf>(transfer, m_Colors, "m_Colors");
    }
}

// The template's body is in this file, so the transfer kinds that other files use are instantiated
// here; a new kind needs its own line.
template void TrelmPropertySheet::Transfer(BinaryStreamWrite&);
template void TrelmPropertySheet::Transfer(BinaryStreamRead&);
template void TrelmPropertySheet::Transfer(SafeBinaryRead&);
template void TrelmPropertySheet::Transfer(TypeTreeBuilder&);
template void TrelmPropertySheet::Transfer(PPtrRemapper&);

// Merges the shader's defaults into the saved properties ahead of a write. It does nothing when
// the shared data already has valid properties, or when there is no shader or the shader isn't
// built.
void Material::AddMissingShaderProperties()
{
    if (m_SharedMaterialData != nullptr && m_SharedMaterialData->m_PropertiesValid)
        return;
    const Shader* shader = ResolveShader();
    if (shader != nullptr && shader->GetShaderImpl() != nullptr)
        m_SavedProperties.AddMissingFromSheet(shader->GetShaderImpl()->defaultProperties);
}

// Replaces the tags and disabled passes with those just read, turning names into ids. The shared
// data must first exist and then be unshared, so that anyone else holding it keeps the old tags.
void Material::ReadStoredTags(const std::map<core::string, core::string, CStringLess>& tags, const dynamic_array<core::string>& passes)
{
    EnsureSharedData();
    UnshareMaterialData();
    SharedMaterialData& data = *m_SharedMaterialData;
    data.m_Tags.clear();
    for (const auto& entry : tags)
    {
        // A stored empty value enters as value 0 (SetTag would remove the tag).
        const int32_t tag = ShaderTags::FindTagID(entry.first.c_str());
        const int32_t value = ShaderTags::FindTagID(entry.second.c_str());
        bool replaced = false;
        // Keeps one entry for an id: a name that leads to an id already in the list overwrites its
        // value.
        for (auto& existing : data.m_Tags)
            if (existing.first == tag)
            {
                existing.second = value;
                replaced = true;
            }
        if (!replaced)
        {
            // Keeps the list in ascending id order. With ids 3 and 9 present, inserting 5 stops at
            // index 1 and gives 3, 5, 9.
            size_t i = 0;
            while (i < data.m_Tags.size() && data.m_Tags[i].first < tag)
                ++i;
            data.m_Tags.insert(data.m_Tags.begin() + i, std::make_pair(tag, value));
        }
    }
    data.m_DisabledPasses.clear();
    for (const core::string& pass : passes)
        data.m_DisabledPasses.push_back(ShaderTags::FindTagID(pass.c_str()));
}

// The order of the calls is the stored layout, so moving, adding or removing one changes the
// format for the plain stream reader and writer together.
template<class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    constexpr bool kRemapping = std::is_same_v<TransferFunction, PPtrRemapper>;
    constexpr bool kSafeRead = std::is_same_v<TransferFunction, SafeBinaryRead>;
    transfer.SetVersion(6);
    // Has to come before the saved properties are transferred, so that the added defaults are part
    // of what is written.
    if constexpr (std::is_same_v<TransferFunction, BinaryStreamWrite>)
        AddMissingShaderProperties();
    Super::Transfer(transfer);
    transfer.Transfer(m_Shader, "m_Shader");
    if constexpr (kRemapping)
    {
        // Beyond what the base class transfers, the references are the shader above and the
        // textures in the saved properties, so a remap ends here.
        m_SavedProperties.Transfer(transfer);
        return;
    }
    else
    {
        // Data of version 3 or lower skips this field and the member keeps its current value. The
        // test is made for the checked reader alone; the other kinds transfer the field
        // unconditionally.
        bool keywords = true;
        if constexpr (kSafeRead)
            keywords = !transfer.IsVersionSmallerOrEqual(3);
        if (keywords)
            transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
        transfer.Align();
        transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
        transfer.Transfer(m_EnableInstancingVariants, "m_EnableInstancingVariants");
        transfer.Transfer(m_DoubleSidedGI, "m_DoubleSidedGI");
        transfer.Align();
        transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");

        std::map<core::string, core::string, CStringLess> tags;
        dynamic_array<core::string> passes(kMemTempAlloc);
        if constexpr (TransferFunction::kIsWriting)
        {
            // A material with no shared data yet writes an empty tag map and an empty pass list.
            if (m_SharedMaterialData != nullptr)
            {
                for (const auto& tag : m_SharedMaterialData->m_Tags)
                    tags.emplace(ShaderTags::GetTagName(tag.first), ShaderTags::GetTagName(tag.second));
                for (int32_t pass : m_SharedMaterialData->m_DisabledPasses)
                    passes.push_back(ShaderTags::GetTagName(pass));
            }
        }
        TransferFirstWinsMap<core::string>(transfer, tags, "stringTagMap");
        transfer.Transfer(passes, "disabledShaderPasses");
        transfer.Align();
        // Runs after both temporaries are filled, because it replaces tags and passes together.
        if constexpr (TransferFunction::kIsReading)
            ReadStoredTags(tags, passes);
        transfer.Transfer(m_SavedProperties, "m_SavedProperties");
    }
}
TRELM_IMPLEMENT_SERIALIZE(Material)
