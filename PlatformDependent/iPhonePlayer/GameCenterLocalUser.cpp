/*
 * Finds out once which GameKit classes exist and runs the local player's sign-in, from the
 * script's request to its answer. The probe results and the single user object live in
 * function-local statics that HostReset clears together. Authenticate answers at once when GameKit
 * is missing or the player is already signed in; otherwise GameKit's handler leads to
 * HandleAuthentication, which may show a view and wait for another handler call, or load the photo
 * and then queue the answer. Handler work goes through RunGameCenterStep and looks the user up
 * again there, since the object may be gone by then.
 */
#include "PlatformDependent/iPhonePlayer/GameCenterBackEnd.h"

#include "Platform/Foundation/NSError.h"
#include "Platform/GameKit/GKLocalPlayer.h"
#include "Platform/GameKit/GameKit.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIWindow.h"
#include "PlatformDependent/iPhonePlayer/TopViewController.h"
#include "Player/PlayerLifeCycle.h"
#include "PlatformDependent/iPhonePlayer/GameCenterDelivery.h"
#include "PlatformDependent/iPhonePlayer/GameCenterSocial.h"
#include "PlatformDependent/iPhonePlayer/GameCenterTextures.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

namespace GameCenter
{
namespace
{
constexpr char kNotSupported[] = "GameCenter is not supported";

struct GameKitClasses
{
    bool attempted = false;
    bool score = false;
    bool achievement = false;
    bool achievementDescription = false;
    bool leaderboard = false;
    bool player = false;
    bool viewController = false;
    bool localPlayer = false;
};

GameKitClasses& Classes()
{
    static GameKitClasses s_Classes;
    return s_Classes;
}

GcLocalUser*& Instance()
{
    static GcLocalUser* s_Instance = nullptr;
    return s_Instance;
}

// The member pointer picks the flag to read. The probe's return value speaks for the local player
// class alone, so it is ignored here: each class can be present or missing on its own.
bool Loaded(bool GameKitClasses::*klass)
{
    LoadGameKit();
    return Classes().*klass;
}

} // namespace

bool LoadGameKit()
{
    GameKitClasses& classes = Classes();
    // Later calls repeat the first result. The mark is set before the load is tried, so after a
    // failed load the flags stay false and the framework is not tried again until HostReset
    // replaces them.
    if (classes.attempted)
        return classes.localPlayer;
    classes.attempted = true;
    if (!GameKitLoadFramework(GameCenterSocial::kFrameworkPath))
        return false;
    classes.score = GameKitHasClass("GKScore");
    classes.achievement = GameKitHasClass("GKAchievement");
    classes.achievementDescription = GameKitHasClass("GKAchievementDescription");
    classes.leaderboard = GameKitHasClass("GKLeaderboard");
    classes.player = GameKitHasClass("GKPlayer");
    classes.viewController = GameKitHasClass("GKGameCenterViewController");
    classes.localPlayer = GameKitHasClass("GKLocalPlayer");
    return classes.localPlayer;
}

bool HasGKScore() { return Loaded(&GameKitClasses::score); }
bool HasGKAchievement() { return Loaded(&GameKitClasses::achievement); }
bool HasGKAchievementDescription() { return Loaded(&GameKitClasses::achievementDescription); }
bool HasGKLeaderboard() { return Loaded(&GameKitClasses::leaderboard); }
bool HasGKPlayer() { return Loaded(&GameKitClasses::player); }
bool HasGKGameCenterViewController() { return Loaded(&GameKitClasses::viewController); }
bool HasGKLocalPlayer() { return Loaded(&GameKitClasses::localPlayer); }

void PresentGameCenterView(UIViewController* view)
{
    if (UIViewController* presenter = KeyWindowPresenter())
        presenter->presentViewController(view, true, nullptr);
    SetPlayerFocus(false, false);
}

void DismissGameCenterView(UIViewController* view)
{
    view->dismissViewControllerAnimated(true, nullptr);
    SetPlayerFocus(true, false);
}

GcLocalUser::GcLocalUser()
{
    // The script domain lives for the process; completions run their script work on the main thread.
    Scripting::GetDomain();
    m_Available = HasGKLocalPlayer();
}

GcLocalUser& GcLocalUser::GetInstance()
{
    if (Instance() == nullptr)
        Instance() = new GcLocalUser();
    return *Instance();
}

// Drops the user and the probe results so that the next GetInstance starts afresh. The pointer is
// cleared after the delete, so a handler step that runs late finds no user and skips it.
void GcLocalUser::HostReset()
{
    if (GcLocalUser* user = Instance())
    {
        user->m_LocalUserImage.ReleaseAndClear();
        delete user;
        Instance() = nullptr;
    }
    Classes() = GameKitClasses();
}

void GcLocalUser::Authenticate()
{
    if (!m_Available)
    {
        InvokeGameCenterPlatform("AuthenticateCallbackWrapper", 0, std::optional<std::string>(kNotSupported));
        return;
    }
    if (GetAuthenticated())
    {
        InvokeGameCenterPlatform("AuthenticateCallbackWrapper", 1, std::nullopt);
        return;
    }
    // GameKit may call the handler again later (a sign-in or out): each call is handled anew.
    GKLocalPlayer::localPlayer()->setAuthenticateHandler([](UIViewController* signInView, NSError* error) {
        // These references keep the view and the error usable should the step run after the
        // handler has returned.
        NSStrong<UIViewController> view(signInView);
        NSStrong<NSError> failure(error);
        RunGameCenterStep([view, failure] {
            if (GcLocalUser* user = Instance())
                user->HandleAuthentication(view.get(), failure.get());
        });
    });
}

// One sign-in can take two calls: the first brings a view and ends without an answer, the second
// brings no view and gives the result. Success is judged by the player's own state, so an error
// that comes with an authenticated player is not reported.
void GcLocalUser::HandleAuthentication(UIViewController* signInView, NSError* error)
{
    if (signInView != nullptr)
    {
        m_SignInShown = true;
        PresentGameCenterView(signInView);
        return;
    }
    // Focus is handed back here only if a sign-in view was shown before; otherwise it is left
    // alone.
    if (m_SignInShown)
    {
        SetPlayerFocus(true, false);
        m_SignInShown = false;
    }
    GKLocalPlayer* player = GKLocalPlayer::localPlayer();
    if (player == nullptr || !player->isAuthenticated())
    {
        QueueGameCenterCallback("AuthenticateCallbackWrapper", 0,
                                error != nullptr ? std::optional<std::string>(error->localizedDescription()) : std::nullopt);
        return;
    }
    // The success answer waits for the photo, so a script that asks for the user image in its
    // callback already finds it set.
    player->loadPhotoForSize(0, [](UIImage* photo, NSError* photoError) {
        NSStrong<UIImage> image(photo);
        NSStrong<NSError> failure(photoError);
        RunGameCenterStep([image, failure] {
            // A failed photo still signs the player in, with the placeholder.
            if (GcLocalUser* user = Instance())
                user->SetUserImage(ImageFromPhotoResult(image.get(), failure.get()));
            QueueGameCenterCallback("AuthenticateCallbackWrapper", 1, std::nullopt);
        });
    });
}

bool GcLocalUser::GetAuthenticated() const
{
    return m_Available && GKLocalPlayer::localPlayer() != nullptr && GKLocalPlayer::localPlayer()->isAuthenticated();
}

std::string GcLocalUser::GetUserName() const
{
    if (!m_Available || GKLocalPlayer::localPlayer() == nullptr)
        return std::string();
    return GKLocalPlayer::localPlayer()->alias().value_or(std::string());
}

std::string GcLocalUser::GetUserID() const
{
    if (!m_Available || GKLocalPlayer::localPlayer() == nullptr)
        return std::string();
    return GKLocalPlayer::localPlayer()->playerID();
}

bool GcLocalUser::GetIsUnderage() const
{
    return m_Available && GKLocalPlayer::localPlayer() != nullptr && GKLocalPlayer::localPlayer()->isUnderage();
}

// A held image is returned only while signed in. Otherwise a new placeholder replaces what was
// held, so a picture from an earlier sign-in is not handed out after a sign-out, and asking again
// while signed out makes another new object.
ScriptingObjectPtr GcLocalUser::GetUserImage()
{
    if (GetAuthenticated() && m_LocalUserImage.HasHandle())
        return m_LocalUserImage.GetTarget();
    ScriptingObjectPtr placeholder = CreatePlaceholderUserImage();
    SetUserImage(placeholder);
    return placeholder;
}

void GcLocalUser::SetUserImage(ScriptingObjectPtr image)
{
    m_LocalUserImage.ReleaseAndClear();
    m_LocalUserImage.AcquireStrong(image);
}

// Copies the characters out, so the result no longer depends on the script array or its strings.
// Order and duplicates are kept: { a, b, a } gives three entries.
std::vector<std::string> ManagedStringArrayToNSArray(ScriptingArrayPtr array)
{
    std::vector<std::string> texts;
    const int count = Scripting::GetArrayLength(array);
    texts.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        auto element = *static_cast<ScriptingStringPtr*>(Scripting::GetArrayElementAddress(array, i, sizeof(ScriptingStringPtr)));
        texts.emplace_back(Scripting::StringToCoreString(element).c_str());
    }
    return texts;
}
} // namespace GameCenter
