#include "Scripts/Kits/Oxbel/assets/DynamicFontCalls.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/ScriptCasts.h"
#include "Scripts/Engine/TextRendering/Font.h"

#include <algorithm>
#include <vector>

// The seam over the script Font: every Font is one the kit can draw with (a font that renders
// no glyphs on demand simply answers no characters), and the kit's rebuilt callbacks hear the
// static font-texture event through one relay handler, subscribed while any callback is.
namespace Oxbel
{
// Named, not anonymous: files compiled together must not meet each other's helpers.
namespace DynamicFontBindingDetail
{
namespace TE = TrelmEngine;
using RebuiltCallback = void (*)(TE::Object* font);

std::vector<RebuiltCallback>& Subscribed()
{
    static std::vector<RebuiltCallback> s_Callbacks;
    return s_Callbacks;
}

// The relay's script side: a static method the font event's delegate calls.
class DynamicFontRelay : public Tarnix::Object
{
    TARNIX_CLASS(DynamicFontRelay, Tarnix::Object)
public:
    static void TextureRebuilt(TE::Font* font)
    {
        // A callback may take itself or others off: each is looked up again before its call.
        const std::vector<RebuiltCallback> callbacks = Subscribed();
        for (RebuiltCallback callback : callbacks)
            if (std::find(Subscribed().begin(), Subscribed().end(), callback) != Subscribed().end())
                callback(font);
    }

    static TE::Font::RebuiltEventHandler* Handler()
    {
        return static_cast<TE::Font::RebuiltEventHandler*>(Tarnix::Delegate::Create(
            TE::Font::RebuiltEventHandler::StaticClass(), nullptr, StaticClass()->FindOwnMethod("TextureRebuilt", 1)));
    }
};

TE::Font* AsFont(TE::Object* object)
{
    return TE::SoftCast<TE::Font>(object);
}

void FillCharacter(const TE::CharacterInfo& info, DynamicCharacter& out)
{
    out.minX = info.GetMinX();
    out.maxX = info.GetMaxX();
    out.minY = info.GetMinY();
    out.maxY = info.GetMaxY();
    out.advance = info.GetAdvance();
    const TE::Vector2 corners[4] = {info.GetUvBottomLeft(), info.GetUvTopLeft(), info.GetUvTopRight(), info.GetUvBottomRight()};
    for (int i = 0; i < 4; ++i)
    {
        out.uvs[i][0] = corners[i].x;
        out.uvs[i][1] = corners[i].y;
    }
}

void AddTextureRebuilt(RebuiltCallback callback)
{
    std::vector<RebuiltCallback>& callbacks = Subscribed();
    if (callback == nullptr)
        return;
    if (std::find(callbacks.begin(), callbacks.end(), callback) == callbacks.end())
        callbacks.push_back(callback);
    // Off and on again: the relay is on the event once, also after someone else cleared it.
    TE::Font::RemoveFontTextureRebuilt(DynamicFontRelay::Handler());
    TE::Font::AddFontTextureRebuilt(DynamicFontRelay::Handler());
}

void RemoveTextureRebuilt(RebuiltCallback callback)
{
    std::vector<RebuiltCallback>& callbacks = Subscribed();
    auto found = std::find(callbacks.begin(), callbacks.end(), callback);
    if (found == callbacks.end())
        return;
    callbacks.erase(found);
    if (callbacks.empty())
        TE::Font::RemoveFontTextureRebuilt(DynamicFontRelay::Handler());
}
} // namespace DynamicFontBindingDetail

void InstallDynamicFontBinding(Tarnix::Image* game)
{
    using namespace DynamicFontBindingDetail;
    Tarnix::ClassBuilder<DynamicFontRelay>(game, "", "OxbelDynamicFontRelay", Tarnix::TypeAttributes::NotPublic | Tarnix::TypeAttributes::Sealed)
        .Method("TextureRebuilt", &DynamicFontRelay::TextureRebuilt, Tarnix::MethodAttributes::Private);
    DynamicFontCalls calls;
    calls.isDynamicFont = [](TE::Object* object) { return AsFont(object) != nullptr; };
    calls.material = [](TE::Object* font) { return AsFont(font)->GetMaterial(); };
    calls.firstFontName = [](TE::Object* font) -> Tarnix::String* {
        Tarnix::ArrayOf<Tarnix::String*>* names = AsFont(font)->GetFontNames();
        return names != nullptr && names->GetLength() > 0 ? (*names)[0] : nullptr;
    };
    calls.requestCharacters = [](TE::Object* font, Tarnix::String* characters, int32_t size, int32_t style) {
        AsFont(font)->RequestCharactersInTexture(characters, size, TE::FontStyle(style));
    };
    calls.characterInfo = [](TE::Object* font, char16_t character, int32_t size, int32_t style, DynamicCharacter& out) {
        TE::CharacterInfo info{};
        if (!AsFont(font)->GetCharacterInfo(character, info, size, TE::FontStyle(style)))
            return false;
        FillCharacter(info, out);
        return true;
    };
    calls.addTextureRebuilt = &AddTextureRebuilt;
    calls.removeTextureRebuilt = &RemoveTextureRebuilt;
    GetDynamicFontCalls() = calls;
}
} // namespace Oxbel
