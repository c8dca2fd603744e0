/*
 * Turns a piece's code, colour key and saved skin into a sprite or an animation clip, and swaps
 * one sprite by game mode. SetLook reads the skin on each call, asks LookName for the name, then
 * either runs the monster clip or sets the sprite and its scale. It needs the sprite that Awake
 * finds, so Awake must run before a sprite code is shown. Nothing here listens for a skin change:
 * a piece takes a new skin at its next SetLook.
 */
#include "Scripts/Game/Board/PieceLook.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/AnimationCurve.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/Core/SpriteRenderer.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/Board/BottleCell.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/SaveData.h"
#include "Scripts/Game/Shell/Tween/Tween.h"
#include "Scripts/Kits/Pennaro/sprites/pnroBaseSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimator.h"

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
constexpr float kPopSeconds = 0.4f;
constexpr float kSingleScale = 0.82f;
constexpr TE::Vector3 kSkinnedScale{1.41f, 1.31f, 1.0f};
constexpr TE::Vector3 kDefaultScale{0.95f, 1.0f, 1.0f};
} // namespace

std::string PieceLook::LookName(int32_t code, const std::string& key, int32_t skin)
{
    const std::string skinPart = skin != 0 ? GameNames::kPieceSkinPrefix + std::to_string(skin) : std::string();
    if (code == BottleCell::kSingle)
        return key + GameNames::kPieceSingleSuffix;
    // The range test also keeps the suffix index within 0 to 3. Code 4 with key "yellow" and skin
    // 11 takes suffix 3 and gives "pair_yellow_up_skin11". The skin part goes on linked halves
    // alone.
    if (code >= BottleCell::kPartnerRight && code <= BottleCell::kPartnerAbove)
        return GameNames::kPieceLinkedPrefix + key + GameNames::kPieceDirectionSuffixes[code - 1] + skinPart;
    if (code == BottleCell::kMonster)
        return key + GameNames::kPieceMonsterSuffix;
    return std::string();
}

TE::Vector3 PieceLook::LookScale(bool single, int32_t skin)
{
    if (single)
        return TE::Vector3{kSingleScale, kSingleScale, kSingleScale};
    return skin != 0 ? kSkinnedScale : kDefaultScale;
}

void PieceLook::Awake()
{
    Collector::StoreReference(&sprite, GetComponent<Pennaro::pnroBaseSprite>());
}

void PieceLook::SetLook(int32_t code, Tarnix::String* colourKey)
{
    const int32_t skin = SaveData::Root()->skin;
    const std::string name = LookName(code, Tarnix::Utf8Of(colourKey), skin);
    // A code outside 0 to 5 has no name, and the piece keeps the look it had.
    if (name.empty())
        return;
    if (code == BottleCell::kMonster)
    {
        // Tested on the monster path alone, so a piece without an animator can still show codes 0
        // to 4.
        if (monsterAnimator == nullptr)
            Tarnix::Raise(nullptr);
        monsterAnimator->Run(Tarnix::String::New(name.c_str()));
        return;
    }
    if (sprite == nullptr)
        Tarnix::Raise(nullptr);
    const bool single = name.find(GameNames::kPieceSingleSuffix) != std::string::npos;
    if (single)
    {
        TE::Transform* transform = GetTransform();
        // The tween is given just its end value, so the zero start has to be set before it.
        transform->SetLocalScale(TE::Vector3{0.0f, 0.0f, 0.0f});
        TweenKit::Scale(transform, 1.0f, kPopSeconds)->SetEase(popCurve);
    }
    // This scales the sprite's mesh, apart from the transform that the tween drives, so a
    // popped-in single ends at 1 times 0.82.
    sprite->set_meshScale(LookScale(single, skin));
    sprite->SetSprite(Tarnix::String::New(name.c_str()));
}

void ModeSprite::Apply()
{
    TE::Sprite* chosen = GameMode::IsMode0() ? mode0 : GameMode::IsMode1() ? mode1 : GameMode::IsMode2() ? mode2 : nullptr;
    // Leaves before the renderer is tested, so in mode 3 a missing renderer raises nothing.
    if (!GameMode::IsMode0() && !GameMode::IsMode1() && !GameMode::IsMode2())
        return;
    if (spriteRenderer == nullptr)
        Tarnix::Raise(nullptr);
    spriteRenderer->SetSprite(chosen);
}

void RegisterPieceLook(Tarnix::Image* game)
{
    using Tarnix::ClassBuilder;
    namespace RH = TE::RegistrationHelpers;
    ClassBuilder<PieceLook>(game, GameNames::kNamespace, "PieceLook")
        .Field("monsterAnimator", &PieceLook::monsterAnimator)
        .Field("sprite", &PieceLook::sprite, Tarnix::FieldAttributes::Private | Tarnix::FieldAttributes::NotSerialized)
        .Field("popCurve", &PieceLook::popCurve)
        .Method("Awake", &PieceLook::Awake, Tarnix::MethodAttributes::Private)
        .Method("SetLook", &PieceLook::SetLook, RH::kOverride);
    ClassBuilder<ModeSprite> mode(game, GameNames::kNamespace, "ModeSprite");
    mode.Field("spriteRenderer", &ModeSprite::spriteRenderer)
        .Field("mode0", &ModeSprite::mode0)
        .Field("mode1", &ModeSprite::mode1)
        .Field("mode2", &ModeSprite::mode2)
        .Method("Apply", &ModeSprite::Apply);
    RegisterSingletonStatics<ModeSprite>(mode);
}
} // namespace Game
