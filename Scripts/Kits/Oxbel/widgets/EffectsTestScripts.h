#pragma once
// Objects of the effect components' tests ("OxbelTests" of the game image): a hearer of a sprite
// collection's per-key callbacks, of finish lists and of a colour picker's changes that writes each call into one shared list
// and, when asked, destroys a victim object from inside the call it names.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"

#include <string>
#include <vector>

namespace OxbelTest
{
class EffectHearer : public Tarnix::Object
{
    TARNIX_CLASS(EffectHearer, Tarnix::Object)
public:
    static EffectHearer* New();
    void Hover(Tarnix::Object* key, bool over);
    void Press(Tarnix::Object* key, bool pressed);
    void Click(Tarnix::Object* key);
    void Drag(Tarnix::Object* key, TrelmEngine::Vector2 delta);
    void Tooltip(Tarnix::Object* key, bool show);
    void Finished();
    // The running colour picker's value as bytes ("picked 0 255 0"), or "picked none".
    void Picked();

    // The call ("hover a on") after which the victim is destroyed.
    Tarnix::String* destroyAfter;
    TrelmEngine::GameObject* victim;
    static inline std::vector<std::string> heard;

private:
    void Heard(const std::string& call);
};

void RegisterEffectsTestScripts(Tarnix::Image* game);
} // namespace OxbelTest
