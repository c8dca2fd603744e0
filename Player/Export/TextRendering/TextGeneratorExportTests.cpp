// TrelmEngine.TextGenerator through its internal calls: its life cycle, the extents and counts
// before and after a populate that worked and one that failed, the populate's arguments in their
// order, the records copied byte for byte into script lists (grown to the exact count, the
// version moved on), the three null-list messages and "_trelm_self" for a null or freed object.
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/TextGenerator.h"
#include "Platform/Tarnix/List.h"
#include "Player/Export/TextRendering/TextRenderingTestScripts.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace TextGeneratorExportTest
{
typedef unsigned char Bool;
using TextRendering::TextGenerator;
using ScriptUICharInfo = TextRenderingTest::UICharInfo;
using ScriptUILineInfo = TextRenderingTest::UILineInfo;
using ScriptUIVertex = TextRenderingTest::UIVertex;

const char* const kGeneratorRefused = "System.ArgumentNullException: Value cannot be null.\nParameter name: _trelm_self";

typedef Bool PopulateCall(ScriptingObjectPtr, ScriptingStringPtr, ScriptingObjectPtr, const ColorRGBAf*, int32_t, float, float, int32_t, Bool, Bool,
                          int32_t, int32_t, int32_t, int32_t, Bool, int32_t, float, float, float, float, Bool, Bool, uint32_t*);
typedef void ListCall(ScriptingObjectPtr, ScriptingObjectPtr);

struct GeneratorCalls
{
    void (*extents)(ScriptingObjectPtr, Rectf*) = ExportTest::Resolve<void(ScriptingObjectPtr, Rectf*)>("TrelmEngine.TextGenerator::get_rectExtents_Injected(TrelmEngine.Rect&)");
    int32_t (*characterCount)(ScriptingObjectPtr) = ExportTest::Resolve<int32_t(ScriptingObjectPtr)>("TrelmEngine.TextGenerator::get_characterCount()");
    int32_t (*lineCount)(ScriptingObjectPtr) = ExportTest::Resolve<int32_t(ScriptingObjectPtr)>("TrelmEngine.TextGenerator::get_lineCount()");
    void* (*create)() = ExportTest::Resolve<void*()>("TrelmEngine.TextGenerator::Internal_Create()");
    void (*destroy)(void*) = ExportTest::Resolve<void(void*)>("TrelmEngine.TextGenerator::Internal_Destroy(System.IntPtr)");
    PopulateCall* populate = ExportTest::Resolve<PopulateCall>(
        "TrelmEngine.TextGenerator::Populate_Internal_Injected(System.String,TrelmEngine.Font,TrelmEngine.Color&,System.Int32,System.Single,"
        "System.Single,TrelmEngine.FontStyle,System.Boolean,System.Boolean,System.Int32,System.Int32,System.Int32,System.Int32,System.Boolean,"
        "TrelmEngine.TextAnchor,System.Single,System.Single,System.Single,System.Single,System.Boolean,System.Boolean,System.UInt32&)");
    ListCall* vertices = ExportTest::Resolve<ListCall>("TrelmEngine.TextGenerator::GetVerticesInternal(System.Object)");
    ListCall* characters = ExportTest::Resolve<ListCall>("TrelmEngine.TextGenerator::GetCharactersInternal(System.Object)");
    ListCall* lines = ExportTest::Resolve<ListCall>("TrelmEngine.TextGenerator::GetLinesInternal(System.Object)");
};

ScriptingObjectPtr GeneratorHandle(void* native)
{
    auto* handle = static_cast<ExportTest::NativeHandle*>(ExportTest::NativeHandle::StaticClass()->NewObject());
    handle->m_Ptr = native;
    return reinterpret_cast<ScriptingObjectPtr>(handle);
}

std::vector<float> RectValues(const Rectf& rect)
{
    return {rect.x, rect.y, rect.width, rect.height};
}

template<class T>
ScriptingObjectPtr ListObject(Tarnix::List<T>* list)
{
    return reinterpret_cast<ScriptingObjectPtr>(list);
}

class TextGeneratorExportTests : public TextRenderingTest::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        m_Native = calls.create();
        m_Self = GeneratorHandle(m_Native);
    }
    void TearDown() override
    {
        calls.destroy(m_Native);
        Fixture::TearDown();
    }
    TextGenerator& Native() { return *static_cast<TextGenerator*>(m_Native); }

    // "ab" in extents 100 x 50, upper left, pivot (0, 1), wrapping and truncating, rich text.
    Bool Populate(ScriptingObjectPtr font, const ColorRGBAf& color, int32_t style, uint32_t& error, const char* text = "ab")
    {
        return calls.populate(m_Self, TextRenderingTest::Utf8String(text), font, &color, 0, 1, 1, style, 1, 0, 10, 40, 0, 0, 0, 0, 100, 50, 0, 1, 0, 0, &error);
    }

    GeneratorCalls calls;
    void* m_Native = nullptr;
    ScriptingObjectPtr m_Self = nullptr;
};
} // namespace TextGeneratorExportTest

using namespace TextGeneratorExportTest;

TEST_F(TextGeneratorExportTests, ExtentsAndCountsFollowThePopulatedFlag)
{
    Rectf extents(1, 2, 3, 4);
    calls.extents(m_Self, &extents);
    EXPECT_EQ(RectValues(Rectf(0, 0, 0, 0)), RectValues(extents)) << "before any populate";
    EXPECT_EQ(0, calls.characterCount(m_Self));

    uint32_t error = 99;
    ScriptingObjectPtr font = WrapperOf(&StaticFont());
    ASSERT_EQ(1, Populate(font, ColorRGBAf(1, 0, 0, 1), 0, error));
    EXPECT_EQ(0u, error);
    calls.extents(m_Self, &extents);
    EXPECT_EQ(0, extents.x);
    EXPECT_EQ(0, extents.y);
    EXPECT_FLOAT_EQ(100.0001f, extents.width);
    EXPECT_FLOAT_EQ(50.0001f, extents.height);
    EXPECT_EQ(3, calls.characterCount(m_Self)) << "one per character and the end";
    EXPECT_EQ(1, calls.lineCount(m_Self));
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), Native().GetVertices()[0].color) << "the colour as four bytes";

    // No font: error 4, counts 0, the records of the last populate kept.
    EXPECT_EQ(0, Populate(nullptr, ColorRGBAf(1, 1, 1, 1), 0, error));
    EXPECT_EQ(4u, error);
    EXPECT_EQ(0, calls.characterCount(m_Self));
    EXPECT_EQ(0, calls.lineCount(m_Self));
    EXPECT_EQ(3u, Native().GetCharacters().size());

    // A destroyed font is no font; a style on a static font is an override it refuses (bit 2).
    TextRendering::Font& gone = StaticFont();
    ScriptingObjectPtr goneWrapper = WrapperOf(&gone);
    Object::DestroyObject(&gone);
    EXPECT_EQ(0, Populate(goneWrapper, ColorRGBAf(1, 1, 1, 1), 0, error));
    EXPECT_EQ(4u, error);
    EXPECT_EQ(1, Populate(font, ColorRGBAf(1, 1, 1, 1), 1, error));
    EXPECT_EQ(2u, error);
}

TEST_F(TextGeneratorExportTests, RecordsReachScriptListsByteForByte)
{
    uint32_t error = 0;
    ASSERT_EQ(1, Populate(WrapperOf(&StaticFont()), ColorRGBAf(0, 1, 0, 1), 0, error));

    auto* vertices = Tarnix::List<ScriptUIVertex>::New(0);
    const int32_t version = vertices->m_Version;
    calls.vertices(m_Self, ListObject(vertices));
    ASSERT_EQ(8, vertices->Count());
    EXPECT_EQ(8, vertices->Capacity()) << "grown to the exact count";
    EXPECT_EQ(version + 1, vertices->m_Version);
    EXPECT_EQ(0, std::memcmp(vertices->m_Items->Data(), Native().GetVertices().data(), 8 * sizeof(ScriptUIVertex)));
    const ScriptUIVertex& first = (*vertices)[0];
    EXPECT_EQ(-1, first.normal.z);
    EXPECT_EQ(1, first.tangent.x);
    EXPECT_EQ(-1, first.tangent.w);
    EXPECT_EQ(255, first.color.g);

    // A longer backing array is kept; the count shrinks to the records.
    auto* characters = Tarnix::List<ScriptUICharInfo>::New(10);
    auto* items = characters->m_Items;
    calls.characters(m_Self, ListObject(characters));
    EXPECT_EQ(3, characters->Count());
    EXPECT_EQ(items, characters->m_Items);
    EXPECT_EQ(0, std::memcmp(items->Data(), Native().GetCharacters().data(), 3 * sizeof(ScriptUICharInfo)));
    EXPECT_FLOAT_EQ(6, (*characters)[1].cursorPosition.x) << "after the 'a'";

    auto* lines = Tarnix::List<ScriptUILineInfo>::New(0);
    calls.lines(m_Self, ListObject(lines));
    ASSERT_EQ(1, lines->Count());
    EXPECT_EQ(0, std::memcmp(lines->m_Items->Data(), Native().GetLines().data(), sizeof(ScriptUILineInfo)));

    // Copied whether or not populated.
    Populate(nullptr, ColorRGBAf(1, 1, 1, 1), 0, error);
    calls.lines(m_Self, ListObject(lines));
    EXPECT_EQ(1, lines->Count());
}

TEST_F(TextGeneratorExportTests, NullListsAndReceiversAreRefusedBeforeAnythingChanges)
{
    EXPECT_EQ("System.ArgumentException: The vertices list cannot be null", ExportTest::RaisedBy([&] { calls.vertices(m_Self, nullptr); }));
    EXPECT_EQ("System.ArgumentException: The characters list cannot be null", ExportTest::RaisedBy([&] { calls.characters(m_Self, nullptr); }));
    EXPECT_EQ("System.ArgumentException: The lines list cannot be null", ExportTest::RaisedBy([&] { calls.lines(m_Self, nullptr); }));

    ScriptingObjectPtr font = WrapperOf(&StaticFont());
    auto* lines = Tarnix::List<ScriptUILineInfo>::New(0);
    for (ScriptingObjectPtr self : {ScriptingObjectPtr(nullptr), GeneratorHandle(nullptr)})
    {
        Rectf extents(1, 2, 3, 4);
        uint32_t error = 77;
        const ColorRGBAf white(1, 1, 1, 1);
        EXPECT_EQ(kGeneratorRefused, ExportTest::RaisedBy([&] { calls.extents(self, &extents); }));
        EXPECT_EQ(kGeneratorRefused, ExportTest::RaisedBy([&] { calls.characterCount(self); }));
        EXPECT_EQ(kGeneratorRefused, ExportTest::RaisedBy([&] { calls.lineCount(self); }));
        EXPECT_EQ(kGeneratorRefused, ExportTest::RaisedBy([&] {
            calls.populate(self, TextRenderingTest::Utf8String("ab"), font, &white, 0, 1, 1, 0, 1, 0, 10, 40, 0, 0, 0, 0, 100, 50, 0, 1, 0, 0, &error);
        }));
        EXPECT_EQ(kGeneratorRefused, ExportTest::RaisedBy([&] { calls.vertices(self, nullptr); }));
        EXPECT_EQ(kGeneratorRefused, ExportTest::RaisedBy([&] { calls.characters(self, nullptr); }));
        EXPECT_EQ(kGeneratorRefused, ExportTest::RaisedBy([&] { calls.lines(self, ListObject(lines)); }));
        EXPECT_EQ(RectValues(Rectf(1, 2, 3, 4)), RectValues(extents));
        EXPECT_EQ(77u, error);
        EXPECT_EQ(0, lines->m_Version);
    }
    EXPECT_FALSE(Native().IsPopulated());
    calls.destroy(nullptr);
}
