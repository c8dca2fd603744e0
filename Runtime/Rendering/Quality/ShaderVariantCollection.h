#pragma once
// ShaderVariantCollection: an asset listing shader variants to make ready before they are first
// drawn. Stored as "m_Shaders": per shader its "variants", each the keyword names joined by
// single spaces and the light-mode index ("passType", 0-14). The names are resolved to keyword
// sets through each shader's keyword maps when the collection loads (again for a shader that
// did not resolve then). Warming up draws one invisible triangle with every matching pass, so
// the device creates its programs now. Main thread.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Shader;

struct ShaderVariantRecord
{
    core::string keywords;
    int32_t passType = 0;
    // From keywords, through the shader's maps.
    ShaderKeywordSet keywordSet;

    static const char* GetTypeString() { return "ShaderVariant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ShaderVariantsOfShader
{
    PPtr<Shader> shader;
    dynamic_array<ShaderVariantRecord> variants{kMemShader};
    // The shader whose maps the variants' keyword sets were resolved with (0: not yet).
    int32_t resolvedWith = 0;

    static const char* GetTypeString() { return "ShaderInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class ShaderVariantCollection : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(ShaderVariantCollection, NamedObject)
    TRELM_DECLARE_SERIALIZE(ShaderVariantCollection)
public:
    static constexpr int32_t kClassID = 200;

    explicit ShaderVariantCollection(MemLabelId label);
    static void RegisterClass(const char* module);

    void AwakeFromLoad(int mode) override;

    // Appends a variant of shader (the keyword names separated by spaces) and resolves it.
    void AddVariant(Shader& shader, const char* keywords, int32_t passType);
    void ClearVariants() { m_Shaders.clear(); }
    const dynamic_array<ShaderVariantsOfShader>& GetShaders() const { return m_Shaders; }
    // Resolves the keyword sets of the shaders that now resolve and were not yet resolved with
    // that shader; returns the list.
    dynamic_array<ShaderVariantsOfShader>& ResolveShaders();

    // Draws each listed variant's passes once; again only when forced.
    void WarmUp(bool force = false);
    bool IsWarmedUp() const { return m_WarmedUp; }
    // Set by the warm-up (the first step, before anything draws).
    void SetWarmedUp(bool warmed) { m_WarmedUp = warmed; }

protected:
    ~ShaderVariantCollection() override;

private:
    dynamic_array<ShaderVariantsOfShader> m_Shaders;
    bool m_WarmedUp = false;
};
