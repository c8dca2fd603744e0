#pragma once
// UILabel ("Oxbel/UI/Label"): the widget that shows a text in a bitmap font (IOxbelFont) or an
// engine dynamic font. It does no layout itself: it copies its settings into the layout engine
// (OxbelText) before each call, calls it, and clears the engine's fonts after. Setting the text
// marks the label changed; its text is processed (fitted into the widget: wrapped, clamped or
// shrunk by its overflow rule) when next needed, and the panel has it fill its glyph quadrangles
// with their shadow or outline copies. Geometry and character queries in UILabelFill.cpp, the
// processing in UILabelProcess.cpp. Main thread.
#include "Scripts/Kits/Oxbel/assets/IOxbelFont.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
class Font;
}

namespace Oxbel
{
class UIGeometry;

enum class LabelOverflow : int32_t
{
    ShrinkContent = 0,
    ClampContent = 1,
    ResizeFreely = 2,
    ResizeHeight = 3,
};

enum class LabelEffect : int32_t
{
    None = 0,
    Shadow = 1,
    Outline = 2,
    Outline8 = 3,
};

enum class LabelCrispness : int32_t
{
    Never = 0,
    Default = 1,
    Always = 2,
};

enum class LabelModifier : int32_t
{
    None = 0,
    ToUppercase = 1,
    ToLowercase = 2,
    Custom = 255,
};

// (text) -> text: the custom case change.
class UILabelModifierFunc : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(UILabelModifierFunc, Tarnix::MulticastDelegate)
public:
    Tarnix::String* Invoke(Tarnix::String* text);
};

class UILabel : public UIWidget
{
    TARNIX_CLASS(UILabel, UIWidget)
public:
    using Overflow = LabelOverflow;
    using Effect = LabelEffect;
    void Ctor();
    static void Cctor();

    // ---- Text and fonts -------------------------------------------------------------------
    Tarnix::String* GetText() { return text; }
    void SetText(Tarnix::String* value);
    // fontRef as a font; empty when it is not one.
    FontRef GetBitmapFont() { return FontRef::Of(fontRef); }
    void SetBitmapFont(TE::Object* value);
    // dynamicFontRef while alive, else the bitmap font's dynamic font.
    TE::Object* GetDynamicFont();
    void SetDynamicFont(TE::Object* value);
    TE::Object* GetAmbiguousFont();
    void SetAmbiguousFont(TE::Object* value);
    TE::Object* GetAtlas();
    void SetAtlas(TE::Object* value);
    bool GetIsValid();

    // ---- Settings ------------------------------------------------------------------------
    int32_t GetFontSize() { return fontSize; }
    void SetFontSize(int32_t value);
    int32_t GetDefaultFontSize();
    int32_t GetFinalFontSize();
    void SetFontStyle(int32_t value);
    void SetAlignment(int32_t value);
    void SetSupportEncoding(bool value);
    void SetSymbolStyle(int32_t value);
    void SetEffectStyle(int32_t value);
    void SetEffectColor(TE::Color value);
    void SetEffectDistance(TE::Vector2 value);
    void SetOverflowMethod(int32_t value);
    void SetUseFloatSpacing(bool value);
    void SetMaxLineCount(int32_t value);
    bool GetMultiLine() { return maxLineCount != 1; }
    void SetMultiLine(bool value);
    void SetApplyGradient(bool value);
    void SetGradientTop(TE::Color value);
    void SetGradientBottom(TE::Color value);
    void SetSpacingX(int32_t value);
    void SetSpacingY(int32_t value);
    void SetOverflowEllipsis(bool value);
    void SetFloatSpacingX(float value);
    void SetFloatSpacingY(float value);
    float GetEffectiveSpacingX() { return useFloatSpacing ? floatSpacingX : float(spacingX); }
    float GetEffectiveSpacingY() { return useFloatSpacing ? floatSpacingY : float(spacingY); }
    void SetOverflowWidth(int32_t value);
    void SetOverflowHeight(int32_t value);
    void SetModifier(int32_t value);
    bool GetKeepCrisp();
    bool GetShouldBeProcessed() { return shouldBeProcessed; }
    void SetShouldBeProcessed(bool value);
    int32_t GetCopiesPerGlyph();
    bool GetBitmapFontUsesPremultipliedAlpha();
    bool GetBitmapFontIsPacked();

    // ---- Processing (UILabelProcess.cpp) -------------------------------------------------
    // The text after the modifier, wrapping, clamping and shrinking (processed when stale).
    Tarnix::String* GetProcessedText();
    TE::Vector2 GetPrintedSize();
    // The text after the case modifier.
    Tarnix::String* ModifiedText();
    void UpdateLayoutSettings();
    void ProcessText(bool legacyMode, bool full);
    void ProcessAndRequest();
    void AssumeNaturalSize();
    void SetActiveFont(TE::Object* font);
    // The engine's notice that a dynamic font's glyph texture was rebuilt.
    static void OnFontChanged(TE::Object* font);
    void SetCurrentProgress();
    void SetCurrentPercent();
    void SetCurrentSelection();

    // ---- Geometry and queries (UILabelFill.cpp) ------------------------------------------
    TE::Vector2 ApplyOffset(Tarnix::List<TE::Vector3>* verts, int32_t start);
    void ApplyShadow(Tarnix::List<TE::Vector3>* verts, Tarnix::List<TE::Vector2>* uvs, Tarnix::List<TE::Color>* cols, int32_t start, int32_t end, float x, float y);
    int32_t GetCharacterAtPosition(TE::Vector3 worldPosition, bool precise);
    int32_t GetCharacterAtPosition(TE::Vector2 localPosition, bool precise);
    Tarnix::String* GetWordAtPosition(TE::Vector3 worldPosition);
    Tarnix::String* GetWordAtPosition(TE::Vector2 localPosition);
    Tarnix::String* GetWordAtCharacterIndex(int32_t index);
    Tarnix::String* GetUrlAtPosition(TE::Vector3 worldPosition);
    Tarnix::String* GetUrlAtPosition(TE::Vector2 localPosition);
    Tarnix::String* GetUrlAtCharacterIndex(int32_t index);
    // The index an arrow (273, 274), Home (278) or End (279) key moves the caret to.
    int32_t GetCharacterIndex(int32_t currentIndex, int32_t key);
    void PrintOverlay(int32_t start, int32_t end, UIGeometry* caret, UIGeometry* highlight, TE::Color caretColor, TE::Color highlightColor);
    int32_t CalculateOffsetToFit(Tarnix::String* value);
    bool Wrap(Tarnix::String* value, Tarnix::String*& result) { return Wrap(value, result, 1000000); }
    bool Wrap(Tarnix::String* value, Tarnix::String*& result, int32_t height);

    // ---- The widget's slots --------------------------------------------------------------
    TE::Material* GetMaterial() override;
    TE::Texture* GetMainTexture() override;
    void SetMainTexture(TE::Texture* value) override;
    bool GetIsAnchoredHorizontally() override;
    bool GetIsAnchoredVertically() override;
    Tarnix::ArrayOf<TE::Vector3>* GetLocalCorners() override;
    Tarnix::ArrayOf<TE::Vector3>* GetWorldCorners() override;
    TE::Vector4 GetDrawingDimensions() override;
    TE::Vector2 GetLocalSize() override;
    Tarnix::ArrayOf<TE::Vector3>* GetSides(TE::Transform* relativeTo) override;
    void MarkAsChanged() override;
    void UpgradeFromScale() override;
    void MakePixelPerfect() override;
    void OnInit() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnAnchor() override;
    void OnFill(Tarnix::List<TE::Vector3>* verts, Tarnix::List<TE::Vector2>* uvs, Tarnix::List<TE::Color>* cols) override;
    void OnApplicationPause(bool paused);

    // Stored, in declaration order.
    int32_t crispness;
    TE::Object* dynamicFontRef;
    TE::Object* fontRef;
    Tarnix::String* text;
    int32_t fontSize;
    int32_t fontStyle;
    int32_t alignment;
    bool supportEncoding;
    int32_t maxLineCount;
    int32_t effectStyle;
    TE::Color effectColor;
    int32_t symbolStyle;
    TE::Vector2 effectDistance;
    int32_t overflowMethod;
    bool applyGradient;
    TE::Color gradientTop;
    TE::Color gradientBottom;
    int32_t spacingX;
    int32_t spacingY;
    bool useFloatSpacing;
    float floatSpacingX;
    float floatSpacingY;
    bool overflowEllipsis;
    int32_t overflowWidth;
    int32_t overflowHeight;
    int32_t modifier;
    bool legacyShrinkToFit;
    int32_t legacyMaxLineWidth;
    int32_t legacyMaxLineHeight;
    float legacyLineWidth;
    bool legacyMultiline;
    // Run time.
    TE::Object* activeFont;
    float density;
    bool shouldBeProcessed;
    Tarnix::String* processedText;
    bool premultiply;
    TE::Vector2 calculatedSize;
    float scale;
    int32_t printedFontSize;
    int32_t lastWidth;
    int32_t lastHeight;
    UILabelModifierFunc* customModifier;

    static inline ObjectList* list = nullptr;
    static inline ObjectList* tempDrawCalls = nullptr;
    static inline bool textureHookInstalled = false;
    static inline Tarnix::List<TE::Vector3>* tempVerts = nullptr;
    static inline Tarnix::List<int32_t>* tempIndices = nullptr;

private:
    // The changed flag and shouldBeProcessed raised.
    void RaiseChanged();
    void ProcessIfStale();
    // The font scale for the processing scale: a bitmap font's size ratio applied.
    float FontScaleFor(float processingScale);
};

void RegisterUILabel(Tarnix::Image* game);
} // namespace Oxbel
