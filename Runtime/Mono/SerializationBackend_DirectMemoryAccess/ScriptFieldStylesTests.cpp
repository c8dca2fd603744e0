// Fields of the GUI module's script style class in the binary kinds: the plain and checked
// readers, the writer, the type tree and the reference remapper, with the kinds' rows built
// while the GUI module is registered (and built again without it after).
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldStreamsTestSupport.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptSerializationTestTypes.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraitsCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptObject.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"

#include <gtest/gtest.h>

#include <vector>

namespace SerializationTest
{
namespace
{
    // Each test runs with a GUI module that serves styles only. The rows of the transfer kinds
    // depend on the registered module, so every change of module here is followed by RenewKinds().
    class ScriptFieldStylesTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Saved before the replacement, so that TearDown can put back whatever was registered,
            // null included.
            m_Previous = GetIIMGUI();
            SetIIMGUI(&GetStyleOnlyGUIModule());
            RenewKinds();
            // The list is static and outlives a test; sizes left by an earlier one would break the
            // exact comparison of notifications.
            StyleWrapper::s_NotifiedFontSizes.clear();
        }
        void TearDown() override
        {
            // The module goes back first: rows renewed before this would still be built for the
            // style-only module and stay in place for the tests that follow.
            SetIIMGUI(m_Previous);
            RenewKinds();
        }
        static void RenewKinds()
        {
            // Rows first, then the cache: command lists are built from the rows, so those cached
            // under the former module have to go.
            InitializeBuiltinTransferFunctionTraits();
            SerializationCache::Clear();
        }

        IIMGUI* m_Previous = nullptr;
    };

    // Stored references keep their IDs under transfer flags 0 (no persistent file).
    constexpr int32_t kStyleTextureID = 4242;
    constexpr int32_t kStyleFontID = 5151;

    // An object whose style differs from the default in at least one field of every kind it
    // stores, so that a field the transfer skips shows up in ExpectStyledObject.
    WithStyles* NewStyledObject()
    {
        WithStyles* source = NewStyleHolder();
        source->m_Style = NewConstructedStyle();
        GUIStyle& style = NativeStyleOf(source->m_Style);
        style.m_Name.assign("button");
        style.m_Normal.m_Background = kStyleTextureID;
        // The offset 7 keeps this ID apart from the normal state's and is also the state's place
        // in the visiting order, counted from 0, which the remapper test relies on.
        style.m_OnFocused.m_Background = kStyleTextureID + 7;
        style.m_Hover.m_TextColor = ColorRGBAf(0.9f, 0.8f, 0.7f, 0.6f);
        style.m_Border = RectOffset { 1, 2, 3, 4 };
        style.m_Overflow = RectOffset { -1, -2, -3, -4 };
        style.m_Font = kStyleFontID;
        style.m_FontSize = 13;
        style.m_FontStyle = 2;
        style.m_Alignment = 4;
        style.m_WordWrap = true;
        style.m_RichText = false;
        style.m_TextClipping = 1;
        style.m_ImagePosition = 2;
        style.m_ContentOffset = Vector2f(0.5f, -2.0f);
        // Set only to prove it is not stored: the object read back has (0, 0) here.
        style.m_ClipOffset = Vector2f(9.0f, 9.0f);
        style.m_FixedWidth = 0.1f;
        style.m_FixedHeight = 20.0f;
        style.m_StretchWidth = false;
        style.m_StretchHeight = true;
        // Only element 0 gets a style. Element 1 stays null, which is written as a default style
        // and comes back as an object.
        source->m_Styles = Tarnix::ArrayOf<StyleWrapper*>::New(2);
        (*source->m_Styles)[0] = NewConstructedStyle();
        NativeStyleOf((*source->m_Styles)[0]).m_FontSize = 20;
        source->m_Tail = 9;
        return source;
    }

    // Compares a read object with what NewStyledObject sets. Fields left alone there, such as the
    // hover background and the active text colour, are expected at a constructed style's defaults.
    void ExpectStyledObject(WithStyles* read)
    {
        ASSERT_NE(nullptr, read->m_Style);
        const GUIStyle& back = NativeStyleOf(read->m_Style);
        EXPECT_STREQ("button", back.m_Name.c_str());
        EXPECT_EQ(kStyleTextureID, back.m_Normal.m_Background);
        EXPECT_EQ(kStyleTextureID + 7, back.m_OnFocused.m_Background);
        EXPECT_EQ(0, back.m_Hover.m_Background);
        EXPECT_EQ(ColorRGBAf(0.9f, 0.8f, 0.7f, 0.6f), back.m_Hover.m_TextColor);
        EXPECT_EQ(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), back.m_Active.m_TextColor);
        // One side of each offset is enough to show the order: right is the second of 1, 2, 3, 4
        // and bottom the fourth of -1, -2, -3, -4.
        EXPECT_EQ(2, back.m_Border.m_Right);
        EXPECT_EQ(-4, back.m_Overflow.m_Bottom);
        EXPECT_EQ(kStyleFontID, back.m_Font);
        EXPECT_EQ(13, back.m_FontSize);
        EXPECT_EQ(2, back.m_FontStyle);
        EXPECT_EQ(4, back.m_Alignment);
        EXPECT_TRUE(back.m_WordWrap);
        EXPECT_FALSE(back.m_RichText);
        EXPECT_EQ(1, back.m_TextClipping);
        EXPECT_EQ(2, back.m_ImagePosition);
        EXPECT_EQ(Vector2f(0.5f, -2.0f), back.m_ContentOffset);
        EXPECT_EQ(Vector2f(0.0f, 0.0f), back.m_ClipOffset) << "not stored";
        // Compared exactly, although 0.1 has no exact binary form: the float's bits are stored and
        // read back unchanged.
        EXPECT_EQ(0.1f, back.m_FixedWidth);
        EXPECT_EQ(20.0f, back.m_FixedHeight);
        EXPECT_FALSE(back.m_StretchWidth);
        EXPECT_TRUE(back.m_StretchHeight);
        ASSERT_NE(nullptr, read->m_Styles);
        ASSERT_EQ(2, read->m_Styles->GetLength());
        EXPECT_EQ(20, NativeStyleOf((*read->m_Styles)[0]).m_FontSize);
        ASSERT_NE(nullptr, (*read->m_Styles)[1]) << "a style is made for the stored default";
        // Rich text is on in a default style and off in m_Style, so this tells a constructed
        // default from zeroed memory or a copy of the first style.
        EXPECT_TRUE(NativeStyleOf((*read->m_Styles)[1]).m_RichText);
        EXPECT_EQ(9, read->m_Tail);
    }
}

TEST_F(ScriptFieldStylesTests, StylesComeBackThroughBothReaders)
{
    StoredScript stored = StoreScript(NewStyledObject());
    WithStyles* plain = NewStyleHolder();
    ASSERT_TRUE(ReadScript(plain, stored.bytes));
    ExpectStyledObject(plain);
    // The order is that of the fields: m_Style with 13, then the array's elements, 20 and the 0 of
    // the style made for the null one.
    EXPECT_EQ((std::vector<int32_t> { 13, 20, 0 }), StyleWrapper::s_NotifiedFontSizes) << "each style told once, after the store";
    EXPECT_EQ(stored.bytes.size(), WriteScript(plain).size());

    // The checked reader over the same object keeps its wrappers and arrays of equal length.
    StyleWrapper* style = plain->m_Style;
    Tarnix::ArrayOf<StyleWrapper*>* styles = plain->m_Styles;
    // Spoils the object on purpose. A checked read that changed nothing would otherwise pass,
    // since the plain read has already set every value.
    NativeStyleOf(style).m_FontSize = 99;
    ASSERT_TRUE(CheckedReadScript(plain, stored));
    ExpectStyledObject(plain);
    // Same pointers after the read: the values went into the existing wrapper and array, and
    // script code that holds either one sees them.
    EXPECT_EQ(style, plain->m_Style);
    EXPECT_EQ(styles, plain->m_Styles);
}

// Reference values: the stored layout counted by hand. A default style is 348 bytes: the empty
// name 4, eight states of a reference (4 + 8) and a colour (16) 224, four offsets 64, the font
// reference 12, font size, font style and alignment 12, two flags and their alignment 4, text
// clipping and image position 8, the content offset 8, the fixed sizes 8, two flags and their
// alignment 4.
TEST_F(ScriptFieldStylesTests, NullFieldsAreWrittenAsDefaultsAndStayNull)
{
    WithStyles* empty = NewStyleHolder();
    dynamic_array<uint8_t> bytes = WriteScript(empty);
    // Unlike a reader or the remapper, the writer puts no object into the null field it writes as
    // a default.
    EXPECT_EQ(nullptr, empty->m_Style);
    // The default style, then the count of the null array, written as an empty one, then m_Tail.
    ASSERT_EQ(348u + 4u + 4u, bytes.size());
    EXPECT_EQ(0, WordAt(bytes, 0)) << "the name's length";
    EXPECT_EQ(0, WordAt(bytes, 4)) << "the normal background's file ID";
    // The first state's colour starts at 4 + 12 = 16, so its fourth float, the alpha, is at 28.
    // 0x3F800000 is the bit pattern of 1.0f.
    EXPECT_EQ(0x3F800000, WordAt(bytes, 4 + 12 + 12)) << "opaque black text";
    // Rich text on, word wrap off; stretch width on, stretch height off.
    EXPECT_EQ(0x0100, WordAt(bytes, 4 + 224 + 64 + 12 + 12));
    // Two flag bytes and two bytes of padding are read as one little-endian word: 0x0001 has the
    // first flag set, 0x0100 above the second. The word at 344 is the last of the style's 348
    // bytes.
    EXPECT_EQ(0x0001, WordAt(bytes, 344));
    EXPECT_EQ(0, WordAt(bytes, 348)) << "the empty array";
}

TEST_F(ScriptFieldStylesTests, StoredNodesOfTheStyle)
{
    TypeTree tree;
    // No instance is given, so the nodes come from the class alone.
    DescribeScript(nullptr, WithStyles::StaticClass(), tree);
    const TypeTreeIterator style = Child(tree.Root(), "m_Style");
    EXPECT_STREQ("GUIStyle", style.Type());
    const char* const names[] = { "m_Name", "m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover", "m_OnActive",
                                  "m_OnFocused", "m_Border", "m_Margin", "m_Padding", "m_Overflow", "m_Font", "m_FontSize",
                                  "m_FontStyle", "m_Alignment", "m_WordWrap", "m_RichText", "m_TextClipping", "m_ImagePosition",
                                  "m_ContentOffset", "m_FixedWidth", "m_FixedHeight", "m_StretchWidth", "m_StretchHeight" };
    // Walks the children in step with the names, which checks their order too. The null child
    // expected after the last name rules out further nodes, such as one for m_ClipOffset.
    TypeTreeIterator child = style.Children();
    for (const char* name : names)
    {
        ASSERT_FALSE(child.IsNull()) << name;
        EXPECT_STREQ(name, child.Name());
        child = child.Next();
    }
    EXPECT_TRUE(child.IsNull());

    const TypeTreeIterator background = Child(Child(style, "m_OnHover"), "m_Background");
    EXPECT_STREQ("GUIStyleState", Child(style, "m_OnHover").Type());
    EXPECT_STREQ("PPtr<Texture2D>", background.Type());
    EXPECT_STREQ("SInt64", Child(background, "m_PathID").Type());
    EXPECT_EQ(0x800001u, Child(background, "m_FileID").GetNode().m_MetaFlag);
    EXPECT_STREQ("ColorRGBA", Child(Child(style, "m_Normal"), "m_TextColor").Type());
    EXPECT_STREQ("PPtr<Font>", Child(style, "m_Font").Type());
    EXPECT_STREQ("RectOffset", Child(style, "m_Overflow").Type());
    EXPECT_STREQ("bool", Child(style, "m_WordWrap").Type());
    EXPECT_EQ(1, Child(style, "m_WordWrap").GetNode().m_ByteSize);
    // The two flags lie side by side and only the second is followed by alignment: 1 + 1 bytes and
    // 2 of padding. Alignment after the first as well would make the style 4 bytes longer.
    EXPECT_EQ(0u, Child(style, "m_WordWrap").GetNode().m_MetaFlag & 0x4000u);
    EXPECT_NE(0u, Child(style, "m_RichText").GetNode().m_MetaFlag & 0x4000u) << "aligned after";
    EXPECT_NE(0u, Child(style, "m_StretchHeight").GetNode().m_MetaFlag & 0x4000u) << "aligned after";
    EXPECT_STREQ("Vector2f", Child(style, "m_ContentOffset").Type());
    EXPECT_NE(0u, Child(style, "m_ContentOffset").GetNode().m_MetaFlag & 0x200000u);
    // An array field nests its element type two levels down, as field, Array, data.
    EXPECT_STREQ("GUIStyle", Child(Child(Child(tree.Root(), "m_Styles"), "Array"), "data").Type());
}

TEST_F(ScriptFieldStylesTests, AStoredArrayOfAnotherLengthReplacesTheArray)
{
    WithStyles* source = NewStyleHolder();
    source->m_Styles = Tarnix::ArrayOf<StyleWrapper*>::New(3);
    for (int i = 0; i < 3; ++i)
    {
        (*source->m_Styles)[i] = NewConstructedStyle();
        // Sizes 30, 31 and 32, so the last element read shows that both the count and the order
        // were kept.
        NativeStyleOf((*source->m_Styles)[i]).m_FontSize = 30 + i;
    }
    StoredScript stored = StoreScript(source);
    for (bool checked : { false, true })
    {
        WithStyles* read = NewStyleHolder();
        // Five null elements against three stored. Arrays of another length cannot be reused, so
        // the field must end up with a new one.
        Tarnix::ArrayOf<StyleWrapper*>* five = Tarnix::ArrayOf<StyleWrapper*>::New(5);
        read->m_Styles = five;
        ASSERT_TRUE(checked ? CheckedReadScript(read, stored) : ReadScript(read, stored.bytes));
        ASSERT_NE(five, read->m_Styles) << checked;
        ASSERT_EQ(3, read->m_Styles->GetLength());
        EXPECT_EQ(32, NativeStyleOf((*read->m_Styles)[2]).m_FontSize) << checked;
        // The stored single style was the default: the read style has no font size.
        ASSERT_NE(nullptr, read->m_Style);
        EXPECT_EQ(0, NativeStyleOf(read->m_Style).m_FontSize);
    }
}

// Outside bytes: a flag byte of any value reads as set; a count beyond the bytes fails the
// read and leaves the field alone.
TEST_F(ScriptFieldStylesTests, DamagedDataIsReadSafely)
{
    WithStyles* source = NewStyledObject();
    dynamic_array<uint8_t> bytes = WriteScript(source);
    const size_t nameBytes = 4 + 8; // "button" and its alignment
    // 12 + 224 + 64 + 12 + 12 = 324: the name, the eight states, the four offsets, the font
    // reference, and the three integers before the flags.
    const size_t wordWrap = nameBytes + 224 + 64 + 12 + 12;
    bytes[wordWrap] = 0x7F;
    WithStyles* read = NewStyleHolder();
    ASSERT_TRUE(ReadScript(read, bytes));
    EXPECT_TRUE(NativeStyleOf(read->m_Style).m_WordWrap);
    // The byte 0x7F was turned into a plain true while reading, so writing the object again gives
    // 1 and not the outside value.
    EXPECT_EQ(1, WriteScript(read)[wordWrap]);

    dynamic_array<uint8_t> longName = WriteScript(source);
    // The four bytes make the little-endian length 0x7FFFFFFF, 2147483647 characters, far more
    // than the buffer holds.
    longName[0] = 0xFF;
    longName[1] = 0xFF;
    longName[2] = 0xFF;
    longName[3] = 0x7F;
    WithStyles* untouched = NewStyleHolder();
    EXPECT_FALSE(ReadScript(untouched, longName));
    // The name is the first thing in the style, so the read fails inside m_Style, and the field
    // must not be given a half-read object.
    EXPECT_EQ(nullptr, untouched->m_Style);

    dynamic_array<uint8_t> manyStyles = WriteScript(source);
    // What follows the name in a style is 348 - 4 = 344 bytes, so the count of m_Styles is at 12 +
    // 344 = 356. The assertion below confirms the offset before the byte is changed.
    const size_t count = nameBytes + 344;
    ASSERT_EQ(2, WordAt(manyStyles, count));
    // Changes the top byte only: the count 2 becomes 0x40000002, over a thousand million styles.
    manyStyles[count + 3] = 0x40;
    WithStyles* kept = NewStyleHolder();
    Tarnix::ArrayOf<StyleWrapper*>* array = Tarnix::ArrayOf<StyleWrapper*>::New(1);
    kept->m_Styles = array;
    EXPECT_FALSE(ReadScript(kept, manyStyles));
    EXPECT_EQ(array, kept->m_Styles);
}

TEST_F(ScriptFieldStylesTests, TheRemapperVisitsTheBackgroundsAndTheFont)
{
    // Records every ID in the order visited and answers with the ID plus 1000. 0 stays 0, so an
    // empty reference does not turn into one to object 1000.
    struct Shift : GenerateIDFunctor
    {
        int32_t RemapInstanceID(int32_t instanceID, uint32_t) override
        {
            seen.push_back(instanceID);
            return instanceID != 0 ? instanceID + 1000 : 0;
        }
        std::vector<int32_t> seen;
    };
    WithStyles* o = NewStyledObject();
    {
        Shift shift;
        // The second argument is false here: the functor is asked for each reference but its
        // answers are not stored. The remapper further down passes true.
        PPtrRemapper visit(0, false);
        visit.SetGenerateIDFunctor(&shift);
        TransferScriptObjectRemap(visit, o, o->GetClass());
        // Nine references per style: eight backgrounds, then the font.
        ASSERT_EQ(27u, shift.seen.size());
        // Three styles of nine make 27: m_Style has places 0 to 8, the first element 9 to 17, the
        // null element 18 to 26. Within a style, place 7 is the on-focused background and place 8
        // the font.
        EXPECT_EQ(kStyleTextureID, shift.seen[0]);
        EXPECT_EQ(kStyleTextureID + 7, shift.seen[7]);
        EXPECT_EQ(kStyleFontID, shift.seen[8]);
        EXPECT_EQ(kStyleTextureID, NativeStyleOf(o->m_Style).m_Normal.m_Background) << "not written back";
        EXPECT_EQ(0, shift.seen[18]) << "the null element visits as a default style";
        EXPECT_NE(nullptr, (*o->m_Styles)[1]) << "and is left holding one";
    }
    Shift shift;
    // Run over the same object, whose IDs the first visit left as they were, so each one is
    // shifted once: 4242 becomes 5242 and 5151 becomes 6151.
    PPtrRemapper remapper(0, true);
    remapper.SetGenerateIDFunctor(&shift);
    TransferScriptObjectRemap(remapper, o, o->GetClass());
    EXPECT_EQ(kStyleTextureID + 1000, NativeStyleOf(o->m_Style).m_Normal.m_Background);
    EXPECT_EQ(kStyleTextureID + 1007, NativeStyleOf(o->m_Style).m_OnFocused.m_Background);
    EXPECT_EQ(kStyleFontID + 1000, NativeStyleOf(o->m_Style).m_Font);
    // Plain values are not references and pass through the remapper unchanged.
    EXPECT_EQ(13, NativeStyleOf(o->m_Style).m_FontSize);
    EXPECT_NE(nullptr, (*o->m_Styles)[1]) << "the default style goes back into the null element";
}

// Without the GUI module the style class has no row: a style field is a nested object.
TEST_F(ScriptFieldStylesTests, WithoutTheModuleAStyleIsANestedObject)
{
    // Overrides the fixture's module for this test. TearDown still restores the one saved in
    // SetUp, and the rows are renewed there again.
    SetIIMGUI(nullptr);
    RenewKinds();
    TypeTree tree;
    DescribeScript(nullptr, WithStyles::StaticClass(), tree);
    const TypeTreeIterator style = Child(tree.Root(), "m_Style");
    // Either outcome is accepted, no node for the field or a node without the style's own members;
    // what must not appear is the layout of the style row.
    EXPECT_TRUE(style.IsNull() || Child(style, "m_Name").IsNull());
}
} // namespace SerializationTest
