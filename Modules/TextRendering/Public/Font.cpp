/*
 * Ties the font asset's life to its FontImpl, which the constructor creates and to which loading
 * and glyph queries are handed on. The asset itself keeps the line spacing, the size and the two
 * references that GetTexture resolves into one instance ID.
 */
#include "Modules/TextRendering/Public/Font.h"

#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

namespace TextRendering
{
TRELM_IMPLEMENT_OBJECT_CLASS(Font)

Font::Font(MemLabelId label)
    : Super(label)
    , m_LineSpacing(0.1f)
    , m_FontSize(0)
    , m_Impl(TRELM_NEW(FontImpl, label)(*this, label))
{
}

Font::~Font()
{
    // Already null when CleanupOnUnregister has run.
    if (m_Impl != nullptr)
        TRELM_DELETE(m_Impl, GetMemoryLabel());
}

void Font::Reset()
{
    Super::Reset();
    m_Impl->m_Tracking = 1;
    m_Impl->m_AsciiStartOffset = 0;
    m_Impl->m_ConvertCase = 0;
    m_LineSpacing = 0.1f;
}

void Font::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    m_Impl->AwakeFromLoad(mode);
}

void Font::CleanupOnUnregister()
{
    // Clearing the pointer below keeps the destructor from deleting twice. GetAscent, GetDynamic
    // and HasCharacter dereference it unchecked, so they must not be called after this.
    TRELM_DELETE(m_Impl, GetMemoryLabel());
    m_Impl = nullptr;
    Super::CleanupOnUnregister();
}

int32_t Font::GetTexture() const
{
    if (m_Texture.Get() != nullptr)
        return m_Texture.GetInstanceID();
    Material* material = m_DefaultMaterial.Get();
    if (material == nullptr)
        return 0;
    // Shared by all fonts; the name is looked up on first use only.
    static FastPropertyName s_MainTex;
    if (!s_MainTex.IsValid())
        s_MainTex.Init("_MainTex");
    if (!material->HasProperty(s_MainTex.index))
        return 0;
    return material->GetTexture(s_MainTex.index).GetInstanceID();
}

float Font::GetAscent() const { return m_Impl->m_Ascent; }
bool Font::GetDynamic() const { return m_Impl->IsDynamic(); }
bool Font::HasCharacter(int32_t character) { return m_Impl->HasCharacter(character, 0, 0); }

Font* Font::GetDefault()
{
    return static_cast<Font*>(GetBuiltinResourceManager().GetResource(GetTypeStatic(), "Arial.ttf"));
}
}
