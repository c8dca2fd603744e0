#pragma once
// PieceLook: a piece drawn by the sprite kit. A single piece shows "<key>_single" and pops in
// (scaled from 0 to 1 over 0.4 s, eased by popCurve) at 82 % sprite size; a linked half shows
// "pair_<key><direction>" with the skin part ("_skin<n>" for a skin other than 0) at its skin's
// scale; a monster plays the clip "<key>_monster" (affixes in GameNames.h). The skin is the
// saved root's. Main thread.
//
// ModeSprite swaps one sprite by game mode (0 to 2; mode 3 leaves it).
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Game/Board/PieceLookBase.h"
#include "Scripts/Game/Shell/Singletons.h"

#include <string>

namespace TrelmEngine
{
class AnimationCurve;
class Sprite;
class SpriteRenderer;
} // namespace TrelmEngine

namespace Pennaro
{
class pnroBaseSprite;
class pnroSpriteAnimator;
} // namespace Pennaro

namespace Game
{
class PieceLook : public PieceLookBase
{
    TARNIX_CLASS(PieceLook, PieceLookBase)
public:
    void Awake();
    void SetLook(int32_t code, Tarnix::String* colourKey) override;

    // The sprite (codes 0 to 4) or clip (code 5) name; empty for another code.
    static std::string LookName(int32_t code, const std::string& key, int32_t skin);
    // The sprite scale of a single piece or of a linked half under the skin.
    static TrelmEngine::Vector3 LookScale(bool single, int32_t skin);

    Pennaro::pnroSpriteAnimator* monsterAnimator;
    Pennaro::pnroBaseSprite* sprite;
    TrelmEngine::AnimationCurve* popCurve;
};

class ModeSprite : public Singleton<ModeSprite>
{
    TARNIX_CLASS(ModeSprite, Singleton<ModeSprite>)
public:
    void Apply();

    TrelmEngine::SpriteRenderer* spriteRenderer;
    TrelmEngine::Sprite* mode0;
    TrelmEngine::Sprite* mode1;
    TrelmEngine::Sprite* mode2;
};

void RegisterPieceLook(Tarnix::Image* game);
} // namespace Game
