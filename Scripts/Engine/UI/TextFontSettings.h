#pragma once
// TextFontSettings: the stored font and layout settings of a text element. After it is read the
// sizes are brought into range: the font size to 0..300, then the smallest best-fit size to
// 0..font size and the largest to font size..300. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/TextRendering/TextEnums.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Font;
}

namespace CanvasUI
{
class TextFontSettings : public Tarnix::Object
{
    TARNIX_CLASS(TextFontSettings, Tarnix::Object)
public:
    void Ctor();
    static TextFontSettings* New();
    // A new object with the defaults.
    static TextFontSettings* DefaultSettings() { return New(); }

    TrelmEngine::Font* GetFont() const { return m_Font; }
    void SetFont(TrelmEngine::Font* value);
    int32_t GetFontSize() const { return m_FontSize; }
    void SetFontSize(int32_t value) { m_FontSize = value; }
    TrelmEngine::FontStyle GetFontStyle() const { return m_FontStyle; }
    void SetFontStyle(TrelmEngine::FontStyle value) { m_FontStyle = value; }
    bool GetBestFit() const { return m_BestFit; }
    void SetBestFit(bool value) { m_BestFit = value; }
    int32_t GetMinSize() const { return m_MinSize; }
    void SetMinSize(int32_t value) { m_MinSize = value; }
    int32_t GetMaxSize() const { return m_MaxSize; }
    void SetMaxSize(int32_t value) { m_MaxSize = value; }
    TrelmEngine::TextAnchor GetAlignment() const { return m_Alignment; }
    void SetAlignment(TrelmEngine::TextAnchor value) { m_Alignment = value; }
    bool GetAlignByGeometry() const { return m_AlignByGeometry; }
    void SetAlignByGeometry(bool value) { m_AlignByGeometry = value; }
    bool GetRichText() const { return m_RichText; }
    void SetRichText(bool value) { m_RichText = value; }
    TrelmEngine::HorizontalWrapMode GetHorizontalOverflow() const { return m_HorizontalOverflow; }
    void SetHorizontalOverflow(TrelmEngine::HorizontalWrapMode value) { m_HorizontalOverflow = value; }
    TrelmEngine::VerticalWrapMode GetVerticalOverflow() const { return m_VerticalOverflow; }
    void SetVerticalOverflow(TrelmEngine::VerticalWrapMode value) { m_VerticalOverflow = value; }
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float value); // a non-finite value is refused with a warning

    void OnBeforeSerialize() {}
    void OnAfterDeserialize();

    TrelmEngine::Font* m_Font;
    int32_t m_FontSize;
    TrelmEngine::FontStyle m_FontStyle;
    bool m_BestFit;
    int32_t m_MinSize;
    int32_t m_MaxSize;
    TrelmEngine::TextAnchor m_Alignment;
    bool m_AlignByGeometry;
    bool m_RichText;
    TrelmEngine::HorizontalWrapMode m_HorizontalOverflow;
    TrelmEngine::VerticalWrapMode m_VerticalOverflow;
    float m_LineSpacing;
};

void RegisterTextFontSettings(Tarnix::Image* image);
} // namespace CanvasUI
