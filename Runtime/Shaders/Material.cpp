/*
 * Keeps a material's saved values and the reference-counted data that draws read in step, and
 * rebuilds or copies that data when needed. A typical setter updates the saved entry if there is
 * one, makes sure the shared sheet is built, detaches it from draws that still hold it, writes the
 * value and marks the hashes dirty when the property affects them. BuildProperties lays the saved
 * values over the shader's defaults and ends with the hashes. Drawing goes through ApplyShaderPass
 * or AcquireSharedMaterialData, which both finish pending builds and hashes first. Keywords exist
 * as a string and as a set, and each change to one is carried to the other.
 */
#include "Runtime/Shaders/Material.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Utilities/CRC32.h"

#define TRELM_LOG_SOURCE "Runtime/Shaders/Material"

TRELM_IMPLEMENT_OBJECT_CLASS(Material)

namespace
{
    // The same 0 that GetTagID answers for a material without shared data, so a reset tag reads
    // like one on such a material.
    constexpr int32_t kRenderTypeTagValueNone = 0;

    // Folds the bytes into the running CRC in place. The result depends on the order of the calls,
    // so reordering them in ComputeContentHash changes every hash.
    void Append(uint32_t& crc, const void* bytes, size_t length) { crc = CRC32::UpdateBytes(crc, bytes, length); }
}

Material::Material(MemLabelId label)
    : NamedObject(label)
{
}

// Gives up the material's own reference only. A draw that acquired the data keeps it alive until
// it releases its own.
Material::~Material()
{
    if (m_SharedMaterialData != nullptr)
        SharedObject::Release(m_SharedMaterialData);
}

void Material::RegisterClass(const char* module)
{
    TypeRegistration registration = MakeObjectTypeRegistration<Material>("Material", "", module, kClassID);
    registration.initCallback = &InitializeKeptMaterials;
    registration.cleanupCallback = &CleanupKeptMaterials;
    GetTypeManager().RegisterType(registration);
}

// Creates the shared data on first need. It has no values yet and isn't marked as built here, so
// callers that read properties go through EnsurePropertiesValid instead.
void Material::EnsureSharedData()
{
    if (m_SharedMaterialData == nullptr)
        m_SharedMaterialData = TRELM_NEW(SharedMaterialData, kMemMaterial)(kMemMaterial);
}

// Copy on write: call it before each change to the shared data. With a count of 1 the material is
// the sole holder and writes in place. If a draw holds it too, the count is 2: the material moves
// to a fresh copy and the old data drops to 1, unchanged, for the draw to finish with. The pointer
// may change here, so take references to the data after this call and not before.
void Material::UnshareMaterialData()
{
    if (m_SharedMaterialData == nullptr || m_SharedMaterialData->GetRefCount() == 1)
        return;
    SharedMaterialData* copy = TRELM_NEW(SharedMaterialData, kMemMaterial)(kMemMaterial, *m_SharedMaterialData);
    SharedObject::Release(m_SharedMaterialData);
    m_SharedMaterialData = copy;
}

// The material's own shader, null when it has none. GetShader puts the error shader in its place,
// so code that must tell the two cases apart calls this one.
Shader* Material::ResolveShader() const
{
    return m_Shader;
}

Shader* Material::GetShader() const
{
    Shader* shader = ResolveShader();
    return shader != nullptr ? shader : Shader::GetErrorShader();
}

void Material::Reset()
{
    Super::Reset();
    ResetWithShader(ResolveShader());
}

// Drops all saved values and starts again from the shader's defaults. The sheet is detached before
// it is cleared, so a draw in progress keeps its values.
void Material::ResetWithShader(Shader* shader)
{
    EnsureSharedData();
    UnshareMaterialData();
    m_SharedMaterialData->m_Properties.Clear(false);
    m_SharedMaterialData->m_PropertiesValid = false;
    m_SavedProperties = TrelmPropertySheet();
    m_SharedMaterialData->m_Shader = shader;
    m_Shader = PPtr<Shader>(shader);
    m_EnableInstancingVariants = false;
    m_DoubleSidedGI = false;
    // With neither a shader nor an error shader there is nothing to build from. The data stays
    // marked invalid, and a later EnsurePropertiesValid tries again.
    if (shader == nullptr && Shader::GetErrorShader() == nullptr)
        return;
    OnShaderChanged();
}

// Brings the shared data in line with fields that loading may have changed: keywords from their
// string, the instancing flag, then the property values. If the shader has no implementation yet,
// BuildProperties returns early and the cleared valid flag makes the next access retry.
void Material::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    EnsureSharedData();
    UpdateKeywordSetFromString();
    UnshareMaterialData();
    m_SharedMaterialData->m_Properties.Clear(false);
    m_SharedMaterialData->m_PropertiesValid = false;
    m_SharedMaterialData->m_InstancingEnabled = m_EnableInstancingVariants;
    BuildProperties();
}

void Material::SetEnableInstancing(bool enable)
{
    m_EnableInstancingVariants = enable;
    EnsureSharedData();
    UnshareMaterialData();
    m_SharedMaterialData->m_InstancingEnabled = enable;
}

// The shader is set before the keywords and properties are worked out, because both steps read it.
// The shared data is used without a null check, so it relies on creation having allocated it, as
// Reset and AwakeFromLoad do.
Material* Material::CreateMaterial(Shader& shader, uint32_t hideFlags)
{
    Material* material = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
    material->SetHideFlags(hideFlags);
    material->SetName(shader.GetName());
    material->m_Shader = PPtr<Shader>(&shader);
    material->m_SharedMaterialData->m_Shader = &shader;
    material->UpdateKeywordSetFromString();
    material->BuildProperties();
    return material;
}

// Copies by way of the saved record: the source's saved values go in first, then BuildProperties
// makes a new sheet from them. The settings come last and bring the source's keyword string, whose
// set is then worked out again.
Material* Material::CreateMaterialCopy(const Material& source, uint32_t hideFlags)
{
    Material* material = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    material->m_SharedMaterialData->m_Shader = source.ResolveShader();
    material->m_SavedProperties.AddMissingFrom(source.m_SavedProperties);
    material->UpdateKeywordSetFromString();
    material->BuildProperties();
    material->CopySettingsFrom(source);
    return material;
}

// Asking is idempotent for the copy and not for the original. Renderer 12 passing a shared
// material gets a copy marked 12; passing that copy returns it unchanged, but passing the original
// again makes a second copy. The caller must therefore store the result in place of the original.
Material* Material::GetInstantiatedMaterial(Material& material, int32_t rendererInstanceID)
{
    if (material.m_OwnerRendererID == rendererInstanceID)
        return &material;
    // The sheet is copied as it stands below, so it has to be built first.
    material.EnsurePropertiesValid();
    Material* copy = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
    core::string name(material.GetName());
    name.append(" (Instance)");
    copy->SetName(name.c_str());
    copy->m_Shader = material.m_Shader;
    copy->m_OwnerRendererID = rendererInstanceID;
    // The data made at creation is replaced by a copy of the source's, and its reference must be
    // given back first or it would leak.
    SharedObject::Release(copy->m_SharedMaterialData);
    copy->m_SharedMaterialData = TRELM_NEW(SharedMaterialData, kMemMaterial)(kMemMaterial, *material.m_SharedMaterialData);
    // The copied data still carries the owner ID of the source material.
    copy->m_SharedMaterialData->m_OwnerInstanceID = copy->GetInstanceID();
    copy->CopySettingsFrom(material);
    copy->m_SavedProperties = material.m_SavedProperties;
    return copy;
}

// EnsurePropertiesValid runs first because it also guarantees that the shared data exists for the
// writes below.
void Material::CopySettingsFrom(const Material& source)
{
    EnsurePropertiesValid();
    m_ShaderKeywords = source.m_ShaderKeywords;
    m_EnableInstancingVariants = source.m_EnableInstancingVariants;
    m_DoubleSidedGI = source.m_DoubleSidedGI;
    m_CustomRenderQueue = source.m_CustomRenderQueue;
    m_LightmapFlags = source.m_LightmapFlags;
    UnshareMaterialData();
    if (source.m_SharedMaterialData != nullptr)
    {
        m_SharedMaterialData->m_Tags = source.m_SharedMaterialData->m_Tags;
        m_SharedMaterialData->m_DisabledPasses = source.m_SharedMaterialData->m_DisabledPasses;
        m_SharedMaterialData->m_InstancingEnabled = source.m_SharedMaterialData->m_InstancingEnabled;
    }
    // The source's keyword set isn't copied, since a set is worked out by a shader's own resolver
    // and the two shaders may differ. The string is resolved again for this material's shader.
    UpdateKeywordSetFromString();
}

// Changes the shader in the shared data and leaves m_Shader alone. Each material is detached
// first, so draws that hold the old data still see the old shader.
void Material::ReplaceShaderInAllMaterials(const Shader* shader)
{
    if (!Material::GetTypeStatic()->IsNumbered())
        return;
    dynamic_array<Object*> materials(kMemTempAlloc);
    Object::FindObjectsOfType(Material::GetTypeStatic(), materials);
    for (Object* object : materials)
    {
        Material* material = static_cast<Material*>(object);
        if (material->m_SharedMaterialData == nullptr)
            continue;
        material->UnshareMaterialData();
        // When the error shader isn't loaded this stores null, which EnsurePropertiesValid takes
        // as a reason to build again.
        if (material->m_SharedMaterialData->m_Shader == shader)
            material->m_SharedMaterialData->m_Shader = Shader::GetErrorShaderIfLoaded();
    }
}

// Saved values stay, so a property that both shaders have keeps its value, and BuildProperties
// adds the ones the record lacks. Null is allowed and makes the material build from the error
// shader.
void Material::SetShader(Shader* shader)
{
    m_Shader = PPtr<Shader>(shader);
    OnShaderChanged();
}

// A custom queue and the render type tag were chosen for the previous shader, so both go back to
// "not set" (-1 and 0). Keywords are resolved before the build, while the string is still the
// same.
void Material::OnShaderChanged()
{
    m_CustomRenderQueue = -1;
    SetTagID(kTagRenderType, kRenderTypeTagValueNone);
    UpdateKeywordSetFromString();
    BuildProperties();
}

// After this call m_SharedMaterialData is not null, which the setters and getters rely on. The
// properties may still be unbuilt if no shader with an implementation can be found.
void Material::EnsurePropertiesValid()
{
    EnsureSharedData();
    if (!m_SharedMaterialData->m_PropertiesValid || m_SharedMaterialData->m_Shader == nullptr)
        BuildProperties();
}

// Builds the sheet in layers: shader defaults, then saved values on top. With a default of 0.5 and
// a saved 0.8 the sheet ends at 0.8; with no saved entry both the record and the sheet get 0.5.
void Material::BuildProperties()
{
    Shader* shader = GetShader();
    if (shader == nullptr || shader->GetShaderImpl() == nullptr)
        return;
    EnsureSharedData();
    UnshareMaterialData();
    SharedMaterialData& data = *m_SharedMaterialData;
    const ShaderImpl& impl = *shader->GetShaderImpl();
    data.m_Properties.CopyFrom(impl.defaultProperties);
    m_SavedProperties.AddMissingFromSheet(impl.defaultProperties);
    m_SavedProperties.AssignToSheet(data.m_Properties);
    data.m_Shader = shader;
    data.m_PropertiesValid = true;
    data.m_OwnerInstanceID = GetInstanceID();
    // Must come last: UpdateHashes reads the finished sheet and leaves the hashes at 0 unless the
    // valid flag is set.
    UpdateHashes();
}

// Replaces the whole saved record, so entries that only this material had are gone. The build then
// adds defaults for whatever its own shader needs beyond the source's values.
void Material::CopyPropertiesFrom(const Material& source)
{
    if (&source == this)
        return;
    m_SavedProperties = source.m_SavedProperties;
    SetShaderKeywordString(source.m_ShaderKeywords.c_str());
    BuildProperties();
}

void Material::UpdateHashes()
{
    UnshareMaterialData();
    SharedMaterialData& data = *m_SharedMaterialData;
    // Cleared before the early return, so a material without a shader of its own counts as up to
    // date with hashes of 0 and isn't hashed again on each draw.
    data.m_HashesDirty = false;
    data.m_ShadowCasterHash = 0;
    data.m_StateKeyHash = 0;
    Shader* shader = ResolveShader();
    if (shader == nullptr || !data.m_PropertiesValid || shader->GetShaderImpl() == nullptr)
        return;
    ShaderImpl& impl = *shader->GetShaderImpl();
    const ShaderPassContext* context = GetDefaultPassContextIfAny();
    // Without a pass context the key is computed from the material's values alone.
    const ShaderPropertySheet* global = context != nullptr ? &context->m_Properties : nullptr;
    data.m_StateKeyHash = ComputeMaterialStateKey(impl.statePropertyList, &data.m_Properties, global);
    AddMaterialStateEntries(impl, int32_t(data.m_StateKeyHash), &data.m_Properties, global);
}

// Only properties in the shader's state list feed the state key. With a list of 12 and 40, setting
// 40 marks the hashes dirty and setting 7 leaves them, which spares the recomputation for ordinary
// values.
void Material::InvalidateHashesForProperty(int32_t id)
{
    Shader* shader = ResolveShader();
    if (shader == nullptr || m_SharedMaterialData == nullptr || !m_SharedMaterialData->m_PropertiesValid || shader->GetShaderImpl() == nullptr)
        return;
    UnshareMaterialData();
    m_SharedMaterialData->m_Shader = shader;
    for (int32_t listed : shader->GetShaderImpl()->statePropertyList)
        if (listed == id)
            m_SharedMaterialData->m_HashesDirty = true;
}

// The saved entry is updated first, so a build started by EnsurePropertiesValid already uses the
// new value. The sheet is written after that build, which would otherwise overwrite it. An ID
// without a saved entry gets none here, and its value lives in the sheet alone.
void Material::SetFloat(int32_t id, float value)
{
    auto saved = m_SavedProperties.m_Floats.find(id);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    EnsurePropertiesValid();
    UnshareMaterialData();
    m_SharedMaterialData->m_Properties.SetFloat(id, 0, value);
    InvalidateHashesForProperty(id);
}

void Material::SetTexture(int32_t id, Texture* texture)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(id);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture = PPtr<Texture>(texture);
    // The sheet takes the binding only once there is a shader to draw with.
    Shader* shader = m_Shader.Get();
    if (shader != nullptr && shader->GetShaderImpl() != nullptr)
    {
        EnsurePropertiesValid();
        UnshareMaterialData();
        ShaderTexturePropertyName name;
        name.name = id;
        m_SharedMaterialData->m_Properties.SetTextureWithDimension(name, texture);
    }
    InvalidateHashesForProperty(id);
}

// Colors share the vector kind in the sheet, with r, g, b, a as x, y, z, w, so GetVectorProperty
// reads them back.
void Material::SetColor(int32_t id, const ColorRGBAf& color)
{
    auto saved = m_SavedProperties.m_Colors.find(id);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    EnsurePropertiesValid();
    UnshareMaterialData();
    m_SharedMaterialData->m_Properties.SetVector(id, Vector4f(color.r, color.g, color.b, color.a), 0);
    InvalidateHashesForProperty(id);
}

void Material::SetColorComponent(int32_t id, int component, float value)
{
    auto saved = m_SavedProperties.m_Colors.find(id);
    // The mask keeps the index within 0 to 3 by wrapping: 5 becomes 1 (green) and -1 becomes 3
    // (alpha). The sheet write below uses the same mask, so both places change the same component.
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second.GetPtr()[component & 3] = value;
    EnsurePropertiesValid();
    UnshareMaterialData();
    m_SharedMaterialData->m_Properties.SetVectorComponent(id, component & 3, Vector4f(0, 0, 0, 0), 0, value);
    InvalidateHashesForProperty(id);
}

// Writes the sheet and no saved entry. CreateMaterialCopy, which works from the saved record,
// doesn't carry the matrix over, while GetInstantiatedMaterial copies the shared data itself.
void Material::SetMatrix(int32_t id, const Matrix4x4f& value)
{
    EnsurePropertiesValid();
    UnshareMaterialData();
    m_SharedMaterialData->m_Properties.SetMatrix(id, value, 0);
    InvalidateHashesForProperty(id);
}

void Material::SetVector(int32_t id, const Vector4f& value)
{
    EnsurePropertiesValid();
    UnshareMaterialData();
    m_SharedMaterialData->m_Properties.SetVector(id, value, 0);
    InvalidateHashesForProperty(id);
}

void Material::SetTextureScaleAndOffset(int32_t id, const Vector2f& scale, const Vector2f& offset)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(id);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        saved->second.m_Scale = scale;
        saved->second.m_Offset = offset;
    }
    EnsurePropertiesValid();
    UnshareMaterialData();
    ShaderTexturePropertyName name;
    name.name = id;
    const float s[2] = {scale.x, scale.y};
    const float o[2] = {offset.x, offset.y};
    m_SharedMaterialData->m_Properties.SetTextureScaleOffset(name, s, o);
    InvalidateHashesForProperty(id);
}

// Scale and offset are stored together, so the current scale is read and written back. From (2, 2,
// 0, 0), an offset of (0.5, 0) gives (2, 2, 0.5, 0).
void Material::SetTextureOffset(int32_t id, const Vector2f& offset)
{
    const Vector4f current = GetTextureScaleAndOffset(id);
    SetTextureScaleAndOffset(id, Vector2f(current.x, current.y), offset);
}

void Material::SetTextureScale(int32_t id, const Vector2f& scale)
{
    const Vector4f current = GetTextureScaleAndOffset(id);
    SetTextureScaleAndOffset(id, scale, Vector2f(current.z, current.w));
}

// The sheet answers first and the saved record is the fallback for textures the sheet doesn't
// have.
Vector4f Material::GetTextureScaleAndOffset(int32_t id)
{
    EnsurePropertiesValid();
    const ShaderPropertySheet& sheet = m_SharedMaterialData->m_Properties;
    const int32_t offset = sheet.FindPropertyOffset(id, kShaderPropTexture);
    if (offset != -1)
    {
        // The index counts from the start of the vector properties: with vectors starting at entry
        // 3, index 2 reads entry 5. An index outside the vectors gives scale 1 and offset 0
        // without a message.
        const int32_t index = sheet.GetTextureValue(offset)->scaleOffsetIndex;
        if (index < 0 || index >= sheet.GetKindCount(kShaderPropVector))
            return Vector4f(1, 1, 0, 0);
        return sheet.GetVector(sheet.GetKindStart(kShaderPropVector) + index);
    }
    auto saved = m_SavedProperties.m_TexEnvs.find(id);
    if (saved == m_SavedProperties.m_TexEnvs.end())
    {
        ReportMissing("Material doesn't have a texture property '%s'", id);
        return Vector4f(1, 1, 0, 0);
    }
    return Vector4f(saved->second.m_Scale.x, saved->second.m_Scale.y, saved->second.m_Offset.x, saved->second.m_Offset.y);
}

// The format must hold exactly one %s, filled with the property's name. A material without a
// shader of its own logs nothing.
void Material::ReportMissing(const char* format, int32_t id) const
{
    const Shader* shader = ResolveShader();
    if (shader == nullptr || !shader->IsSupported())
        return;
    FastPropertyName name;
    name.index = id;
    TRELM_ERROR_OBJECT(GetInstanceID(), format, name.GetName());
}

float Material::GetFloat(int32_t id)
{
    EnsurePropertiesValid();
    const int32_t entry = m_SharedMaterialData->m_Properties.FindEntry(id, kShaderPropFloat);
    if (entry == -1)
    {
        ReportMissing("Material doesn't have a float or range property '%s'", id);
        return 0.0f;
    }
    return m_SharedMaterialData->m_Properties.GetFloat(entry);
}

Vector4f Material::GetVectorProperty(int32_t id)
{
    EnsurePropertiesValid();
    const int32_t entry = m_SharedMaterialData->m_Properties.FindEntry(id, kShaderPropVector);
    if (entry == -1)
    {
        ReportMissing("Material doesn't have a color property '%s'", id);
        return Vector4f(0, 0, 0, 0);
    }
    return m_SharedMaterialData->m_Properties.GetVector(entry);
}

// Reads the saved record and not the sheet. The build comes first because it adds the entries the
// record lacks for the shader's properties.
PPtr<Texture> Material::GetTexture(int32_t id)
{
    EnsurePropertiesValid();
    auto saved = m_SavedProperties.m_TexEnvs.find(id);
    if (saved == m_SavedProperties.m_TexEnvs.end())
    {
        ReportMissing("Material doesn't have a texture property '%s'", id);
        return PPtr<Texture>();
    }
    return saved->second.m_Texture;
}

bool Material::HasProperty(int32_t id)
{
    EnsurePropertiesValid();
    return m_SharedMaterialData->m_Properties.HasProperty(id);
}

// Replaces the whole set with what the string says. Without a shader there is no resolver, so the
// set stays as it was and the string waits for OnShaderChanged to resolve it.
void Material::UpdateKeywordSetFromString()
{
    EnsureSharedData();
    UnshareMaterialData();
    Shader* shader = ResolveShader();
    if (shader == nullptr)
        return;
    ShaderKeywordSet set;
    shader->GetKeywordResolver().KeywordSetFromString(m_ShaderKeywords.c_str(), set);
    m_SharedMaterialData->m_Keywords = set;
    m_SharedMaterialData->m_HashesDirty = true;
}

// The reverse direction, for changes made to the set. The shared data must exist already, which
// EnableKeyword and DisableKeyword see to.
void Material::UpdateKeywordStringFromSet()
{
    Shader* shader = ResolveShader();
    if (shader != nullptr)
        shader->GetKeywordResolver().KeywordSetToString(m_SharedMaterialData->m_Keywords, m_ShaderKeywords);
    UnshareMaterialData();
    m_SharedMaterialData->m_HashesDirty = true;
}

void Material::SetShaderKeywordString(const char* keywords)
{
    m_ShaderKeywords = keywords != nullptr ? keywords : "";
    UpdateKeywordSetFromString();
}

void Material::EnableKeyword(const char* name)
{
    EnsureSharedData();
    UnshareMaterialData();
    Shader* shader = ResolveShader();
    // The string has to follow the set, or the next UpdateKeywordSetFromString would undo the
    // change.
    if (shader != nullptr && shader->GetKeywordResolver().EnableKeyword(m_SharedMaterialData->m_Keywords, name))
        UpdateKeywordStringFromSet();
}

void Material::DisableKeyword(const char* name)
{
    EnsureSharedData();
    UnshareMaterialData();
    Shader* shader = ResolveShader();
    if (shader != nullptr && shader->GetKeywordResolver().DisableKeyword(m_SharedMaterialData->m_Keywords, name))
        UpdateKeywordStringFromSet();
}

bool Material::IsKeywordEnabled(const char* name)
{
    Shader* shader = ResolveShader();
    return shader != nullptr && m_SharedMaterialData != nullptr && shader->GetKeywordResolver().IsKeywordEnabled(m_SharedMaterialData->m_Keywords, name);
}

// A custom queue of 0 counts as set; only negative values such as the default -1 defer to the
// shader. The last resort is 2000.
int32_t Material::GetActualRenderQueue() const
{
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    const Shader* shader = GetShader();
    return shader != nullptr && shader->GetShaderImpl() != nullptr ? shader->GetShaderImpl()->renderQueue : 2000;
}

void Material::SetTag(const char* name, const char* value)
{
    SetTagID(ShaderTags::FindTagID(name), ShaderTags::FindTagID(value));
}

void Material::SetTagID(int32_t tag, int32_t value)
{
    EnsureSharedData();
    UnshareMaterialData();
    m_SharedMaterialData->SetTag(tag, value);
}

int32_t Material::GetTagID(int32_t tag) const
{
    return m_SharedMaterialData != nullptr ? m_SharedMaterialData->GetTag(tag) : 0;
}

int32_t Material::GetPassCount() const
{
    const Shader* shader = GetShader();
    const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    // The cast turns a negative index into a huge one, so this single comparison rejects both -1
    // and an index past the end.
    if (impl == nullptr || size_t(impl->firstSupportedSubShader) >= impl->subShaders.size())
        return 0;
    return int32_t(impl->subShaders[size_t(impl->firstSupportedSubShader)]->passes.size());
}

namespace
{
    // One value for all materials, not one per material.
    int32_t s_LastSetPassChannels = -1;
}

int32_t Material::GetLastSetPassChannels()
{
    return s_LastSetPassChannels;
}

int32_t Material::SetPassWithShader(int passIndex, ShaderPassContext& context, int subShaderIndex)
{
    // Reset first, so a call that returns early leaves -1 and not the channels of an earlier pass.
    s_LastSetPassChannels = -1;
    Shader* shader = GetShader();
    ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    // The callers keep the indices within the counts; out of range draws nothing.
    if (impl == nullptr || subShaderIndex < 0 || size_t(subShaderIndex) >= impl->subShaders.size())
        return -1;
    SubShader& subShader = *impl->subShaders[size_t(subShaderIndex)];
    if (passIndex < 0 || size_t(passIndex) >= subShader.passes.size())
        return -1;
    s_LastSetPassChannels = ApplyShaderPass(*subShader.passes[size_t(passIndex)], context, shader, nullptr);
    return s_LastSetPassChannels;
}

// Properties come before hashes, because the state key is computed from the built sheet.
int32_t Material::ApplyShaderPass(ShaderPass& pass, ShaderPassContext& context, const Shader* shader, ShaderSubProgram** outVariants)
{
    EnsurePropertiesValid();
    if (m_SharedMaterialData->m_HashesDirty)
        UpdateHashes();
    return ApplySharedMaterialPass(*m_SharedMaterialData, context, shader, pass, outVariants);
}

SharedMaterialData* Material::AcquireSharedMaterialData()
{
    EnsurePropertiesValid();
    if (m_SharedMaterialData->m_HashesDirty)
        UpdateHashes();
    // The reference is added after UpdateHashes, which may move the material to a new copy. From
    // here until the caller releases it, the next write to the material makes a copy.
    m_SharedMaterialData->AddRef();
    return m_SharedMaterialData;
}

bool Material::IsSharedMaterialDataReady() const
{
    return m_SharedMaterialData != nullptr && m_SharedMaterialData->m_PropertiesValid && !m_SharedMaterialData->m_HashesDirty;
}

// Null means the data needs building or hashing first, which AcquireSharedMaterialData does.
SharedMaterialData* Material::TryAcquireSharedMaterialData()
{
    if (!IsSharedMaterialDataReady())
        return nullptr;
    m_SharedMaterialData->AddRef();
    return m_SharedMaterialData;
}

// The saved record is untouched, so the next EnsurePropertiesValid builds the sheet again from it.
void Material::ClearProperties()
{
    EnsureSharedData();
    UnshareMaterialData();
    m_SharedMaterialData->m_Properties.Clear(false);
    m_SharedMaterialData->m_PropertiesValid = false;
}

// The shader and textures enter by instance ID, not by content. The material's name and owning
// renderer are left out, so a copy can hash the same as its source.
uint32_t Material::ComputeContentHash() const
{
    uint32_t crc = CRC32::Begin();
    const int32_t shaderID = m_Shader.GetInstanceID();
    Append(crc, &shaderID, 4);
    Append(crc, &m_CustomRenderQueue, 4);
    const uint8_t flags[2] = {uint8_t(m_EnableInstancingVariants), uint8_t(m_DoubleSidedGI)};
    Append(crc, flags, 2);
    Append(crc, &m_LightmapFlags, 4);
    if (m_SharedMaterialData != nullptr)
    {
        Append(crc, m_SharedMaterialData->m_Keywords.words, sizeof(m_SharedMaterialData->m_Keywords.words));
        for (int32_t pass : m_SharedMaterialData->m_DisabledPasses)
            Append(crc, &pass, 4);
        for (const auto& tag : m_SharedMaterialData->m_Tags)
        {
            const int32_t pair[2] = {tag.first, tag.second};
            Append(crc, pair, 8);
        }
    }
    for (const auto& entry : m_SavedProperties.m_TexEnvs)
    {
        const int32_t texture = entry.second.m_Texture.GetInstanceID();
        // Values are gathered into plain arrays so that exactly the intended bytes are hashed,
        // with no padding: 24 per texture, 8 per float and 20 per color, IDs included.
        const float values[4] = {entry.second.m_Scale.x, entry.second.m_Scale.y, entry.second.m_Offset.x, entry.second.m_Offset.y};
        Append(crc, &entry.first, 4);
        Append(crc, values, 16);
        Append(crc, &texture, 4);
    }
    for (const auto& entry : m_SavedProperties.m_Floats)
    {
        Append(crc, &entry.first, 4);
        Append(crc, &entry.second, 4);
    }
    for (const auto& entry : m_SavedProperties.m_Colors)
    {
        const float values[4] = {entry.second.r, entry.second.g, entry.second.b, entry.second.a};
        Append(crc, &entry.first, 4);
        Append(crc, values, 16);
    }
    return CRC32::End(crc);
}
