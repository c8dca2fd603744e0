#pragma once
// SharedMaterialData: what a draw reads of a material: its values as the shader sees them, its
// keywords, tags and disabled passes, and the state key and shadow-caster hash. Counted: the
// material holds one reference and each draw that uses it another; the material copies the data
// before it changes it while anybody else holds it, so a draw reads a snapshot without a lock.

#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Threads/SharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <utility>

class Shader;
class ShaderPass;
class ShaderSubProgram;
struct ShaderPassContext;

class SharedMaterialData : public SharedObject
{
public:
    explicit SharedMaterialData(MemLabelId label);
    SharedMaterialData(MemLabelId label, const SharedMaterialData& source);

    // Inserts or replaces the tag (value above 0), or removes it.
    void SetTag(int32_t tag, int32_t value);
    int32_t GetTag(int32_t tag) const;

    Shader* m_Shader = nullptr;
    ShaderPropertySheet m_Properties;
    ShaderKeywordSet m_Keywords;
    uint32_t m_ShadowCasterHash = 0;
    uint32_t m_StateKeyHash = 0;
    bool m_PropertiesValid = false;
    bool m_InstancingEnabled = false;
    bool m_HashesDirty = false;
    int32_t m_OwnerInstanceID = 0;
    dynamic_array<int32_t> m_DisabledPasses;
    // Sorted by tag id, one entry per tag.
    dynamic_array<std::pair<int32_t, int32_t>> m_Tags;
};

// Applies the pass for a draw with data acquired earlier: the data's keywords join the
// context's for the call; nothing is built or recomputed.
int32_t ApplySharedMaterialPass(const SharedMaterialData& data, ShaderPassContext& context, const Shader* shader, ShaderPass& pass, ShaderSubProgram** outVariants);
