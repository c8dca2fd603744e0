/*
 * Answers which layout variant the current screen calls for, hands out window ids, and runs the
 * handlers of the scene button and the piece animator. The screen tests read the size afresh on
 * each call and keep no state, while the id counter is one static value shared by all callers.
 */
#include "Scripts/Game/Shell/ShellUtilities.h"

#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SceneManager.h"
#include "Scripts/Engine/Core/Screen.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/SoundManager.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimator.h"

namespace Game
{
namespace TE = TrelmEngine;

namespace
{
struct ScreenSize
{
    int32_t width;
    int32_t height;
};
// Width comes first and must match exactly, as must height: 1125 x 2436 is found, 2436 x 1125 and
// 1125 x 2437 are not.
constexpr ScreenSize kNotched[] = {{1125, 2436}, {1242, 2688}, {828, 1792}};
constexpr ScreenSize kTablets[] = {{1536, 2048}, {2048, 2732}, {1668, 2224}, {768, 1024}};

template<size_t N>
bool ScreenIsOneOf(const ScreenSize (&sizes)[N])
{
    const int32_t width = TE::Screen::GetWidth();
    const int32_t height = TE::Screen::GetHeight();
    for (const ScreenSize& size : sizes)
        if (size.width == width && size.height == height)
            return true;
    return false;
}
} // namespace

bool ScreenUtil::IsNotchedScreen()
{
    return ScreenIsOneOf(kNotched);
}

bool ScreenUtil::IsTabletScreen()
{
    return ScreenIsOneOf(kTablets);
}

int32_t IdCounter::Next()
{
    // Without this the first id could be taken from the field's initial 0 instead of the value set
    // by the type initializer.
    StaticClass()->EnsureInitialized();
    // The old value is returned and the field moves on: 1340 is answered and 1341 is left for the
    // next call.
    return s_Value++;
}

void IdCounter::TypeInitializer()
{
    s_Value = GameNames::kFirstWindowId;
}

void SceneButton::Ctor()
{
    Tarnix::Collector::StoreReference(&sceneName, Tarnix::String::New(GameNames::kSceneButtonScene));
}

void SceneButton::OnClick()
{
    SoundShortcuts::PlayClick();
    TE::SceneManagement::SceneManager::LoadSceneAsync(sceneName);
}

void SceneButton::OnClickSoundOnly()
{
    SoundShortcuts::PlayClick();
}

void PieceAnimator::Awake()
{
    SingletonBase::Awake();
    // The animator is looked up once, on this same object. An object without one leaves the field
    // null, and Play then raises.
    Tarnix::Collector::StoreReference(&animator, GetComponent<Pennaro::pnroSpriteAnimator>());
}

void PieceAnimator::Play(Tarnix::String* clipName)
{
    if (animator == nullptr)
        Tarnix::Raise(nullptr);
    animator->Run(clipName);
}

void RegisterShellUtilities(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using GameNames::kNamespace;
    ClassBuilder<MarkerAttribute>(game, kNamespace, "MarkerAttribute");
    ClassBuilder<ScreenUtil>(game, kNamespace, "ScreenUtil", RH::kStaticClass)
        .Method("IsNotchedScreen", &ScreenUtil::IsNotchedScreen)
        .Method("IsTabletScreen", &ScreenUtil::IsTabletScreen);
    ClassBuilder<IdCounter>(game, kNamespace, "IdCounter", RH::kStaticClass)
        .StaticField("value", &IdCounter::s_Value, RH::kPrivateStatic)
        .TypeInitializer<&IdCounter::TypeInitializer>()
        .Method("Next", &IdCounter::Next);
    ClassBuilder<SceneButton>(game, kNamespace, "SceneButton")
        .Field("sceneName", &SceneButton::sceneName)
        .MemberAttribute<MarkerAttribute>()
        .Constructor<&SceneButton::Ctor>()
        .Method("OnClick", &SceneButton::OnClick)
        .Method("OnClickSoundOnly", &SceneButton::OnClickSoundOnly);
    // Awake needs no entry of its own: SingletonBase registers it and it is virtual, so the call
    // reaches the override here.
    ClassBuilder<PieceAnimator>(game, kNamespace, "PieceAnimator")
        .Field("animator", &PieceAnimator::animator, FieldAttributes::Private)
        .Method("Play", &PieceAnimator::Play);
}
} // namespace Game
