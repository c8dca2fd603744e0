// TrelmEngine.Font through its internal calls: a static font's size, glyphs and records (only at
// its own size), a dynamic font's glyphs once requested (the text's UTF-8 as UTF-16), its names,
// the material, a font made by script code (static, named, without a texture), and the empty
// NullReferenceException of every instance call on a null or destroyed font.
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/String.h"
#include "Player/Export/TextRendering/TextRenderingTestScripts.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Shaders/Material.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

namespace FontExportTest
{
typedef unsigned char Bool;
using TextRendering::Font;
using ScriptCharacterInfo = TextRenderingTest::CharacterInfo;

struct FontCalls
{
    ScriptingObjectPtr (*material)(ScriptingObjectPtr) = ExportTest::Resolve<ScriptingObjectPtr(ScriptingObjectPtr)>("TrelmEngine.Font::get_material()");
    ScriptingArrayPtr (*names)(ScriptingObjectPtr) = ExportTest::Resolve<ScriptingArrayPtr(ScriptingObjectPtr)>("TrelmEngine.Font::get_fontNames()");
    Bool (*dynamic)(ScriptingObjectPtr) = ExportTest::Resolve<Bool(ScriptingObjectPtr)>("TrelmEngine.Font::get_dynamic()");
    int32_t (*fontSize)(ScriptingObjectPtr) = ExportTest::Resolve<int32_t(ScriptingObjectPtr)>("TrelmEngine.Font::get_fontSize()");
    Bool (*hasCharacter)(ScriptingObjectPtr, int32_t) = ExportTest::Resolve<Bool(ScriptingObjectPtr, int32_t)>("TrelmEngine.Font::HasCharacter(System.Int32)");
    void (*create)(ScriptingObjectPtr, ScriptingStringPtr) =
        ExportTest::Resolve<void(ScriptingObjectPtr, ScriptingStringPtr)>("TrelmEngine.Font::Internal_CreateFont(TrelmEngine.Font,System.String)");
    Bool (*characterInfo)(ScriptingObjectPtr, uint16_t, ScriptCharacterInfo*, int32_t, int32_t) =
        ExportTest::Resolve<Bool(ScriptingObjectPtr, uint16_t, ScriptCharacterInfo*, int32_t, int32_t)>(
            "TrelmEngine.Font::GetCharacterInfo(System.Char,TrelmEngine.CharacterInfo&,System.Int32,TrelmEngine.FontStyle)");
    void (*request)(ScriptingObjectPtr, ScriptingStringPtr, int32_t, int32_t) = ExportTest::Resolve<void(ScriptingObjectPtr, ScriptingStringPtr, int32_t, int32_t)>(
        "TrelmEngine.Font::RequestCharactersInTexture(System.String,System.Int32,TrelmEngine.FontStyle)");
};

// Every byte 0x5A: a field the call leaves alone reads back so.
ScriptCharacterInfo UntouchedInfo()
{
    ScriptCharacterInfo info;
    std::memset(&info, 0x5A, sizeof(info));
    return info;
}

class FontExportTests : public TextRenderingTest::Fixture
{
protected:
    FontCalls calls;
};
} // namespace FontExportTest

using namespace FontExportTest;

TEST_F(FontExportTests, AStaticFontAnswersAtItsOwnSizeOnly)
{
    Font& font = StaticFont();
    ScriptingObjectPtr self = WrapperOf(&font);
    ASSERT_NE(nullptr, self);
    EXPECT_EQ(10, calls.fontSize(self));
    EXPECT_EQ(0, calls.dynamic(self));
    EXPECT_EQ(1, calls.hasCharacter(self, 'b'));
    EXPECT_EQ(0, calls.hasCharacter(self, 'z'));

    ScriptCharacterInfo info = UntouchedInfo();
    ASSERT_EQ(1, calls.characterInfo(self, u'b', &info, 10, 0));
    EXPECT_EQ(int32_t(u'b'), info.index) << "the character code, not the glyph index";
    EXPECT_EQ(10, info.size);
    EXPECT_EQ(TrelmEngine::FontStyle::Normal, info.style);
    EXPECT_FLOAT_EQ(7, info.width);
    EXPECT_FLOAT_EQ(0.25f, info.uv.x);
    EXPECT_FLOAT_EQ(0.25f, info.uv.height);
    EXPECT_FLOAT_EQ(8, info.vert.y);
    EXPECT_FLOAT_EQ(-10, info.vert.height);
    EXPECT_FALSE(info.flipped);

    // Another size or a missing glyph: false, the record untouched.
    for (const auto& [character, size] : std::initializer_list<std::pair<uint16_t, int32_t>>{{u'b', 12}, {u'z', 10}})
    {
        ScriptCharacterInfo other = UntouchedInfo();
        EXPECT_EQ(0, calls.characterInfo(self, character, &other, size, 0)) << character << " at " << size;
        EXPECT_EQ(0x5A5A5A5A, other.index);
    }
}

TEST_F(FontExportTests, ADynamicFontsGlyphIsThereOnceRequested)
{
    Font& font = DynamicFont();
    ScriptingObjectPtr self = WrapperOf(&font);
    EXPECT_EQ(1, calls.dynamic(self));
    EXPECT_EQ(16, calls.fontSize(self));
    auto* names = reinterpret_cast<Tarnix::ArrayOf<Tarnix::String*>*>(calls.names(self));
    ASSERT_EQ(1, names->GetLength());
    EXPECT_EQ("Liberation Sans", std::string(Scripting::StringToCoreString(reinterpret_cast<ScriptingStringPtr>(names->Data()[0])).c_str()));

    ScriptCharacterInfo info = UntouchedInfo();
    EXPECT_EQ(0, calls.characterInfo(self, u'Q', &info, 16, 0)) << "never requested";
    EXPECT_EQ(0x5A5A5A5A, info.index);
    // "Qé" as UTF-8 reaches the font as its two UTF-16 units.
    calls.request(self, TextRenderingTest::Utf8String("Q\xC3\xA9"), 16, 0);
    for (uint16_t character : {uint16_t(u'Q'), uint16_t(0xE9)})
    {
        ASSERT_EQ(1, calls.characterInfo(self, character, &info, 16, 0)) << character;
        EXPECT_EQ(int32_t(character), info.index);
        EXPECT_EQ(16, info.size);
        EXPECT_GT(info.width, 5.0f);
        EXPECT_GT(info.uv.width, 0.0f);
    }
    EXPECT_EQ(0, calls.characterInfo(self, u'Q', &info, 20, 0)) << "requested at 16 only";
    EXPECT_EQ(0, calls.characterInfo(self, u'Q', &info, 16, 1)) << "requested in the normal style only";
}

TEST_F(FontExportTests, TheMaterialIsItsWrapperWhileItLives)
{
    Font& font = StaticFont();
    ScriptingObjectPtr self = WrapperOf(&font);
    EXPECT_EQ(nullptr, calls.material(self));
    Material* material = CreateObjectFromCode<Material>();
    font.SetMaterial(material->GetInstanceID());
    EXPECT_EQ(WrapperOf(material), calls.material(self));
    Object::DestroyObject(material);
    EXPECT_EQ(nullptr, calls.material(self)) << "a material that no longer exists";
}

TEST_F(FontExportTests, AFontMadeByScriptCodeIsStaticNamedAndBound)
{
    ScriptingObjectPtr script = reinterpret_cast<ScriptingObjectPtr>(TextRenderingTest::Font::StaticClass()->NewObject());
    calls.create(script, TextRenderingTest::Utf8String("Made"));
    Font* font = static_cast<Font*>(Scripting::GetNativePtrFromScriptWrapper(script));
    ASSERT_NE(nullptr, font);
    Own(font);
    EXPECT_EQ(script, Scripting::ScriptingWrapperFor(font)) << "the given object is its wrapper";
    EXPECT_STREQ("Made", font->GetName());
    EXPECT_EQ(0, calls.dynamic(script));
    EXPECT_EQ(0, font->GetTexture());
    calls.request(script, TextRenderingTest::Utf8String("ab"), 0, 0);
    EXPECT_TRUE(font->GetImpl().GetGlyphCache().empty()) << "a static font requests nothing";
    ScriptCharacterInfo info = UntouchedInfo();
    EXPECT_EQ(0, calls.characterInfo(script, u'a', &info, 0, 0));
}

TEST_F(FontExportTests, InstanceCallsRefuseANullOrDestroyedFont)
{
    Font& font = StaticFont();
    ScriptingObjectPtr destroyed = WrapperOf(&font);
    Object::DestroyObject(&font);
    const std::string kRefused = "System.NullReferenceException: ";
    for (ScriptingObjectPtr self : {ScriptingObjectPtr(nullptr), destroyed})
    {
        ScriptCharacterInfo info = UntouchedInfo();
        EXPECT_EQ(kRefused, ExportTest::RaisedBy([&] { calls.material(self); }));
        EXPECT_EQ(kRefused, ExportTest::RaisedBy([&] { calls.names(self); }));
        EXPECT_EQ(kRefused, ExportTest::RaisedBy([&] { calls.dynamic(self); }));
        EXPECT_EQ(kRefused, ExportTest::RaisedBy([&] { calls.fontSize(self); }));
        EXPECT_EQ(kRefused, ExportTest::RaisedBy([&] { calls.hasCharacter(self, 'a'); }));
        EXPECT_EQ(kRefused, ExportTest::RaisedBy([&] { calls.characterInfo(self, u'a', &info, 10, 0); }));
        EXPECT_EQ(kRefused, ExportTest::RaisedBy([&] { calls.request(self, TextRenderingTest::Utf8String("a"), 10, 0); }));
        EXPECT_EQ(0x5A5A5A5A, info.index);
    }
}
