#include "Runtime/Shaders/SharedMaterialData.h"

#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"

SharedMaterialData::SharedMaterialData(MemLabelId label)
    : SharedObject(label), m_Properties(label), m_DisabledPasses(label), m_Tags(label)
{
}

SharedMaterialData::SharedMaterialData(MemLabelId label, const SharedMaterialData& source)
    : SharedObject(label), m_Shader(source.m_Shader), m_Properties(label, source.m_Properties), m_Keywords(source.m_Keywords),
      m_ShadowCasterHash(source.m_ShadowCasterHash), m_StateKeyHash(source.m_StateKeyHash), m_PropertiesValid(source.m_PropertiesValid),
      m_InstancingEnabled(source.m_InstancingEnabled), m_HashesDirty(source.m_HashesDirty), m_OwnerInstanceID(source.m_OwnerInstanceID),
      m_DisabledPasses(label), m_Tags(label)
{
    m_DisabledPasses = source.m_DisabledPasses;
    m_Tags = source.m_Tags;
}

void SharedMaterialData::SetTag(int32_t tag, int32_t value)
{
    size_t i = 0;
    while (i < m_Tags.size() && m_Tags[i].first < tag)
        ++i;
    const bool present = i < m_Tags.size() && m_Tags[i].first == tag;
    if (value > 0)
    {
        if (present)
            m_Tags[i].second = value;
        else
            m_Tags.insert(m_Tags.begin() + i, std::make_pair(tag, value));
    }
    else if (present)
        m_Tags.erase(m_Tags.begin() + i);
}

int32_t SharedMaterialData::GetTag(int32_t tag) const
{
    for (const auto& entry : m_Tags)
        if (entry.first == tag)
            return entry.second;
    return 0;
}

int32_t ApplySharedMaterialPass(const SharedMaterialData& data, ShaderPassContext& context, const Shader* shader, ShaderPass& pass, ShaderSubProgram** outVariants)
{
    const ShaderKeywordSet kept = context.m_Keywords;
    context.m_Keywords |= data.m_Keywords;
    const int32_t result = pass.ApplyPass(int32_t(data.m_StateKeyHash), &data.m_Properties, context, shader, outVariants);
    context.m_Keywords = kept;
    return result;
}
