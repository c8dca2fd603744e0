#pragma once
// Material: the asset renderers draw with: a shader and the values its properties take here,
// the keywords it enables, an optional queue, its own tags. Values live twice: the saved record
// (what files store and copies take) and the shared data a draw reads, which the material copies
// before changing while a draw holds it. No lock: one thread at a time.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/TrelmPropertySheet.h"

#include <cstdint>
#include <map>

class Shader;
class Texture;
class ShaderPass;
class ShaderSubProgram;
class SharedMaterialData;
struct ShaderPassContext;
struct Matrix4x4f;
struct Vector4f;

class Material : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(Material, NamedObject)
    TRELM_DECLARE_SERIALIZE(Material)
public:
    static constexpr int32_t kClassID = 21;

    explicit Material(MemLabelId label);
    static void RegisterClass(const char* module);

    void Reset() override;
    void AwakeFromLoad(int mode) override;

    // A material of the shader (which must exist), named after it.
    static Material* CreateMaterial(Shader& shader, uint32_t hideFlags);
    static Material* CreateMaterialCopy(const Material& source, uint32_t hideFlags);
    // The renderer's own copy of material, made on first request (named "... (Instance)").
    static Material* GetInstantiatedMaterial(Material& material, int32_t rendererInstanceID);
    // Every material drawing with shader takes the error shader (when loaded) instead.
    static void ReplaceShaderInAllMaterials(const Shader* shader);

    // --- Kept materials (hide flags 61), made on first request: of the shader "Standard" and
    // of "Hidden/Internal-StencilWrite" as the shader name map finds them, else of the error
    // shader; null without either. The fallback material (no shader) is made when the engine's
    // graphics start; renderers draw an empty material slot with it.
    static Material* GetBuiltinDefaultMaterial();
    static Material* GetStencilWriteMaterial();
    // The material in `kept`, else a new one of the named shader (the error shader when the data
    // has none), kept for the run and never saved or shown; made again once destroyed.
    static Material* GetOrMakeKeptMaterial(PPtr<Material>& kept, const char* shaderName, const char* name = nullptr);
    static Material* GetFallbackMaterial();

    // --- Shader ---
    // The shader, or the error shader when there is none.
    Shader* GetShader() const;
    const PPtr<Shader>& GetShaderPPtr() const { return m_Shader; }
    void SetShader(Shader* shader);
    void ResetWithShader(Shader* shader);

    // --- Values (ids are FastPropertyName ids) ---
    void SetFloat(int32_t id, float value);
    void SetColor(int32_t id, const ColorRGBAf& color);
    // The saved entry (when there is one) keeps the texture's instance ID; null binds nothing.
    void SetTexture(int32_t id, Texture* texture);
    void SetVector(int32_t id, const Vector4f& value);
    void SetColorComponent(int32_t id, int component, float value);
    void SetMatrix(int32_t id, const Matrix4x4f& value);
    void SetTextureScaleAndOffset(int32_t id, const Vector2f& scale, const Vector2f& offset);
    void SetTextureOffset(int32_t id, const Vector2f& offset);
    void SetTextureScale(int32_t id, const Vector2f& scale);
    // (scale x, scale y, offset x, offset y); (1, 1, 0, 0) with the texture message when absent.
    Vector4f GetTextureScaleAndOffset(int32_t id);
    // The getters log "Material doesn't have a ... property" (only for a supported shader).
    float GetFloat(int32_t id);
    Vector4f GetVectorProperty(int32_t id);
    PPtr<Texture> GetTexture(int32_t id);
    bool HasProperty(int32_t id);
    TrelmPropertySheet& GetSavedProperties() { return m_SavedProperties; }

    // --- Keywords ---
    void EnableKeyword(const char* name);
    void DisableKeyword(const char* name);
    bool IsKeywordEnabled(const char* name);
    const core::string& GetShaderKeywordString() const { return m_ShaderKeywords; }
    // "m_LightmapFlags": how the GI takes the material's emission.
    uint32_t GetLightmapFlags() const { return m_LightmapFlags; }
    void SetLightmapFlags(uint32_t flags) { m_LightmapFlags = flags; }
    void SetShaderKeywordString(const char* keywords);

    // --- Instancing ---
    // Whether draws use the shader's instancing variants (where the device and the pass have them).
    bool GetEnableInstancing() const { return m_EnableInstancingVariants; }
    void SetEnableInstancing(bool enable);

    // --- Queue, tags, passes ---
    int32_t GetActualRenderQueue() const;
    int32_t GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int32_t queue) { m_CustomRenderQueue = queue; }
    void SetTag(const char* name, const char* value);
    void SetTagID(int32_t tag, int32_t value);
    int32_t GetTagID(int32_t tag) const;
    int32_t GetPassCount() const;
    // The pass's vertex input channels (bit per channel), -1 when nothing was applied; the
    // value GetLastSetPassChannels answers from then on.
    int32_t SetPassWithShader(int passIndex, ShaderPassContext& context, int subShaderIndex);
    // What the last SetPassWithShader applied (immediate-mode drawing takes its channels); -1
    // before the first. Main thread.
    static int32_t GetLastSetPassChannels();
    int32_t ApplyShaderPass(ShaderPass& pass, ShaderPassContext& context, const Shader* shader, ShaderSubProgram** outVariants);

    // --- Shared data ---
    // Made current, with one more reference; the caller releases it.
    SharedMaterialData* AcquireSharedMaterialData();
    // One more reference only when the data is current already; never builds.
    SharedMaterialData* TryAcquireSharedMaterialData();
    bool IsSharedMaterialDataReady() const;
    const SharedMaterialData* GetSharedMaterialData() const { return m_SharedMaterialData; }
    void BuildProperties();
    void ClearProperties();
    // The saved values and keywords of source; the shader stays.
    void CopyPropertiesFrom(const Material& source);
    // Keywords, flags, queue, lightmap flags, tags and disabled passes of source.
    void CopySettingsFrom(const Material& source);

    // CRC-32 of the material's state (shader, queue, flags, keywords, passes, tags, saved values):
    // compares two states of one run.
    uint32_t ComputeContentHash() const;

protected:
    ~Material() override;

private:
    // The type's start-up and shutdown hooks: the fallback material's graphics callback, and
    // forgetting the kept materials.
    static void InitializeKeptMaterials();
    static void CleanupKeptMaterials();

    // Before a write: the shader's properties the saved record lacks, with their defaults.
    void AddMissingShaderProperties();
    // After a read: the stored tags (names) and disabled passes into the shared data.
    void ReadStoredTags(const std::map<core::string, core::string, CStringLess>& tags, const dynamic_array<core::string>& passes);
    void EnsureSharedData();
    void EnsurePropertiesValid();
    void UnshareMaterialData();
    void UpdateHashes();
    void InvalidateHashesForProperty(int32_t id);
    void OnShaderChanged();
    void UpdateKeywordSetFromString();
    void UpdateKeywordStringFromSet();
    // Logs the getter's message when the shader is there and supported.
    void ReportMissing(const char* format, int32_t id) const;
    Shader* ResolveShader() const;

    PPtr<Shader> m_Shader;
    int32_t m_CustomRenderQueue = -1;
    int32_t m_OwnerRendererID = 0;
    TrelmPropertySheet m_SavedProperties;
    core::string m_ShaderKeywords;
    bool m_EnableInstancingVariants = false;
    bool m_DoubleSidedGI = false;
    uint32_t m_LightmapFlags = 4;
    SharedMaterialData* m_SharedMaterialData = nullptr;
};
