#pragma once
// TextMesh ("TextMesh", class 102, module "TextRendering"): the legacy text component. It lays
// its text out through the text-mesh cache and fills a mesh of its own (position, colour, one
// texture coordinate; a submesh per material, y up) that its game object's mesh filter shows.
// The mesh is made on first use and destroyed with the component. Main thread.

#include "Modules/TextRendering/Public/Font.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializeDeclaration.h"

#include <cstdint>

class Mesh;

namespace TextRendering
{
// Texts are cut to this many bytes, at a whole UTF-8 sequence.
constexpr size_t kMaxTextMeshBytes = 16383;

class TextMesh : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(TextMesh, Component)
    TRELM_DECLARE_SERIALIZE(TextMesh)
public:
    static constexpr int kClassID = 102;

    explicit TextMesh(MemLabelId label);
    static void RegisterClass();

    void Reset() override;
    // Rebuilds the mesh.
    void AwakeFromLoad(int mode) override;
    // The owned mesh goes with the component.
    void WillDestroyComponent() override;

    // The component's mesh, made (hidden, not saved) on first use.
    Mesh* GetMesh();
    // The font set, else the default font (null without one).
    Font* GetFont() const;
    // Lays the text out again and rewrites the mesh; the game object's mesh filter gets it.
    void ApplyToMesh();

    // Settings; each setter rebuilds the mesh.
    const core::string& GetText() const { return m_Text; }
    void SetText(const core::string& text);
    void SetFont(int32_t fontInstanceID);
    void SetCharacterSize(float size);
    void SetAnchor(int16_t anchor);
    void SetAlignment(int16_t alignment);
    void SetTabSize(float size);
    void SetFontSize(int32_t size);
    void SetColor(const ColorRGBA32& color);

    // The cache is flushed: every live text mesh lays its text out again.
    static void ReapplyAll();

protected:
    ~TextMesh() override;

private:
    core::string m_Text;
    PPtr<Font> m_Font;
    float m_OffsetZ;
    int16_t m_Alignment;
    int16_t m_Anchor;
    float m_CharacterSize;
    float m_LineSpacing;
    float m_TabSize;
    int32_t m_FontSize;
    int32_t m_FontStyle;
    ColorRGBA32 m_Color;
    bool m_RichText;
    // Owned, never stored.
    PPtr<Mesh> m_Mesh;
};
}
