// The text script API as canvas UI text uses it, over the text module's fonts and generator:
// the generator's cache and its lists, the settings' equality, the fixed-font corrections with
// their warnings, the logged population errors, the font's own constructor, the generator's
// finaliser, the glyph record's derived values and the texture-rebuilt relay.
#include "Scripts/Engine/TextRendering/CharacterInfo.h"
#include "Scripts/Engine/TextRendering/Font.h"
#include "Scripts/Engine/TextRendering/TextGenerator.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Player/Export/TextRendering/TextRenderingTestScripts.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TE = TrelmEngine;

namespace
{
using Calls = std::vector<std::string>;
// Calls in the order they arrived. The handlers below are static and have no object to keep them
// in, so the list is shared and outlives a test; TearDown empties it.
Calls& Heard()
{
    static Calls s_Heard;
    return s_Heard;
}

// Game.RebuiltRecorder: the handlers a test gives the rebuilt event and a font.
class RebuiltRecorder : public Tarnix::Object
{
    TARNIX_CLASS(RebuiltRecorder, Tarnix::Object)
public:
    static void Any(TE::Font* font) { Heard().push_back(font == s_Expected ? "any: the font" : "any: another"); }
    // Set before the event fires: while it is null, a real font is recorded as "any: another".
    static inline TE::Font* s_Expected = nullptr;
    static void Own() { Heard().push_back("own"); }

    static Tarnix::Class* Class()
    {
        // Built on first use and kept, so the class is registered once however many handlers are
        // made. The game image has to exist by then.
        static Tarnix::Class* const s_Class = Tarnix::ClassBuilder<RebuiltRecorder>(Tarnix::Image::Find(Tarnix::kGameImageFileName), "Game", "RebuiltRecorder")
                                                  .Method("Any", &RebuiltRecorder::Any)
                                                  .Method("Own", &RebuiltRecorder::Own)
                                                  .Get();
        return s_Class;
    }
    template<class Handler>
    static Handler* Make(const char* name, int32_t arity)
    {
        // No target, since both handlers are static. The name and arity pick the method and have
        // to suit the delegate type: Any takes the font (1), Own takes nothing (0).
        return static_cast<Handler*>(Tarnix::Delegate::Create(Handler::StaticClass(), nullptr, Class()->FindOwnMethod(name, arity)));
    }
};

class TextScriptTests : public TextRenderingTest::Fixture
{
protected:
    void TearDown() override
    {
        // The event is static: a handler left subscribed by a test that stopped early would
        // otherwise be called in the next one.
        TE::Font::s_FontTextureRebuilt = nullptr;
        Heard().clear();
        TextRenderingTest::Fixture::TearDown();
    }

    TE::Font* Script(TextRendering::Font& font) { return static_cast<TE::Font*>(WrapperOf(&font)); }
    // Upper-left, overflowing, unit scale, a 100 x 50 box.
    static TE::TextGenerationSettings Settings(TE::Font* font)
    {
        // Zeroed first, so font size, best fit and rich text are off unless a test sets them. A
        // font size of 0 means the font's own size.
        TE::TextGenerationSettings settings{};
        settings.font = font;
        settings.color = {1, 1, 1, 1};
        settings.lineSpacing = 1;
        settings.scaleFactor = 1;
        settings.widthOverflow = TE::HorizontalWrapMode::Overflow;
        settings.heightOverflow = TE::VerticalWrapMode::Overflow;
        settings.layoutSize = {100, 50};
        settings.pivot = {0, 1};
        return settings;
    }
    // Each call makes a string of its own, so a cache hit in these tests shows that texts are
    // compared by content and not by reference.
    static Tarnix::String* Text(const char* utf8) { return Tarnix::String::New(utf8); }
};
} // namespace

// A cache hit makes no native call: a generator whose native side is gone answers it without the
// engine's "_trelm_self" refusal, which any real generation raises.
TEST_F(TextScriptTests, TheCacheSkipsTheNativeLayoutForEqualRequests)
{
    TE::TextGenerator* generator = TE::TextGenerator::New(0);
    // Capacity 0 still leaves room for the spare character: (0 + 1) * 4 = 4 vertices and 0 + 1 = 1
    // character. The line list starts at 20 here.
    EXPECT_EQ(4, generator->m_Vertices->Capacity());
    EXPECT_EQ(1, generator->m_Characters->Capacity());
    EXPECT_EQ(20, generator->m_Lines->Capacity());
    // The visible count is the character count less the end entry with no clamp, so an empty
    // generator gives 0 - 1 = -1.
    EXPECT_EQ(-1, generator->GetVisibleCharacterCount()) << "before any generation";

    TE::TextGenerationSettings settings = Settings(Script(StaticFont()));
    ASSERT_TRUE(generator->Populate(Text("ab"), settings));
    EXPECT_EQ(3, generator->GetCharacterCount()) << "two and the end";
    // Fetched while the native generator is alive, because the first request after a generation
    // fills the list from it. Two visible characters give 2 * 4 = 8 vertices; the end entry has
    // none.
    TE::TextGenerator::VertexList* vertices = generator->GetVerticesList();
    EXPECT_EQ(8, vertices->Count());
    // The second call has to find nothing left to destroy. From here on, a call that reaches the
    // native side raises, which is how the checks below tell a cache hit from a new layout.
    generator->Dispose();
    generator->Dispose();

    const std::string refused = "System.ArgumentNullException: Value cannot be null.\nParameter name: _trelm_self";
    settings.keepLinesOutsideBox = true;
    // As a float this still differs from 1, so an exact comparison of colours would miss the cache
    // and raise.
    settings.color.r = 1 - 1e-7f;
    EXPECT_EQ("", ExportTest::RaisedBy([&] { EXPECT_TRUE(generator->Populate(Text("ab"), settings)); }))
        << "equal text and settings (the lines-outside switch is not compared, colours are close)";
    EXPECT_EQ(vertices, generator->GetVerticesList()) << "still filled: no native call";
    // Only the flag is cleared; the remembered text and settings stay. The same request now
    // raises, which shows that the flag alone forces a new layout.
    generator->Invalidate();
    EXPECT_EQ(refused, ExportTest::RaisedBy([&] { generator->Populate(Text("ab"), settings); })) << "invalidated";
    EXPECT_EQ(refused, ExportTest::RaisedBy([&] { generator->Populate(Text("abc"), settings); }));
    // The missing font is answered before the native generator is needed, so even a disposed
    // generator returns an error value here instead of raising.
    settings.font = nullptr;
    EXPECT_EQ("", ExportTest::RaisedBy([&] { EXPECT_EQ(TE::TextLayoutError::MissingFont, generator->PopulateCached(Text("abc"), settings)); }))
        << "no font: no native call";
    EXPECT_EQ(TE::TextLayoutError::MissingFont, generator->PopulateCached(Text("abc"), settings)) << "cached";
    // The count is read from the native side on each call and not remembered with the cached
    // result, so it raises even after a request that was answered.
    EXPECT_EQ(refused, ExportTest::RaisedBy([&] { generator->GetCharacterCount(); }));
}

// The correction for a fixed font is made on the way to the native layout, while the request is
// remembered uncorrected. If the corrected settings were remembered instead, the same request with
// size 20 would never equal them, and each call would lay out and warn again.
TEST_F(TextScriptTests, AFixedFontIsLaidOutAtItsOwnSizeWithOneWarningPerGeneration)
{
    TE::TextGenerator* generator = TE::TextGenerator::New();
    TE::TextGenerationSettings settings = Settings(Script(StaticFont()));
    settings.fontSize = 20;
    TestLogCapture log;
    EXPECT_TRUE(generator->Populate(Text("a"), settings));
    EXPECT_EQ(1u, log.Count());
    EXPECT_EQ(20, generator->m_LastSettings.fontSize) << "the request is kept as given";
    TE::TextGenerator* ownSize = TE::TextGenerator::New();
    TE::TextGenerationSettings plain = settings;
    plain.fontSize = 0;
    ASSERT_TRUE(ownSize->Populate(Text("a"), plain));
    // Both generators lay out the single "a". The same x for the third vertex of its quad shows
    // that the requested size of 20 had no effect on the glyph.
    EXPECT_EQ((*ownSize->GetVerticesList())[2].position.x, (*generator->GetVerticesList())[2].position.x) << "laid out at the font's own size";
    ownSize->Dispose();
    EXPECT_TRUE(generator->Populate(Text("a"), settings));
    EXPECT_EQ(1u, log.Count()) << "the unchanged request is a cache hit";
    // Changing one setting misses the cache, and the new generation warns about both settings it
    // clears: 1 earlier warning + 2 = 3.
    settings.bestFit = true;
    EXPECT_TRUE(generator->Populate(Text("a"), settings));
    EXPECT_EQ(3u, log.Count()) << "size and best fit, each warned";
    generator->Dispose();
}

// MeasureHeight keeps the caller's wrapping; MeasureWidth turns it off.
TEST_F(TextScriptTests, MeasuresGoThroughTheCacheWithTheirOwnOverflow)
{
    TE::TextGenerator* generator = TE::TextGenerator::New();
    TE::TextGenerationSettings settings = Settings(Script(StaticFont()));
    settings.widthOverflow = TE::HorizontalWrapMode::Wrap;
    settings.heightOverflow = TE::VerticalWrapMode::Truncate;
    // Too narrow for the three words on one line and too low for the wrapped lines. A height above
    // 12 or a width above 14 can then only come from the overflow each measure switches on.
    settings.layoutSize = {14, 10};
    const float height = generator->MeasureHeight(Text("ab ab ab"), settings);
    EXPECT_EQ(TE::HorizontalWrapMode::Wrap, generator->m_LastSettings.widthOverflow);
    // Checked before MeasureWidth, because a measure is a generation like any other: it replaces
    // the lines, characters and remembered settings of the one before.
    EXPECT_GT(generator->GetLineCount(), 1);
    const float width = generator->MeasureWidth(Text("ab ab ab"), settings);
    EXPECT_EQ(1, generator->GetLineCount());
    EXPECT_EQ(TE::HorizontalWrapMode::Overflow, generator->m_LastSettings.widthOverflow);
    EXPECT_GT(height, 12.0f) << "wrapped";
    EXPECT_GT(width, 14.0f) << "unwrapped";
    generator->Dispose();
}

TEST_F(TextScriptTests, AGlyphRecordDerivesItsEdgesAdvanceAndCorners)
{
    TE::CharacterInfo info{};
    info.uv = {0.25f, 0.5f, 0.125f, 0.25f};
    // A rectangle with a negative height: x runs from 1.5 to 1.5 + 6 = 7.5 and y from 9 down to 9
    // - 10.5 = -1.5. The integer edges drop the fraction towards zero, giving 1, 7, -1 and 9;
    // rounding down would make the lower edge -2.
    info.vert = {1.5f, 9.0f, 6.0f, -10.5f};
    const struct
    {
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3, where rounding to even would
        // give 2 and -2. The 2.4 row rules out rounding up.
        float width;
        int32_t advance;
    } advances[] = {{2.5f, 3}, {-2.5f, -3}, {2.4f, 2}, {3.5f, 4}};
    for (const auto& row : advances)
    {
        info.width = row.width;
        EXPECT_EQ(row.advance, info.GetAdvance()) << row.width;
    }
    EXPECT_EQ((std::vector<int32_t>{1, 7, -1, 9}), (std::vector<int32_t>{info.GetMinX(), info.GetMaxX(), info.GetMinY(), info.GetMaxY()}));
    for (bool flipped : {false, true})
    {
        // A flipped glyph is stored turned in the texture, so the bottom right and top left
        // corners change places. The other two stay: the left edge is at 0.25 and the top at 0.5 +
        // 0.25 = 0.75 both times.
        info.flipped = flipped;
        TE::Vector2 bottomRight = info.GetUvBottomRight(), topLeft = info.GetUvTopLeft();
        TE::Vector2 wantBottomRight = flipped ? info.GetRawUvTopLeft() : info.GetRawUvBottomRight();
        TE::Vector2 wantTopLeft = flipped ? info.GetRawUvBottomRight() : info.GetRawUvTopLeft();
        EXPECT_EQ((std::vector<float>{wantBottomRight.x, wantBottomRight.y, wantTopLeft.x, wantTopLeft.y}),
                  (std::vector<float>{bottomRight.x, bottomRight.y, topLeft.x, topLeft.y}))
            << flipped;
        EXPECT_EQ(0.25f, info.GetUvBottomLeft().x);
        EXPECT_EQ(0.75f, info.GetUvTopRight().y);
    }
}

// The font system's rebuild notice, by name: the static event once with the font, then the font's
// own handler.
TEST_F(TextScriptTests, ARebuiltTextureReachesTheEventThenTheFontsHandler)
{
    TextRendering::Font& native = DynamicFont();
    TE::Font* font = Script(native);
    EXPECT_TRUE(font->GetDynamic());
    // Has to be set before the notice is sent, since the handler compares the font it receives
    // with this one.
    RebuiltRecorder::s_Expected = font;
    auto* any = RebuiltRecorder::Make<TE::Font::RebuiltEventHandler>("Any", 1);
    TE::Font::AddFontTextureRebuilt(any);
    // The font's own handler is a field of a collected object, so it is written through the
    // collector, not by plain assignment.
    Tarnix::Collector::Store(&font->m_OnTextureRebuilt, RebuiltRecorder::Make<TE::FontTextureRebuiltHandler>("Own", 0));
    native.GetImpl().InvokeTextureRebuilt();
    EXPECT_EQ((Calls{"any: the font", "own"}), Heard());
    TE::Font::RemoveFontTextureRebuilt(any);
    // Taking away the only handler leaves null, not an empty delegate.
    EXPECT_EQ(nullptr, TE::Font::s_FontTextureRebuilt);

    TE::CharacterInfo info{};
    // The glyph is requested first, and the lookup then asks for the same character, size and
    // style.
    font->RequestCharactersInTexture(Text("Q"), 16, TE::FontStyle::Normal);
    ASSERT_TRUE(font->GetCharacterInfo(u'Q', info, 16, TE::FontStyle::Normal));
    EXPECT_GT(info.GetAdvance(), 0);
    EXPECT_FALSE(Script(StaticFont())->GetDynamic());
}

// The native layout reports what a fixed font cannot do for rich-text tags (validation only
// corrects the settings): PopulateAndLog logs each as an error with the caller's context.
TEST_F(TextScriptTests, PopulateAndLogReportsEachFixedFontErrorWithTheContext)
{
    TE::TextGenerator* generator = TE::TextGenerator::New();
    TE::TextGenerationSettings settings = Settings(Script(StaticFont()));
    // With rich text on, the tags are read as markup. The settings themselves ask for no size or
    // style, so the correction step has nothing to warn about and the log holds only the layout's
    // errors.
    settings.richText = true;
    GameObject& context = NewGameObject("Label");
    auto* contextScript = static_cast<TE::GameObject*>(WrapperOf(&context));
    const struct
    {
        const char* text;
        // The expected messages in the order they are logged: size before style when a text breaks
        // both rules.
        std::vector<std::string> errors;
    } rows[] = {
        {"ab", {}},
        {"<size=20>a</size>", {"is required to override its size"}},
        {"<b>a</b>", {"is required to override its style"}},
        {"<size=20><b>a</b></size>", {"is required to override its size", "is required to override its style"}},
    };
    for (const auto& row : rows)
    {
        // A new capture for each row, so that the count and the indexes below start from zero.
        TestLogCapture log;
        EXPECT_EQ(row.errors.empty(), generator->PopulateAndLog(Text(row.text), settings, contextScript)) << row.text;
        ASSERT_EQ(row.errors.size(), log.Count()) << row.text;
        // Each message is checked for its own ending, for the font's name having been formatted
        // in, and for the instance ID of the context object, which ties the log entry to that
        // object.
        for (size_t i = 0; i < row.errors.size(); ++i)
        {
            EXPECT_NE(std::string::npos, log.Messages()[i].find(row.errors[i])) << row.text << ": " << log.Messages()[i];
            EXPECT_NE(std::string::npos, log.Messages()[i].find("Font '")) << log.Messages()[i];
            EXPECT_EQ(context.GetInstanceID(), log.InstanceIDs()[i]) << row.text;
        }
    }
    // The same request again is a cache hit that still answers false and logs again.
    TestLogCapture log;
    EXPECT_FALSE(generator->PopulateAndLog(Text("<b>a</b>"), settings, nullptr));
    EXPECT_EQ(1u, log.Count());
    generator->Dispose();
}

// Font() makes a native font of its own for the new wrapper, with no name.
TEST_F(TextScriptTests, TheFontConstructorBindsANewNativeFont)
{
    auto* font = static_cast<TE::Font*>(Scripting::InstantiateAndConstructLogged(TE::Font::StaticClass()));
    ASSERT_NE(nullptr, font);
    // The cached pointer is untyped, so it is cast to the engine's base class first; the
    // dynamic_cast below then proves the actual type.
    auto* native = static_cast<::Object*>(font->m_CachedPtr);
    ASSERT_NE(nullptr, native);
    Own(native);
    EXPECT_NE(nullptr, dynamic_cast<TextRendering::Font*>(native));
    EXPECT_STREQ("", native->GetName());
    EXPECT_EQ(font, WrapperOf(native)) << "the native font answers the same wrapper";
    // The wrapper pointer itself is non-null throughout. The comparison looks at the native object
    // behind it: false while the font lives, true once DestroyObject has run, which is why it is
    // checked on both sides of that call.
    EXPECT_FALSE(TE::Object::op_Equality(font, nullptr));
    ::Object::DestroyObject(native);
    EXPECT_TRUE(TE::Object::op_Equality(font, nullptr)) << "a destroyed font is null";
}

namespace
{
// Generators nobody disposed or refers to once this returns, half of them disposed.
__attribute__((noinline)) void DropTextGenerators(int count, TE::TextGenerationSettings settings)
{
    // Kept out of line so that the generator pointers live in a stack frame that is gone when the
    // caller collects. Inlined, they could stay in the caller's frame and keep the generators
    // alive.
    for (int i = 0; i < count; ++i)
    {
        TE::TextGenerator* generator = TE::TextGenerator::New();
        generator->Populate(Tarnix::String::New("ab"), settings);
        // Even indexes are disposed: 32 of the 64 in the test below.
        if (i % 2 == 0)
            generator->Dispose();
    }
}
} // namespace

// The finaliser disposes a generator nobody disposed, and a disposed one's finaliser destroys
// nothing twice (the sanitiser sees a double destroy).
TEST_F(TextScriptTests, TheFinaliserDisposesWhatNobodyDisposed)
{
    // Runs what earlier tests left behind, so that those objects don't count towards the total
    // below.
    Tarnix::Finalizers::RunPending();
    DropTextGenerators(64, Settings(Script(StaticFont())));
    // All 64 are unreachable by now, 32 of them disposed. Asking for more than 32 finalisers means
    // that the disposed ones have to be finalised too, which exercises the path where the native
    // generator is already gone.
    Scripting::CollectGarbage();
    // The collector scans the stack conservatively: most, not necessarily all, are dead.
    EXPECT_GT(Tarnix::Finalizers::RunPending(), 32);

    TE::TextGenerator* generator = TE::TextGenerator::New();
    // Called directly, without waiting for the collector. The first call clears the native
    // pointer; the second one and Dispose then have to find it null and do nothing.
    generator->Finalize();
    EXPECT_EQ(nullptr, generator->m_NativeGenerator);
    generator->Finalize();
    generator->Dispose();
}
