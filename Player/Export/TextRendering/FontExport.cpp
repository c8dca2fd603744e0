/*
 * Carries out the native side of TrelmEngine.Font: a table pairs each script signature with a
 * function that unwraps its arguments, works on the Font or its FontImpl, and marshals the result
 * back. Calls on an existing font start from Self, while Internal_CreateFont makes the native font
 * and binds it to the script object under construction. For a dynamic font the order of calls
 * matters: RequestCharactersInTexture has to bring a glyph into the texture before
 * GetCharacterInfo can report it. Both use scale 1, so they speak of the same glyph for a given
 * size and style.
 */
#include "Player/Export/TextRendering/FontExport.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/ArrayArguments.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Player/Export/Marshalling/StringArgument.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/UnicodeConversion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

using Marshalling::ScriptingBool;
using Marshalling::StringArgument;
using TextRendering::Font;

namespace TextRenderingPrivate
{
    // TrelmEngine.CharacterInfo as script memory holds it.
    struct ScriptingCharacterInfo
    {
        // The UTF-16 code unit that was asked for, widened to 32 bits.
        int32_t index;
        // Each Rectf is four floats, 16 bytes: uv fills 4 to 19 and vert 20 to 35, which puts
        // advance at 36, size at 40 and style at 44.
        Rectf uv;
        Rectf vert;
        float advance;
        int32_t size;
        int32_t style;
        // One byte at offset 48; padding to the 4-byte alignment brings the struct to 52 bytes.
        bool flipped;
    };
    // The record is copied into script memory as a whole, so a field that moved would put values
    // into the wrong script fields without any error. The assertion turns that into a failed
    // build.
    static_assert(offsetof(ScriptingCharacterInfo, uv) == 4 && offsetof(ScriptingCharacterInfo, vert) == 20 &&
                      offsetof(ScriptingCharacterInfo, advance) == 36 && offsetof(ScriptingCharacterInfo, style) == 44 &&
                      offsetof(ScriptingCharacterInfo, flipped) == 48,
                  "the script struct's layout");

    // A glyph already in the font's texture at the size and style; a dynamic font's glyph must
    // have been requested before. Stamps the glyph as used this frame.
    bool GetCharacterInfo(Font& font, uint16_t character, ScriptingCharacterInfo& info, int32_t size, int32_t style)
    {
        TextRendering::FontImpl& impl = font.GetImpl();
        // Tested before anything is written, so a missing glyph leaves info as it was.
        if (!impl.HasCharacterInTexture(character, size, style, nullptr, 1.0f))
            return false;
        info.index = character;
        info.size = size;
        info.style = style;
        // The vertex rectangle goes before the texture one, the reverse of the struct's order.
        // Both are Rectf, so swapping them would still compile.
        impl.GetCharacterRenderInfo(character, size, style, info.vert, info.uv, info.flipped, nullptr, 1.0f);
        info.advance = impl.GetCharacterAdvance(character, size, style, nullptr, 1.0f);
        return true;
    }
}

namespace FontCalls
{
    using TextRenderingPrivate::ScriptingCharacterInfo;

    // Unwrapping a destroyed font raises a NullReferenceException, so callers use the reference
    // without a check of their own.
    Font& Self(ScriptingObjectPtr self) { return *ScriptingObjectOfType<Font>(self).GetPtr(); }

    // Through the reference, so a material not loaded yet (a built-in font's) is loaded.
    ScriptingObjectPtr Bind_Font_get_material(ScriptingObjectPtr self)
    {
        return Marshalling::ObjectResult(PPtr<Object>(Self(self).GetMaterial()).Get());
    }

    ScriptingArrayPtr Bind_Font_get_fontNames(ScriptingObjectPtr self)
    {
        ScriptingExceptionPtr exception = nullptr;
        ScriptingArrayPtr names = Marshalling::StringArrayResult(Self(self).GetImpl().m_FontNames, &exception);
        // The conversion reports a failure through the out parameter instead of raising it; it is
        // raised here, before the array can be returned.
        Marshalling::RaiseIfSet(exception);
        return names;
    }

    ScriptingBool Bind_Font_get_dynamic(ScriptingObjectPtr self) { return Self(self).GetDynamic() ? 1 : 0; }
    int32_t Bind_Font_get_fontSize(ScriptingObjectPtr self) { return Self(self).GetFontSize(); }
    // Takes a 32-bit value where GetCharacterInfo takes a System.Char, so the two script
    // signatures differ on purpose of type and must not be interchanged.
    ScriptingBool Bind_Font_HasCharacter(ScriptingObjectPtr self, int32_t character) { return Self(self).HasCharacter(character) ? 1 : 0; }

    // The script font is not checked: it is the one being made.
    void Bind_Font_Internal_CreateFont(ScriptingObjectPtr font, ScriptingStringPtr name)
    {
        StringArgument text(name);
        Font* created = CreateObjectFromCode<Font>(kDefaultAwakeFromLoad, kMemBaseObject);
        // Without the class (a program that does not register it) the script object stays
        // unbound and compares equal to null.
        if (created == nullptr)
            return;
        created->SetName(text.ToCoreString().c_str());
        // Done last, when the font already has its name. From here on Self can reach the native
        // font through the script object.
        Scripting::CreateAndBindScriptWrapper(font, created);
    }

    ScriptingBool Bind_Font_GetCharacterInfo(ScriptingObjectPtr self, uint16_t character, void* info, int32_t size, int32_t style)
    {
        Font& font = Self(self);
        // Filled locally and copied out only on success, so the caller's struct keeps its contents
        // when the call answers 0.
        ScriptingCharacterInfo record;
        if (!TextRenderingPrivate::GetCharacterInfo(font, character, record, size, style))
            return 0;
        Marshalling::CopyInjectedResult(record, info);
        return 1;
    }

    // Tags are not read: the text is requested as it stands, at scale 1.
    void Bind_Font_RequestCharactersInTexture(ScriptingObjectPtr self, ScriptingStringPtr characters, int32_t size, int32_t style)
    {
        Font& font = Self(self);
        StringArgument text(characters);
        dynamic_array<uint16_t> units(kMemTempAlloc);
        // The count passed on is in UTF-16 units, not bytes or characters: U+00E9 is two bytes in
        // UTF-8 but one unit, and U+1F600 is four bytes and two units, requested as two separate
        // entries.
        ConvertUTF8toUTF16(text.ToCoreString(), units);
        font.GetImpl().RequestCharacters(units.data(), int32_t(units.size()), size, style, nullptr, 1.0f);
    }

    // The strings have to match the script declarations exactly, with & marking a by-reference
    // parameter. FontStyle is named as the enum here but arrives as an int32_t.
    const InternalCallBinding kFontBindings[] = {
        {"TrelmEngine.Font::get_material()", BindingFunction(&Bind_Font_get_material)},
        {"TrelmEngine.Font::get_fontNames()", BindingFunction(&Bind_Font_get_fontNames)},
        {"TrelmEngine.Font::get_dynamic()", BindingFunction(&Bind_Font_get_dynamic)},
        {"TrelmEngine.Font::get_fontSize()", BindingFunction(&Bind_Font_get_fontSize)},
        {"TrelmEngine.Font::HasCharacter(System.Int32)", BindingFunction(&Bind_Font_HasCharacter)},
        {"TrelmEngine.Font::Internal_CreateFont(TrelmEngine.Font,System.String)", BindingFunction(&Bind_Font_Internal_CreateFont)},
        {"TrelmEngine.Font::GetCharacterInfo(System.Char,TrelmEngine.CharacterInfo&,System.Int32,TrelmEngine.FontStyle)",
         BindingFunction(&Bind_Font_GetCharacterInfo)},
        {"TrelmEngine.Font::RequestCharactersInTexture(System.String,System.Int32,TrelmEngine.FontStyle)",
         BindingFunction(&Bind_Font_RequestCharactersInTexture)},
    };

    // The row count is computed from the array, so a new binding needs only its row above.
    const InternalCallBindingTable kFontTable = {"Runtime/Export/TextRendering/FontExport", kFontBindings, sizeof(kFontBindings) / sizeof(kFontBindings[0])};
}

const InternalCallBindingTable& GetFontBindings()
{
    return FontCalls::kFontTable;
}
