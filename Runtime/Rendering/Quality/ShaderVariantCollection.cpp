/*
 * Keeps, for each shader, the keyword names and pass types to warm up, and turns the names into
 * keyword sets that the warm-up can use directly. A set has meaning just for the shader whose maps
 * produced it, so each entry remembers that shader's instance ID and is resolved again when the ID
 * differs. Resolving happens on load, when a variant is added and at the start of each walk over
 * the collection.
 */
#include "Runtime/Rendering/Quality/ShaderVariantCollection.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Quality/ShaderVariantWarmUp.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/Shader.h"

TRELM_IMPLEMENT_OBJECT_CLASS(ShaderVariantCollection)

template<class TransferFunction>
void ShaderVariantRecord::Transfer(TransferFunction& transfer)
{
    // The keyword set itself is not stored, as it depends on the shader's maps; the names are what
    // lasts.
    transfer.Transfer(keywords, "keywords");
    transfer.Transfer(passType, "passType");
}

template<class TransferFunction>
void ShaderVariantsOfShader::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(shader, "shader");
    transfer.Transfer(variants, "variants");
    // A read replaces the names, so sets resolved earlier no longer count, even if the shader is
    // the same one.
    if constexpr (!TransferFunction::kIsWriting)
        resolvedWith = 0;
}

void ShaderVariantCollection::RegisterClass(const char* module)
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<ShaderVariantCollection>("ShaderVariantCollection", "", module, kClassID));
}

ShaderVariantCollection::ShaderVariantCollection(MemLabelId label)
    : NamedObject(label)
    , m_Shaders(label)
{
}

ShaderVariantCollection::~ShaderVariantCollection() = default;

void ShaderVariantCollection::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    ResolveShaders();
}

dynamic_array<ShaderVariantsOfShader>& ShaderVariantCollection::ResolveShaders()
{
    for (ShaderVariantsOfShader& entry : m_Shaders)
    {
        Shader* shader = entry.shader.Get();
        // An entry whose shader is not there is left as it is and tried again on the next call.
        if (shader == nullptr || entry.resolvedWith == shader->GetInstanceID())
            continue;
        for (ShaderVariantRecord& variant : entry.variants)
        {
            // Starts from an empty set, so nothing resolved with another shader's maps can remain.
            variant.keywordSet = ShaderKeywordSet();
            shader->GetKeywordResolver().KeywordSetFromString(variant.keywords.c_str(), variant.keywordSet);
        }
        entry.resolvedWith = shader->GetInstanceID();
    }
    return m_Shaders;
}

void ShaderVariantCollection::AddVariant(Shader& shader, const char* keywords, int32_t passType)
{
    ShaderVariantsOfShader* entry = nullptr;
    for (ShaderVariantsOfShader& existing : m_Shaders)
        if (existing.shader.GetInstanceID() == shader.GetInstanceID())
            entry = &existing;
    if (entry == nullptr)
    {
        entry = &m_Shaders.emplace_back();
        entry->shader = PPtr<Shader>(&shader);
    }
    // Duplicates are not looked for: adding the same names and pass type twice gives two records,
    // and both are warmed.
    ShaderVariantRecord& variant = entry->variants.emplace_back();
    variant.keywords = keywords;
    variant.passType = passType;
    shader.GetKeywordResolver().KeywordSetFromString(keywords, variant.keywordSet);
    entry->resolvedWith = shader.GetInstanceID();
}

void ShaderVariantCollection::WarmUp(bool force)
{
    WarmUpVariantCollection(*this, force);
}

template<class TransferFunction>
void ShaderVariantCollection::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The warmed-up flag is not stored, so it is no part of the asset.
    transfer.Transfer(m_Shaders, "m_Shaders");
}
TRELM_IMPLEMENT_SERIALIZE(ShaderVariantCollection)
