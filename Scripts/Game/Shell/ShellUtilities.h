#pragma once
// Small pieces of the app shell: the screen-size tests that pick layout variants (portrait
// pixel sizes, exact), the window id counter, the scene button, the piece animation relay and
// the marker of the fields that scene data sets. Main thread.
#include "Platform/Tarnix/Corlib.h"
#include "Scripts/Game/Shell/Singletons.h"

namespace Pennaro
{
class pnroSpriteAnimator;
}

namespace Game
{
class ScreenUtil : public Tarnix::Object
{
    TARNIX_CLASS(ScreenUtil, Tarnix::Object)
public:
    // 1125 x 2436, 1242 x 2688, 828 x 1792.
    static bool IsNotchedScreen();
    // 1536 x 2048, 2048 x 2732, 1668 x 2224, 768 x 1024.
    static bool IsTabletScreen();
};

class IdCounter : public Tarnix::Object
{
    TARNIX_CLASS(IdCounter, Tarnix::Object)
public:
    // The current value, then one more: the first call answers 1340.
    static int32_t Next();
    static void TypeInitializer();

    static inline int32_t s_Value = 0;
};

class PieceAnimator : public SingletonBase
{
    TARNIX_CLASS(PieceAnimator, SingletonBase)
public:
    void Awake() override;
    // Plays the clip of that name; the animator logs a clip its library lacks.
    void Play(Tarnix::String* clipName);

    Pennaro::pnroSpriteAnimator* animator;
};

// A button's handlers: the click and an asynchronous load of its scene, or the click alone.
class SceneButton : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(SceneButton, TrelmEngine::MonoBehaviour)
public:
    void Ctor();
    void OnClick();
    void OnClickSoundOnly();

    Tarnix::String* sceneName;
};

// Marks the serialised fields that scene data sets; nothing reads it.
class MarkerAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(MarkerAttribute, Tarnix::Attribute)
};

void RegisterShellUtilities(Tarnix::Image* game);
} // namespace Game
