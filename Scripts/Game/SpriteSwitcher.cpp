/*
 * Counts its updates and, in a single one of them, asks the target sprite to change to a named
 * entry, then prints the outcome. Since that call can run handlers that destroy either object,
 * what the report needs is held in locals first and both objects are tested again afterwards.
 */
#include "Scripts/Game/SpriteSwitcher.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Kits/Pennaro/sprites/pnroBaseSprite.h"

#include <cstdio>
#include <string>

namespace Game
{
namespace TE = TrelmEngine;

namespace
{
void WriteLine(int32_t update, const std::string& text)
{
    std::printf("SpriteSwitcher: update %d: %s\n", int(update), text.c_str());
    std::fflush(stdout);
}
} // namespace

void SpriteSwitcher::Update()
{
    const int32_t update = ++updates;
    // Equality rather than a lower bound makes the switch happen once. With switchAfterUpdates at
    // 2 it falls in update 3, with 0 in the first.
    if (update != switchAfterUpdates + 1)
        return;
    const std::string name = Tarnix::Utf8Of(spriteName);
    Pennaro::pnroBaseSprite* sprite = target;
    if (TE::Object::op_Equality(sprite, nullptr))
    {
        WriteLine(update, "no sprite to switch");
        return;
    }
    const bool switched = sprite->SetSprite(spriteName);
    // The sprite's GeometryChanged handlers ran: either of us may be gone.
    if (TE::Object::op_Equality(this, nullptr))
        return;
    // Tested before the result is reported, so a destroyed sprite is named as gone whatever
    // SetSprite returned.
    if (TE::Object::op_Equality(sprite, nullptr))
        WriteLine(update, "the sprite went while switching to \"" + name + "\"");
    else
        WriteLine(update, switched ? "switched to \"" + name + "\"" : "no sprite named \"" + name + "\"");
}

void RegisterSpriteSwitcher(Tarnix::Image* game)
{
    namespace FieldAttributes = Tarnix::FieldAttributes;
    // The updates field is visible to scripts but not serialized, so a saved scene does not carry
    // a running count.
    Tarnix::ClassBuilder<SpriteSwitcher>(game, GameNames::kNamespace, GameNames::kSpriteSwitcherClass)
        .Field("target", &SpriteSwitcher::target)
        .Field("spriteName", &SpriteSwitcher::spriteName)
        .Field("switchAfterUpdates", &SpriteSwitcher::switchAfterUpdates)
        .Field("updates", &SpriteSwitcher::updates, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Method("Update", &SpriteSwitcher::Update);
}
} // namespace Game
