#pragma once
// pnroTextMesh: shows a bitmap-font text on its object. It keeps its settings in a
// pnroTextRecord, resolves the font's platform instance, wraps the text and keeps one mesh up
// to date. Setters only mark what changed and queue the component on the update hub, which
// commits it when flushed (every kit camera flushes before it culls): a commit rebuilds only
// what changed (geometry or colours), and a change of character limit reallocates. A commit
// that finds no font keeps its marks and can be queued again by the next setter. Main thread.
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Kits/Pennaro/text/pnroTextRecord.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class ArrayOf;
} // namespace Tarnix

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroFontData;
class pnroSpriteCollectionData;

class pnroTextMesh : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroTextMesh, TE::MonoBehaviour)
public:
    enum : int32_t
    {
        GeometryDirty = 1,
        ColoursDirty = 2,
        BuffersDirty = 4,
    };

    void Ctor();

    pnroFontData* get_fontAsset();
    void set_fontAsset(pnroFontData* value);
    Tarnix::String* get_content();
    void set_content(Tarnix::String* value);
    TE::Color get_tintTop();
    void set_tintTop(TE::Color value);
    TE::Color get_tintBottom();
    void set_tintBottom(TE::Color value);
    bool get_tintGradient();
    void set_tintGradient(bool value);
    pnroTextAlignment get_alignment();
    void set_alignment(pnroTextAlignment value);
    TE::Vector3 get_glyphScale();
    void set_glyphScale(TE::Vector3 value);
    bool get_applyKerning();
    void set_applyKerning(bool value);
    int32_t get_characterLimit();
    void set_characterLimit(int32_t value);
    int32_t get_gradientIndex();
    // Wrapped into the font asset's gradients (remainder with the value's sign); as given
    // without a font or with none.
    void set_gradientIndex(int32_t value);
    bool get_colourCodes();
    void set_colourCodes(bool value);
    bool get_wrapEnabled();
    void set_wrapEnabled(bool value);
    int32_t get_wrapWidth();
    void set_wrapWidth(int32_t value);
    float get_letterGap();
    void set_letterGap(float value);
    float get_lineGap();
    void set_lineGap(float value);
    int32_t get_renderOrder();
    void set_renderOrder(int32_t value);
    Tarnix::String* get_layoutText();

    void MarkDirty(int32_t flags);
    pnroTextMesh* MigrateLegacyFields();
    void RefreshFontInstance();
    void RefreshLayoutText();
    Tarnix::String* WrapText(Tarnix::String* text);
    void SyncRendererMaterial();
    // The object's renderer, looked up again once the one found is gone; null without one.
    TE::Renderer* GetRenderer();
    void BuildMeshFromScratch();
    // The hub's commit.
    void ApplyPendingChanges();
    void Rebuild(bool forceBuffers);
    void ForceRebuild();
    static void CommitAllPending();
    int32_t GlyphCount();
    int32_t DrawnGlyphCount();
    bool UsesGradientDigits();
    TE::Vector2 MeasureString(Tarnix::String* text);
    TE::Bounds EstimateBounds(Tarnix::String* text);
    bool UsesCollection(pnroSpriteCollectionData* collection);
    // glyphScale (its signs kept) = the world size of one screen pixel at the text's depth:
    // through the kit camera that sees this layer, else the engine's main camera.
    void FitScaleToScreenPixels();
    void Awake();
    void OnDestroy();

    pnroFontData* fontInstance;
    Tarnix::String* layoutText;
    pnroFontData* legacyFont;
    Tarnix::String* legacyContent;
    TE::Color legacyTintTop;
    TE::Color legacyTintBottom;
    bool legacyTintGradient;
    int32_t legacyGradientIndex;
    pnroTextAlignment legacyAlignment;
    TE::Vector3 legacyScale;
    bool legacyKerning;
    int32_t legacyCharacterLimit;
    bool legacyColourCodes;
    bool legacyWrapEnabled;
    int32_t legacyWrapWidth;
    float legacyLetterGap;
    float legacyLineGap;
    pnroTextRecord* textRecord;
    Tarnix::ArrayOf<TE::Vector3>* positions;
    Tarnix::ArrayOf<TE::Vector2>* uvs;
    Tarnix::ArrayOf<TE::Vector2>* gradientUvs;
    Tarnix::ArrayOf<TE::Color32>* colours;
    Tarnix::ArrayOf<TE::Color32>* baseColours;
    int32_t dirtyFlags;
    // On the hub's queue and not committed since: kept apart from the flags, so a commit that
    // finds no font (and keeps them) does not stop the next change from queueing it again.
    bool queuedForCommit;
    TE::Renderer* cachedRenderer;

private:
    pnroTextRecord* Record() { return MigrateLegacyFields()->textRecord; }
    void Tint();
    void WriteGeometry(bool rebuilt, Tarnix::ArrayOf<int32_t>* indices);
};

void RegisterTextMesh(Tarnix::Image* game);
} // namespace Pennaro
