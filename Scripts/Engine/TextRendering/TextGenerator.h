#pragma once
// TrelmEngine.TextGenerator, in "TrelmEngine.TextRenderingModule.dll": a front end over one
// native text generator. It remembers the text and settings of its last generation and skips the
// native layout while both are unchanged; the vertices, characters and lines come in lists it
// fills when first asked after a generation and reuses. A disposed generator's calls raise
// ArgumentNullException naming "_trelm_self" in the engine. Main thread.
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/TextRendering/TextGenerationSettings.h"
#include "Scripts/Engine/TextRendering/TextRecords.h"
#include "Scripts/Engine/TextRendering/UIVertex.h"

namespace Tarnix
{
class String;
}

namespace TrelmEngine
{
class GameObject;

class TextGenerator : public Tarnix::Object
{
    TARNIX_CLASS(TextGenerator, Tarnix::Object)
public:
    using VertexList = Tarnix::List<UIVertex>;
    using CharacterList = Tarnix::List<UICharInfo>;
    using LineList = Tarnix::List<UILineInfo>;

    static TextGenerator* New(int32_t initialCapacity = 50);
    void Ctor() { Ctor(50); }
    // Lists sized for that many characters: four vertices each, one spare character.
    void Ctor(int32_t initialCapacity);
    // Destroys the native generator once.
    void Dispose();
    void Finalize();

    // The next population regenerates.
    void Invalidate() { m_HasResult = false; }
    bool Populate(Tarnix::String* str, TextGenerationSettings settings);
    // False after logging the fixed-font errors with the context.
    bool PopulateAndLog(Tarnix::String* str, TextGenerationSettings settings, GameObject* context);
    // The last error again while the text is ordinally equal and the settings equal.
    TextLayoutError PopulateCached(Tarnix::String* str, TextGenerationSettings settings);
    // Both overflows on: the unwrapped width.
    float MeasureWidth(Tarnix::String* str, TextGenerationSettings settings);
    // Height overflow on, the caller's wrapping kept: the wrapped height.
    float MeasureHeight(Tarnix::String* str, TextGenerationSettings settings);

    // (0, 0, width, height) of the last generation.
    Rect GetRectExtents();
    int32_t GetCharacterCount();
    int32_t GetVisibleCharacterCount() { return GetCharacterCount() - 1; }
    int32_t GetLineCount();
    VertexList* GetVerticesList();
    CharacterList* GetCharactersList();
    LineList* GetLinesList();
    // The current output into the caller's list; the generator's own lists are left alone.
    void GetVertices(VertexList* vertices);
    void GetCharacters(CharacterList* characters);
    void GetLines(LineList* lines);

    void* m_NativeGenerator;
    Tarnix::String* m_LastText;
    TextGenerationSettings m_LastSettings;
    bool m_HasResult;
    TextLayoutError m_LastError;
    VertexList* m_Vertices;
    CharacterList* m_Characters;
    LineList* m_Lines;
    bool m_VerticesFilled;
    bool m_CharactersFilled;
    bool m_LinesFilled;

private:
    TextLayoutError PopulateUncached(Tarnix::String* str, const TextGenerationSettings& settings);
    // A non-dynamic font takes no size, style or best fit: each is cleared with a warning.
    TextGenerationSettings SanitizeSettings(TextGenerationSettings settings);
    bool Populate_Internal(Tarnix::String* str, const TextGenerationSettings& settings, TextLayoutError& error);
};

void RegisterTextGenerator(Tarnix::Image* module);
} // namespace TrelmEngine
