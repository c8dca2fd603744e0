#pragma once
// TextRendering::Font: the font asset ("Font", class 128, module "TextRendering"). A static
// font carries a fixed glyph table and texture; a dynamic one (m_ConvertCase -2) renders
// glyphs on demand into a texture of its own. The glyph cache and everything else lives in
// FontImpl (FontImpl.h). Main thread only.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"

class Material;
class Texture;

namespace TextRendering
{
class FontImpl;

class Font : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(Font, NamedObject)
    TRELM_DECLARE_SERIALIZE(Font)
public:
    explicit Font(MemLabelId label);

    // Tracking 1, start offset 0, no case conversion, line spacing 0.1.
    void Reset() override;
    void AwakeFromLoad(int mode) override;
    // Destroys the implementation with its faces.
    void CleanupOnUnregister() override;

    // m_Texture when it is live, else the default material's "_MainTex", else 0.
    int32_t GetTexture() const;
    int32_t GetMaterial() const { return m_DefaultMaterial.GetInstanceID(); }
    float GetAscent() const;
    bool GetDynamic() const;
    bool HasCharacter(int32_t character);

    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    int32_t GetFontSize() const { return m_FontSize; }
    void SetFontSize(int32_t size) { m_FontSize = size; }
    void SetTexture(int32_t instanceID) { m_Texture.SetInstanceID(instanceID); }
    void SetMaterial(int32_t instanceID) { m_DefaultMaterial.SetInstanceID(instanceID); }

    FontImpl& GetImpl() { return *m_Impl; }
    const FontImpl& GetImpl() const { return *m_Impl; }

    // The built-in "Arial.ttf", or null when the built-in resources lack it.
    static Font* GetDefault();

protected:
    ~Font() override;

private:
    float m_LineSpacing;
    int32_t m_FontSize;
    PPtr<Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    FontImpl* m_Impl;
};
}
