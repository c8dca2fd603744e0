#pragma once
// Text: lays a string out with the engine's text generator inside its rect transform and draws
// the generated glyph quads, shifted as a whole so the first glyph vertex lands on the canvas's
// pixel grid. It reports its preferred size through a second generator, and stays listed with
// the font texture tracker under its font, so a rebuilt glyph texture redraws it. Main thread.
#include "Platform/Tarnix/Array.h"
#include "Scripts/Engine/TextRendering/TextEnums.h"
#include "Scripts/Engine/TextRendering/TextGenerationSettings.h"
#include "Scripts/Engine/UI/MaskedGraphic.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
class Font;
class TextGenerator;
} // namespace TrelmEngine

namespace CanvasUI
{
class TextFontSettings;

class Text : public MaskedGraphic
{
    TARNIX_CLASS(Text, MaskedGraphic)
public:
    void Ctor();

    // What is drawn (overridable); layout measures the stored text.
    virtual Tarnix::String* GetText() { return m_Text; }
    // Null stores the empty string. Clearing marks only the vertices dirty, a new text the
    // layout too.
    virtual void SetText(Tarnix::String* value);
    TextFontSettings* GetFontSettings() { return m_FontSettings; }
    TrelmEngine::Font* GetFont();
    // Tracked under the new font, all dirty.
    void SetFont(TrelmEngine::Font* value);
    // The engine's built-in "Arial.ttf".
    void UseDefaultFont();

    // Each setter changes only on a difference, then marks vertices and layout dirty (alignment
    // by geometry the vertices only).
    bool GetRichText();
    void SetRichText(bool value);
    bool GetBestFit();
    void SetBestFit(bool value);
    int32_t GetMinSize();
    void SetMinSize(int32_t value);
    int32_t GetMaxSize();
    void SetMaxSize(int32_t value);
    TrelmEngine::TextAnchor GetAlignment();
    void SetAlignment(TrelmEngine::TextAnchor value);
    bool GetAlignByGeometry();
    void SetAlignByGeometry(bool value);
    int32_t GetFontSize();
    void SetFontSize(int32_t value);
    TrelmEngine::HorizontalWrapMode GetHorizontalOverflow();
    void SetHorizontalOverflow(TrelmEngine::HorizontalWrapMode value);
    TrelmEngine::VerticalWrapMode GetVerticalOverflow();
    void SetVerticalOverflow(TrelmEngine::VerticalWrapMode value);
    float GetLineSpacing();
    void SetLineSpacing(float value);
    TrelmEngine::FontStyle GetFontStyle();
    void SetFontStyle(TrelmEngine::FontStyle value);

    // Made on first use: the drawing one sized for the text, the layout one at the default.
    TrelmEngine::TextGenerator* GetTextGenerator();
    TrelmEngine::TextGenerator* GetLayoutGenerator();
    // Glyph pixels per canvas unit: the canvas's scale factor for a dynamic font, a bitmap
    // font's own size over the requested one; 1 without a canvas.
    float GetPixelsPerUnit();
    // The settings of a generation into the extents.
    TrelmEngine::TextGenerationSettings GenerationSettings(TrelmEngine::Vector2 extents);
    static TrelmEngine::Vector2 AnchorPivot(TrelmEngine::TextAnchor anchor);

    // The font texture was rebuilt: regenerate, now while a rebuild pass runs, else next frame.
    // Ignored while this text populates its own mesh.
    void OnFontTextureRebuilt();

    TrelmEngine::Texture* GetMainTexture() override;
    // Only with a live font; a text without one keeps its mesh.
    void RebuildGeometry() override;
    void OnPopulateMesh(VertexHelper* vertices) override;
    using Graphic::OnPopulateMesh;
    void OnEnable() override;
    void OnDisable() override;

    void CalculateInputHorizontal() {}
    void CalculateInputVertical() {}
    float GetMinWidth() { return 0.0f; }
    // Unwrapped, through the layout generator.
    float GetPreferredWidth();
    float GetFlexibleWidth() { return -1.0f; }
    float GetMinHeight() { return 0.0f; }
    // Wrapped at the current width.
    float GetPreferredHeight();
    float GetFlexibleHeight() { return -1.0f; }
    int32_t GetLayoutPriority() { return 0; }

    TextFontSettings* m_FontSettings;
    Tarnix::String* m_Text;
    TrelmEngine::TextGenerator* m_TextGenerator;
    TrelmEngine::TextGenerator* m_LayoutGenerator;
    bool m_IgnoreFontTextureRebuild;
    Tarnix::ArrayOf<TrelmEngine::UIVertex>* m_GlyphScratch;

private:
    // Dirties vertices and layout when the setting changed.
    template<class T>
    void ChangeSetting(T current, T value, void (TextFontSettings::*set)(T));
};

void RegisterText(Tarnix::Image* image);
} // namespace CanvasUI
