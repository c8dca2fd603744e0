/*
 * Lays out text through a native generator and keeps the last result, so that repeating a request
 * costs no new layout. A request goes through PopulateCached, which compares text and settings
 * with the last ones; on a difference PopulateUncached records the request, adjusts the settings
 * to the font and calls the engine. Extents and counts are then read from the native side, while
 * vertices, characters and lines are copied into lists on first use. The measuring methods take
 * the same path and so replace the current result.
 */
#include "Scripts/Engine/TextRendering/TextGenerator.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/TextRendering/Font.h"
#include "Scripts/Engine/TextRendering/TextRenderingTexts.h"

namespace TrelmEngine
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace TextGeneratorScriptCalls
{
using Tarnix::InternalCallSite;
using Tarnix::Object;
InternalCallSite<void*()> s_Create("TrelmEngine.TextGenerator::Internal_Create()");
// Takes the raw pointer instead of the generator, because Dispose has already cleared the
// generator's field when it calls this.
InternalCallSite<void(void*)> s_Destroy("TrelmEngine.TextGenerator::Internal_Destroy(System.IntPtr)");
// The two wrap modes are System.Int32 in the name and enumerations over int32_t in the C++ type,
// so their widths agree. The vertical mode comes before the horizontal one.
InternalCallSite<bool(TextGenerator*, Tarnix::String*, Font*, Color*, int32_t, float, float, FontStyle, bool, bool, int32_t, int32_t, VerticalWrapMode,
                      HorizontalWrapMode, bool, TextAnchor, float, float, float, float, bool, bool, uint32_t*)>
    s_Populate("TrelmEngine.TextGenerator::Populate_Internal_Injected(System.String,TrelmEngine.Font,TrelmEngine.Color&,System.Int32,System.Single,"
               "System.Single,TrelmEngine.FontStyle,System.Boolean,System.Boolean,System.Int32,System.Int32,System.Int32,System.Int32,System.Boolean,"
               "TrelmEngine.TextAnchor,System.Single,System.Single,System.Single,System.Single,System.Boolean,System.Boolean,System.UInt32&)");
InternalCallSite<void(TextGenerator*, Rect*)> s_GetRectExtents("TrelmEngine.TextGenerator::get_rectExtents_Injected(TrelmEngine.Rect&)");
InternalCallSite<int32_t(TextGenerator*)> s_GetCharacterCount("TrelmEngine.TextGenerator::get_characterCount()");
InternalCallSite<int32_t(TextGenerator*)> s_GetLineCount("TrelmEngine.TextGenerator::get_lineCount()");
// The three list calls take a plain object, so these signatures do not check the element type: the
// caller must pass the list that belongs to the call.
InternalCallSite<void(TextGenerator*, Object*)> s_GetVertices("TrelmEngine.TextGenerator::GetVerticesInternal(System.Object)");
InternalCallSite<void(TextGenerator*, Object*)> s_GetCharacters("TrelmEngine.TextGenerator::GetCharactersInternal(System.Object)");
InternalCallSite<void(TextGenerator*, Object*)> s_GetLines("TrelmEngine.TextGenerator::GetLinesInternal(System.Object)");

// Through the formatted log entry with the context, the one argument given.
void LogWithArgument(LogType type, Tarnix::Object* context, const char* format, Tarnix::Object* argument)
{
    auto* arguments = Tarnix::ArrayOf<Tarnix::Object*>::New(1);
    // The element is written through the collector, because the array is a collected object that
    // now holds a reference.
    Tarnix::Collector::StoreReference(&(*arguments)[0], argument);
    // Any type other than Warning is logged as an error.
    if (type == LogType::Warning)
        Debug::LogWarningFormatWithContext(context, Tarnix::String::New(format), arguments);
    else
        Debug::LogErrorFormatWithContext(context, Tarnix::String::New(format), arguments);
}

// The list, filled from the native output unless already filled since the last generation.
template<class List>
List* Filled(TextGenerator* self, List* list, bool& filled, InternalCallSite<void(TextGenerator*, Object*)>& call)
{
    // The flag is set after the call, so a call that raises leaves the list marked unfilled and
    // the next read tries again. The same list object is returned each time, so a caller that
    // keeps it sees its contents change once it is refilled after a later generation.
    if (!filled)
    {
        call(self, list);
        filled = true;
    }
    return list;
}
} // namespace TextGeneratorScriptCalls


TextGenerator* TextGenerator::New(int32_t initialCapacity)
{
    auto* generator = static_cast<TextGenerator*>(StaticClass()->NewObject());
    // Allocation and construction are separate steps: Ctor creates the native generator and the
    // lists, so the object must not be used before it has run.
    generator->Ctor(initialCapacity);
    return generator;
}

void TextGenerator::Ctor(int32_t initialCapacity)
{
    m_NativeGenerator = TextGeneratorScriptCalls::s_Create();
    // Room for four vertices per character and for one character more than asked: a capacity of 10
    // gives 44 vertices and 11 characters. The line list starts at 20 whatever the capacity.
    Tarnix::Collector::Store(&m_Vertices, VertexList::New((initialCapacity + 1) * 4));
    Tarnix::Collector::Store(&m_Characters, CharacterList::New(initialCapacity + 1));
    Tarnix::Collector::Store(&m_Lines, LineList::New(20));
}

void TextGenerator::Dispose()
{
    // A second Dispose, or the finalizer after an explicit Dispose, ends here.
    if (m_NativeGenerator == nullptr)
        return;
    void* native = m_NativeGenerator;
    // The field is cleared before the native call, so a repeated call finds null and the native
    // generator is not destroyed twice.
    m_NativeGenerator = nullptr;
    TextGeneratorScriptCalls::s_Destroy(native);
}

// Releases the native generator when nobody called Dispose. It touches no other collected object,
// so the order of finalization does not matter.
void TextGenerator::Finalize() { Dispose(); }

bool TextGenerator::Populate(Tarnix::String* str, TextGenerationSettings settings) { return PopulateCached(str, settings) == TextLayoutError::None; }

bool TextGenerator::PopulateAndLog(Tarnix::String* str, TextGenerationSettings settings, GameObject* context)
{
    // Kept as an integer to test the flags one by one: 3 logs both messages. MissingFont (4) logs
    // nothing here but still returns false.
    const auto error = static_cast<int32_t>(PopulateCached(str, settings));
    if (error == 0)
        return true;
    if (error & static_cast<int32_t>(TextLayoutError::SizeOnFixedFont))
        TextGeneratorScriptCalls::LogWithArgument(LogType::Error, context, TextRenderingTexts::kPopulateSizeOnFixedFont, settings.font);
    if (error & static_cast<int32_t>(TextLayoutError::StyleOnFixedFont))
        TextGeneratorScriptCalls::LogWithArgument(LogType::Error, context, TextRenderingTexts::kPopulateStyleOnFixedFont, settings.font);
    return false;
}

TextLayoutError TextGenerator::PopulateCached(Tarnix::String* str, TextGenerationSettings settings)
{
    // The pointer test covers the same string object and two nulls; the contents are compared only
    // when both strings exist. A null text and an empty one therefore count as different.
    const bool sameText = str == m_LastText || (str != nullptr && m_LastText != nullptr && str->Equals(m_LastText));
    // m_HasResult keeps a fresh generator, whose last text is null, from taking a first null text
    // for a repeat. An error is cached like a success: the same request returns it again without a
    // new layout or new font warnings.
    if (!(m_HasResult && sameText && settings.Equals(m_LastSettings)))
        m_LastError = PopulateUncached(str, settings);
    return m_LastError;
}

TextLayoutError TextGenerator::PopulateUncached(Tarnix::String* str, const TextGenerationSettings& settings)
{
    Tarnix::Collector::Store(&m_LastText, str);
    m_HasResult = true;
    // The three lists still hold the previous layout; clearing the flags makes the next read of
    // each fetch it anew.
    m_VerticesFilled = m_CharactersFilled = m_LinesFilled = false;
    // The settings are stored as requested, not as sanitised. With a fixed font and size 20 the
    // sanitised size is 0; storing that would make the same request differ every time, lay the
    // text out again and repeat the warning.
    m_LastSettings = settings;
    // The struct assignment above copies the font pointer without telling the collector, so the
    // reference is stored once more through it.
    Tarnix::Collector::Store(&m_LastSettings.font, settings.font);
    TextLayoutError error = TextLayoutError::None;
    // The returned bool is not needed, since the outcome is taken from error.
    Populate_Internal(str, SanitizeSettings(settings), error);
    return error;
}

TextGenerationSettings TextGenerator::SanitizeSettings(TextGenerationSettings settings)
{
    Font* font = settings.font;
    // A missing font also goes through the resets below, but without warnings, since there is no
    // font to name. Populate_Internal then reports it as MissingFont.
    const bool present = !TrelmEngine::Object::op_Equality(font, nullptr);
    // A dynamic font renders glyphs on demand, so size, style and best fit can stay as asked.
    if (present && font->GetDynamic())
        return settings;
    // For a fixed font, size 20 with Bold gives one warning and becomes size 0, the font's own,
    // with Normal. The settings are a by-value copy, so the caller's record keeps 20 and Bold.
    if (settings.fontSize != 0 || settings.fontStyle != FontStyle::Normal)
    {
        if (present)
            TextGeneratorScriptCalls::LogWithArgument(LogType::Warning, font, TextRenderingTexts::kSizeOrStyleOnFixedFont, font->GetName());
        settings.fontSize = 0;
        settings.fontStyle = FontStyle::Normal;
    }
    // Best fit is tested on its own, so a request that breaks both rules logs two warnings.
    if (settings.bestFit)
    {
        if (present)
            TextGeneratorScriptCalls::LogWithArgument(LogType::Warning, font, TextRenderingTexts::kBestFitOnFixedFont, font->GetName());
        settings.bestFit = false;
    }
    return settings;
}

bool TextGenerator::Populate_Internal(Tarnix::String* str, const TextGenerationSettings& s, TextLayoutError& error)
{
    // The engine is not called without a font; the error is set here instead.
    if (TrelmEngine::Object::op_Equality(s.font, nullptr))
    {
        error = TextLayoutError::MissingFont;
        return false;
    }
    // The call takes a writable address, which the const settings cannot give, so it gets a local
    // copy.
    Color color = s.color;
    uint32_t written = 0;
    const bool populated = TextGeneratorScriptCalls::s_Populate(this, str, s.font, &color, s.fontSize, s.scaleFactor, s.lineSpacing, s.fontStyle, s.richText, s.bestFit,
                                             s.bestFitMinSize, s.bestFitMaxSize, s.heightOverflow, s.widthOverflow, s.boundsFromText, s.textAnchor,
                                             s.layoutSize.x, s.layoutSize.y, s.pivot.x, s.pivot.y, s.keepLinesOutsideBox, s.alignToGlyphBounds, &written);
    // The engine's bits become the flags unchanged, so the values of TextLayoutError must match
    // the engine's. A 0 is None.
    error = static_cast<TextLayoutError>(written);
    return populated;
}

float TextGenerator::MeasureWidth(Tarnix::String* str, TextGenerationSettings settings)
{
    // With both directions free to overflow and the bounds taken from the text, the extents give
    // the text's own width, not that of the layout box. The changed settings become the cached
    // ones, so a later Populate with the original settings lays the text out again if they differ.
    settings.widthOverflow = HorizontalWrapMode::Overflow;
    settings.heightOverflow = VerticalWrapMode::Overflow;
    settings.boundsFromText = true;
    PopulateCached(str, settings);
    return GetRectExtents().width;
}

float TextGenerator::MeasureHeight(Tarnix::String* str, TextGenerationSettings settings)
{
    // The horizontal mode stays as the caller set it, so wrapped text is measured with the lines
    // its layout width gives.
    settings.heightOverflow = VerticalWrapMode::Overflow;
    settings.boundsFromText = true;
    PopulateCached(str, settings);
    return GetRectExtents().height;
}

Rect TextGenerator::GetRectExtents()
{
    Rect extents{};
    TextGeneratorScriptCalls::s_GetRectExtents(this, &extents);
    return extents;
}

// Both counts are asked of the engine on each call and are not kept here.
int32_t TextGenerator::GetCharacterCount() { return TextGeneratorScriptCalls::s_GetCharacterCount(this); }
int32_t TextGenerator::GetLineCount() { return TextGeneratorScriptCalls::s_GetLineCount(this); }
TextGenerator::VertexList* TextGenerator::GetVerticesList() { return TextGeneratorScriptCalls::Filled(this, m_Vertices, m_VerticesFilled, TextGeneratorScriptCalls::s_GetVertices); }
TextGenerator::CharacterList* TextGenerator::GetCharactersList() { return TextGeneratorScriptCalls::Filled(this, m_Characters, m_CharactersFilled, TextGeneratorScriptCalls::s_GetCharacters); }
TextGenerator::LineList* TextGenerator::GetLinesList() { return TextGeneratorScriptCalls::Filled(this, m_Lines, m_LinesFilled, TextGeneratorScriptCalls::s_GetLines); }
// These three fill the caller's list on every call. They neither read nor set the filled flags, so
// the generator's own lists are unaffected.
void TextGenerator::GetVertices(VertexList* vertices) { TextGeneratorScriptCalls::s_GetVertices(this, vertices); }
void TextGenerator::GetCharacters(CharacterList* characters) { TextGeneratorScriptCalls::s_GetCharacters(this, characters); }
void TextGenerator::GetLines(LineList* lines) { TextGeneratorScriptCalls::s_GetLines(this, lines); }

void RegisterTextGenerator(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    using G = TextGenerator;
    constexpr uint16_t kPrivate = FieldAttributes::Private;
    // The cast and Member each select one Ctor overload, without arguments and with a capacity.
    // Registering the finalizer lets a generator that was never disposed release its native part.
    ClassBuilder<G>(module, "TrelmEngine", "TextGenerator", TypeAttributes::Public | TypeAttributes::Sealed)
        .Field("m_NativeGenerator", &G::m_NativeGenerator, kPrivate)
        .Field("m_LastText", &G::m_LastText, kPrivate)
        .Field("m_LastSettings", &G::m_LastSettings, kPrivate)
        .Field("m_HasResult", &G::m_HasResult, kPrivate)
        .Field("m_LastError", &G::m_LastError, kPrivate)
        .Field("m_Vertices", &G::m_Vertices, kPrivate)
        .Field("m_Characters", &G::m_Characters, kPrivate)
        .Field("m_Lines", &G::m_Lines, kPrivate)
        .Field("m_VerticesFilled", &G::m_VerticesFilled, kPrivate)
        .Field("m_CharactersFilled", &G::m_CharactersFilled, kPrivate)
        .Field("m_LinesFilled", &G::m_LinesFilled, kPrivate)
        .Interface<IDisposable>()
        .Constructor<static_cast<void (G::*)()>(&G::Ctor)>()
        .Method(".ctor", Member<G, void(int32_t)>(&G::Ctor), kConstructor)
        .Finalizer<&G::Finalize>()
        .Method("Dispose", &G::Dispose)
        .Method("Invalidate", &G::Invalidate)
        .Method("Populate", &G::Populate)
        .Method("PopulateAndLog", &G::PopulateAndLog)
        .Method("PopulateCached", &G::PopulateCached)
        .Method("MeasureWidth", &G::MeasureWidth)
        .Method("MeasureHeight", &G::MeasureHeight)
        .Method("get_rectExtents", &G::GetRectExtents, kAccessor)
        .Method("get_characterCount", &G::GetCharacterCount, kAccessor)
        .Method("get_visibleCharacterCount", &G::GetVisibleCharacterCount, kAccessor)
        .Method("get_lineCount", &G::GetLineCount, kAccessor)
        .Method("get_vertices", &G::GetVerticesList, kAccessor)
        .Method("get_characters", &G::GetCharactersList, kAccessor)
        .Method("get_lines", &G::GetLinesList, kAccessor)
        .Method("GetVertices", &G::GetVertices)
        .Method("GetCharacters", &G::GetCharacters)
        .Method("GetLines", &G::GetLines);
}
} // namespace TrelmEngine
