// OxbelTools: colours for the draw calls and sprites, the clipboard, the kit's small files in
// the persistent data folder and the users of an atlas.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/File.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/QualitySettings.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/IMGUI/GUIUtility.h"
#include "Scripts/Kits/Oxbel/assets/DynamicFontCalls.h"
#include "Scripts/Kits/Oxbel/assets/IOxbelAtlas.h"
#include "Scripts/Kits/Oxbel/assets/IOxbelFont.h"
#include "Scripts/Kits/Oxbel/core/AtlasUsers.h"
#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"
#include "Scripts/Kits/Oxbel/text/OxbelText.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"

#include <string>

namespace Oxbel
{
namespace
{
using TE::Mathf;

// Asks the quality settings once and keeps the answer in the static `colorSpace`, where -1 means
// not asked yet. A later change of the active colour space goes unnoticed until the field is set
// back to -1.
bool LinearSpace()
{
    if (OxbelTools::colorSpace == -1)
        OxbelTools::colorSpace = int32_t(TE::QualitySettings::GetActiveColorSpace());
    return OxbelTools::colorSpace == int32_t(TE::ColorSpace::Linear);
}

// Files stay in the kit's folder: a name is one plain entry of it.
bool PlainFileName(Tarnix::String* name)
{
    // Null and empty names stop here, before the characters are read.
    if (name == nullptr || name->GetLength() == 0)
        return false;
    // Built from pointer and length, so a NUL inside the name survives the copy and the search for
    // it below can find it.
    const std::u16string text(name->GetChars(), size_t(name->GetLength()));
    if (text == u"." || text == u"..")
        return false;
    // Both slashes are refused on every platform. Dots inside a longer name are fine: "a..b"
    // passes, while "../x" fails on its slash.
    return text.find_first_of(u"/\\", 0, 2) == std::u16string::npos && text.find(u'\0') == std::u16string::npos;
}

// The name's path in the persistent data folder; none (with the error logged) for a name that is
// not plain.
Tarnix::String* KitFilePath(Tarnix::String* fileName)
{
    // Both SaveFile and LoadFile get their path here, so a name is checked before any file call
    // sees it. A null result means the error is already logged and the caller only has to give up.
    if (!PlainFileName(fileName))
    {
        // The constant ends with the opening quote and the closing one is added here, so "../x"
        // shows up as '../x'. A null name is logged as an empty pair of quotes, without being
        // converted.
        const std::string message = Texts::kRefusedFileName + (fileName != nullptr ? Tarnix::Utf8Of(fileName) : std::string()) + "'";
        TE::Debug::LogError(Tarnix::String::New(message.c_str()));
        return nullptr;
    }
    const std::string folder = Tarnix::Utf8Of(TE::Application::GetPersistentDataPath());
    // Without the folder the name would land in the file system's root.
    if (folder.empty())
    {
        TE::Debug::LogError(Tarnix::String::New(Texts::kNoDataFolder));
        return nullptr;
    }
    const std::string path = folder + Texts::kPathSeparator + Tarnix::Utf8Of(fileName);
    return Tarnix::String::New(path.c_str());
}
} // namespace

// Scales the colour channels by alpha and leaves alpha alone: (1, 0.5, 0.2, 0.5) becomes (0.5,
// 0.25, 0.1, 0.5). The result carries no mark of this, so a second call on it would scale it
// again.
TE::Color OxbelTools::ApplyPMA(TE::Color c)
{
    if (c.a == 1.0f)
        return c;
    return {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

TE::Color OxbelTools::GammaToLinear(TE::Color c)
{
    if (!LinearSpace())
        return c;
    // Alpha goes through the curve like the other channels, so a half-transparent colour does not
    // keep its 0.5 in linear space.
    return {Mathf::GammaToLinearSpace(c.r), Mathf::GammaToLinearSpace(c.g), Mathf::GammaToLinearSpace(c.b), Mathf::GammaToLinearSpace(c.a)};
}

TE::Color OxbelTools::LinearToGamma(TE::Color c)
{
    if (!LinearSpace())
        return c;
    return {Mathf::LinearToGammaSpace(c.r), Mathf::LinearToGammaSpace(c.g), Mathf::LinearToGammaSpace(c.b), Mathf::LinearToGammaSpace(c.a)};
}

// Packs the colour into an integer and shifts out its lowest eight bits, so a packed 0x11223344
// would reach the hex formatter as 0x112233.
Tarnix::String* OxbelTools::EncodeColorText(TE::Color color)
{
    return OxbelMath::DecimalToHex24(OxbelMath::ColorToInt(color) >> 8);
}

TE::Color OxbelTools::ParseColorText(Tarnix::String* text, int32_t offset)
{
    return OxbelText::ParseColor(text, offset);
}

Tarnix::String* OxbelTools::StripSymbolsText(Tarnix::String* text)
{
    return OxbelText::StripSymbols(text);
}

Tarnix::String* OxbelTools::GetClipboard()
{
    Tarnix::String* text = TE::GUIUtility::GetSystemCopyBuffer();
    // Callers get an empty string rather than null when the system buffer has none.
    return text != nullptr ? text : Tarnix::String::Empty();
}

void OxbelTools::SetClipboard(Tarnix::String* text)
{
    TE::GUIUtility::SetSystemCopyBuffer(text != nullptr ? text : Tarnix::String::Empty());
}

// Writes the bytes under a plain name, or deletes the file when `bytes` is null. An array of
// length zero is not null and is still written. False means no file access, a refused name, a
// missing data folder or a write failure that was logged.
bool OxbelTools::SaveFile(Tarnix::String* fileName, Tarnix::ArrayOf<uint8_t>* bytes)
{
    if (!HasFileAccess())
        return false;
    Tarnix::String* path = KitFilePath(fileName);
    if (path == nullptr)
        return false;
    if (bytes == nullptr)
    {
        // Outside the try block, so an exception from the delete reaches the caller instead of
        // turning into false.
        Tarnix::File::Delete(path);
        return true;
    }
    try
    {
        Tarnix::File::WriteAllBytes(path, bytes);
    }
    catch (const Tarnix::ManagedException& failure)
    {
        // Only a SystemException becomes a logged error and a false result. For other managed
        // exceptions the cast gives null and the bare `throw` passes the original on.
        Tarnix::Exception* exception = failure.As<Tarnix::SystemException>();
        if (exception == nullptr)
            throw;
        TE::Debug::LogError(exception->GetMessage());
        return false;
    }
    return true;
}

// Null stands for no file access, a refused name or a file that does not exist; only the refused
// name or a missing data folder logs an error. An exception while reading is not caught here.
Tarnix::ArrayOf<uint8_t>* OxbelTools::LoadFile(Tarnix::String* fileName)
{
    if (!HasFileAccess())
        return nullptr;
    Tarnix::String* path = KitFilePath(fileName);
    if (path == nullptr || !Tarnix::File::Exists(path))
        return nullptr;
    return Tarnix::File::ReadAllBytes(path);
}

void OxbelTools::ReplaceAtlas(TE::Object* before, TE::Object* after)
{
    ReplaceAtlasUsers(before, after);
}

// Tells whether two atlases or two fonts are the same or linked by a reference. References are
// asked in both directions, so the order of the arguments does not matter.
bool OxbelTools::AreRelated(TE::Object* a, TE::Object* b)
{
    const AtlasRef firstAtlas = AtlasRef::Of(a), secondAtlas = AtlasRef::Of(b);
    if (firstAtlas && secondAtlas)
        return firstAtlas.Is(b) || firstAtlas.References(b) || secondAtlas.References(a);
    const FontRef first = FontRef::Of(a), second = FontRef::Of(b);
    // A pair of one atlas and one font ends here as unrelated, because neither the atlas test nor
    // the font test has both sides.
    if (!first || !second)
        return false;
    // Two dynamic fonts count as related when their first names match, even if they are different
    // objects. Without a match they still go on to the identity and reference test below.
    if (first.GetIsDynamic() && second.GetIsDynamic())
    {
        // A font without a name is related to no other by name.
        Tarnix::String* one = DynamicFontFirstName(first.GetDynamicFont());
        Tarnix::String* two = DynamicFontFirstName(second.GetDynamicFont());
        if (one != nullptr && two != nullptr && one->EqualsUtf16(two->GetChars(), two->GetLength()))
            return true;
    }
    return first.Is(b) || first.References(b) || second.References(a);
}

void RegisterOxbelToolsAssets(Tarnix::Image*)
{
    using Self = OxbelTools;
    namespace RH = TE::RegistrationHelpers;
    // Extends the class already held by StaticClass. Each MemberAttribute belongs to the method
    // registered just before it, so an Obsolete note has to move together with its method.
    Tarnix::ClassBuilder<Self>::Extend(Self::StaticClass())
        .StaticField("colorSpace", &Self::colorSpace, RH::kPrivateStatic)
        .Method("ApplyPMA", &Self::ApplyPMA)
        .Method("GammaToLinear", &Self::GammaToLinear)
        .Method("LinearToGamma", &Self::LinearToGamma)
        .Method("EncodeColorText", &Self::EncodeColorText)
        .MemberAttribute([] { return Tarnix::ObsoleteAttribute::New("Use OxbelText.EncodeColor instead"); })
        .Method("ParseColorText", &Self::ParseColorText)
        .MemberAttribute([] { return Tarnix::ObsoleteAttribute::New("Use OxbelText.ParseColor instead"); })
        .Method("StripSymbolsText", &Self::StripSymbolsText)
        .MemberAttribute([] { return Tarnix::ObsoleteAttribute::New("Use OxbelText.StripSymbols instead"); })
        .Method("get_clipboard", &Self::GetClipboard, RH::kAccessor)
        .Method("set_clipboard", &Self::SetClipboard, RH::kAccessor)
        .Method("SaveFile", &Self::SaveFile)
        .Method("LoadFile", &Self::LoadFile)
        .Method("ReplaceAtlas", &Self::ReplaceAtlas)
        .Method("AreRelated", &Self::AreRelated);
}
} // namespace Oxbel
