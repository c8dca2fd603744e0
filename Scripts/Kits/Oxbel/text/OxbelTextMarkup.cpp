/*
 * Turns the kit's Tarnix strings and colours into the UTF-16 views and Rgba values that the Markup
 * functions work on, and turns the results back. The usual path is to check or view the argument,
 * call Markup, then build a new string or colour. Texts are replaced rather than edited, so a
 * method that changes one takes it by reference and assigns the new string. markupAlpha is shared
 * state: Cctor sets it and both tag readers hand it to Markup::ReadTag. RegisterOxbelText binds
 * the class to the runtime's names.
 */
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"
#include "Scripts/Kits/Oxbel/text/MarkupText.h"
#include "Scripts/Kits/Oxbel/text/OxbelText.h"

#include <string>
#include <string_view>

namespace Oxbel
{
namespace
{
using Markup::Rgba;

// Null gives an empty view. Nothing is copied, so the view is only good while the string lives.
std::u16string_view View(Tarnix::String* text)
{
    return text != nullptr ? std::u16string_view(text->GetChars(), size_t(text->GetLength())) : std::u16string_view();
}

Tarnix::String* NewText(const std::u16string& text)
{
    return Tarnix::String::NewUtf16(text.data(), int32_t(text.size()));
}

TE::Color ColorOf(Rgba c)
{
    return {c.r, c.g, c.b, c.a};
}

Rgba RgbaOf(TE::Color c)
{
    return {c.r, c.g, c.b, c.a};
}

// The kit's colour list as the reader's stack.
class ListStack final : public Markup::ColorStack
{
public:
    // The list may be null here, since ReadMarkupTag builds the adapter before it decides whether
    // to pass it on; no other method may then be called.
    explicit ListStack(ColorList* list) : m_List(list) {}
    int32_t Count() override { return m_List->size; }
    // Needs a non-empty list, as size - 1 would otherwise index before the buffer.
    Rgba Top() override { return RgbaOf(m_List->buffer->Data()[m_List->size - 1]); }
    void Push(Rgba color) override { m_List->Add(ColorOf(color)); }
    void Pop() override { m_List->RemoveAt(m_List->size - 1); }

private:
    ColorList* m_List;
};

// A reader of digits at offset needs them inside the text.
void CheckDigits(Tarnix::String* text, int32_t offset, int32_t count)
{
    if (text == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "text");
    // The sum is taken in 64 bits so that an offset near the int32 limit can't wrap round and
    // pass. With length 8 and count 6, offset 2 passes (2 + 6 = 8) and offset 3 raises.
    if (offset < 0 || int64_t(offset) + count > text->GetLength())
        Tarnix::RaiseNew(Tarnix::IndexOutOfRangeException::StaticClass(), "Index was outside the bounds of the array.");
}
} // namespace

void OxbelText::Cctor()
{
    clearColor = TE::Color{0, 0, 0, 0};
    markupAlpha = 1.0f;
}

bool OxbelText::ReadMarkupTag(Tarnix::String* text, int32_t& index, ColorList* colors, bool premultiply, int32_t& scriptMode, bool& bold,
                              bool& italic, bool& underline, bool& strike, bool& ignoreColor)
{
    // The flags go in as a copy and come back only after a successful read, so a failed one leaves
    // the caller's styles as they were. index has no such cover: it is passed straight through.
    Markup::Styles styles{scriptMode, bold, italic, underline, strike, ignoreColor};
    ListStack stack(colors);
    if (!Markup::ReadTag(View(text), index, colors != nullptr ? &stack : nullptr, premultiply, styles, markupAlpha))
        return false;
    scriptMode = styles.scriptMode;
    bold = styles.bold;
    italic = styles.italic;
    underline = styles.underline;
    strike = styles.strike;
    ignoreColor = styles.ignoreColor;
    return true;
}

// For stepping over a tag: with a null stack its colours go nowhere, and the styles are dropped on
// return.
bool OxbelText::ReadMarkupTag(Tarnix::String* text, int32_t& index)
{
    Markup::Styles styles;
    return Markup::ReadTag(View(text), index, nullptr, false, styles, markupAlpha);
}

Tarnix::String* OxbelText::StripSymbols(Tarnix::String* text)
{
    // Null stays null instead of becoming the empty string that View would make of it.
    return text != nullptr ? NewText(Markup::Strip(View(text))) : nullptr;
}

float OxbelText::ParseAlphaByte(Tarnix::String* text, int32_t index)
{
    CheckDigits(text, index, 3);
    return Markup::ParseAlphaByte(View(text), size_t(index));
}

TE::Color OxbelText::ParseColorRgb(Tarnix::String* text, int32_t offset)
{
    CheckDigits(text, offset, 6);
    return ColorOf(Markup::ParseRgb(View(text), size_t(offset)));
}

TE::Color OxbelText::ParseColorRgba(Tarnix::String* text, int32_t offset)
{
    CheckDigits(text, offset, 8);
    return ColorOf(Markup::ParseRgba(View(text), size_t(offset)));
}

Tarnix::String* OxbelText::EncodeColorRgb(TE::Color color)
{
    return NewText(Markup::EncodeRgb(RgbaOf(color)));
}

Tarnix::String* OxbelText::EncodeColorRgba(TE::Color color)
{
    return NewText(Markup::EncodeRgba(RgbaOf(color)));
}

Tarnix::String* OxbelText::EncodeAlphaByte(float alpha)
{
    return NewText(Markup::EncodeAlpha(alpha));
}

Tarnix::String* OxbelText::EncodeColor(Tarnix::String* text, TE::Color color)
{
    // A null text adds nothing between the tags, so the result is then the two tags alone.
    std::u16string tagged = Texts::kColorTagOpener;
    tagged += Markup::EncodeRgb(RgbaOf(color));
    tagged += Texts::kColorTagEnd;
    tagged += View(text);
    tagged += Texts::kPopColorTag;
    return NewText(tagged);
}

bool OxbelText::IsHexDigit(char16_t ch)
{
    return Markup::IsHexDigit(ch);
}

void OxbelText::LinkWebAddresses(Tarnix::String*& text, Tarnix::String* prefix, Tarnix::String* suffix)
{
    if (text == nullptr)
        return;
    std::u16string linked(View(text));
    Markup::LinkWebAddresses(linked, View(prefix), View(suffix));
    // Reassigned only when something was linked, so an unchanged text keeps its string object.
    if (linked != View(text))
        text = NewText(linked);
}

bool OxbelText::LinkKeyword(Tarnix::String*& text, int32_t& index, Tarnix::String* keyword, Tarnix::String* target, Tarnix::String* prefix,
                            Tarnix::String* suffix)
{
    // These checks come before index is touched, so a false from here leaves both text and index
    // unchanged.
    if (text == nullptr || keyword == nullptr || keyword->GetLength() == 0)
        return false;
    std::u16string linked(View(text));
    if (!Markup::LinkKeyword(linked, index, View(keyword), View(target), View(prefix), View(suffix)))
        return false;
    text = NewText(linked);
    return true;
}

bool OxbelText::LinkAddressAt(Tarnix::String*& text, int32_t& index, Tarnix::String* scheme, Tarnix::String* prefix, Tarnix::String* suffix)
{
    if (text == nullptr)
        return false;
    std::u16string linked(View(text));
    const bool more = Markup::LinkAddressAt(linked, index, View(scheme), View(prefix), View(suffix));
    if (linked != View(text))
        text = NewText(linked);
    return more;
}

void RegisterOxbelText(Tarnix::Image* game)
{
    using Self = OxbelText;
    using Tarnix::String;
    namespace RH = TE::RegistrationHelpers;
    // ReadMarkupTag and EncodeColor are overloaded, so they need RH::Static with a full signature;
    // their bare address doesn't say which overload is meant.
    Tarnix::ClassBuilder<Self>(game, "", "OxbelText", RH::kStaticClass)
        .StaticField("clearColor", &Self::clearColor)
        .StaticField("markupAlpha", &Self::markupAlpha)
        .TypeInitializer<&Self::Cctor>()
        .Method("ReadMarkupTag", RH::Static<bool(String*, int32_t&, ColorList*, bool, int32_t&, bool&, bool&, bool&, bool&, bool&)>(&Self::ReadMarkupTag))
        .Method("ReadMarkupTag", RH::Static<bool(String*, int32_t&)>(&Self::ReadMarkupTag))
        .Method("StripSymbols", &Self::StripSymbols)
        .Method("ParseAlphaByte", &Self::ParseAlphaByte)
        .Method("ParseColor", &Self::ParseColor)
        .Method("ParseColorRgb", &Self::ParseColorRgb)
        .Method("ParseColorRgba", &Self::ParseColorRgba)
        .Method("EncodeColor", RH::Static<String*(TE::Color)>(&Self::EncodeColor))
        .Method("EncodeColorRgb", &Self::EncodeColorRgb)
        .Method("EncodeColorRgba", &Self::EncodeColorRgba)
        .Method("EncodeAlphaByte", &Self::EncodeAlphaByte)
        .Method("EncodeColor", RH::Static<String*(String*, TE::Color)>(&Self::EncodeColor))
        .Method("IsHexDigit", &Self::IsHexDigit)
        .Method("LinkWebAddresses", &Self::LinkWebAddresses)
        .Method("LinkKeyword", &Self::LinkKeyword)
        .Method("LinkAddressAt", &Self::LinkAddressAt);
}
} // namespace Oxbel
