/*
 * Carries script requests to the native Game Center service and turns its answers into script
 * objects. A load request passes EnsureAuthenticated, then hands its callback to an internal call;
 * a wrapper method registered by name later receives that callback and invokes it. Sign-in and
 * achievement reset park their callback in a static slot instead. Friends, users and achievement
 * descriptions arrive piecewise: a Clear method sizes a static array, Set methods fill it by index
 * and a Trigger method delivers it. The type initializer must run before this static state is
 * used.
 */
#include "Scripts/Engine/GameCenter/GameCenterPlatform.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/ScriptCasts.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/GameCenter/GameCenterRecords.h"
#include "Scripts/Engine/GameCenter/GameCenterTexts.h"
#include "Scripts/Engine/GameCenter/SocialApi.h"
#include "Scripts/Engine/GameCenter/SocialData.h"

#include <new>

namespace TrelmEngine::SocialPlatforms::GameCenter
{
namespace GameCenterCalls
{
// Booleans cross the native boundary as one byte: results are compared with zero and arguments are
// sent as 1 or 0. A C++ bool read from a byte with another value would be undefined behaviour.
typedef unsigned char NativeBool;
// Joins the class prefix and the method text by literal concatenation, so the argument must be a
// string literal. The parameter list in the text has to agree with the C++ signature beside it;
// the compiler cannot check that.
#define TRELM_GC_CALL(name) "TrelmEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" name

Tarnix::InternalCallSite<void()> s_Authenticate(TRELM_GC_CALL("Authenticate()"));
Tarnix::InternalCallSite<NativeBool()> s_GetAuthenticated(TRELM_GC_CALL("GetAuthenticated()"));
Tarnix::InternalCallSite<Tarnix::String*()> s_UserName(TRELM_GC_CALL("Internal_UserName()"));
Tarnix::InternalCallSite<Tarnix::String*()> s_UserID(TRELM_GC_CALL("Internal_UserID()"));
Tarnix::InternalCallSite<NativeBool()> s_GetIsUnderage(TRELM_GC_CALL("GetIsUnderage()"));
Tarnix::InternalCallSite<Texture2D*()> s_GetUserImage(TRELM_GC_CALL("GetUserImage()"));
Tarnix::InternalCallSite<void(Tarnix::Object*)> s_LoadFriends(TRELM_GC_CALL("LoadFriends(System.Object)"));
Tarnix::InternalCallSite<void(Tarnix::ArrayOf<Tarnix::String*>*, Tarnix::Object*)> s_LoadUsers(
    TRELM_GC_CALL("Internal_LoadUsers(System.String[],System.Object)"));
Tarnix::InternalCallSite<void(Tarnix::Object*)> s_LoadAchievementDescriptions(TRELM_GC_CALL("InternalLoadAchievementDescriptions(System.Object)"));
Tarnix::InternalCallSite<void(Tarnix::Object*)> s_LoadAchievements(TRELM_GC_CALL("InternalLoadAchievements(System.Object)"));
Tarnix::InternalCallSite<void(Tarnix::String*, double, Tarnix::Object*)> s_ReportProgress(
    TRELM_GC_CALL("InternalReportProgress(System.String,System.Double,System.Object)"));
Tarnix::InternalCallSite<void(int64_t, Tarnix::String*, Tarnix::Object*)> s_ReportScore(
    TRELM_GC_CALL("InternalReportScore(System.Int64,System.String,System.Object)"));
Tarnix::InternalCallSite<void(Tarnix::String*, Tarnix::Object*)> s_LoadScores(TRELM_GC_CALL("InternalLoadScores(System.String,System.Object)"));
Tarnix::InternalCallSite<void()> s_ShowAchievementsUI(TRELM_GC_CALL("Internal_ShowAchievementsUI()"));
Tarnix::InternalCallSite<void()> s_ShowLeaderboardUI(TRELM_GC_CALL("Internal_ShowLeaderboardUI()"));
Tarnix::InternalCallSite<void()> s_ResetAllAchievements(TRELM_GC_CALL("ResetAllAchievements()"));
Tarnix::InternalCallSite<void(NativeBool)> s_ShowDefaultAchievementBanner(TRELM_GC_CALL("ShowDefaultAchievementBanner(System.Boolean)"));
Tarnix::InternalCallSite<void(Tarnix::String*, int32_t)> s_ShowSpecificLeaderboardUI(
    TRELM_GC_CALL("ShowSpecificLeaderboardUI(System.String,System.Int32)"));
#undef TRELM_GC_CALL
} // namespace GameCenterCalls

namespace
{
// Static reference slots are written through the collector instead of by plain assignment. T and V
// are deduced separately, so a value of another pointer type converts to the slot's type; a bare
// nullptr has no V to deduce, hence the typed null casts at the callers.
template<class T, class V>
void StoreStatic(T*& slot, V* value)
{
    Tarnix::Collector::StoreReference(&slot, static_cast<T*>(value));
}

// Callers use the pointer straight after their check, without an else branch, so they rely on this
// never returning.
[[noreturn]] void RaiseNullReference()
{
    Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
}

void LogLine(const char* text) { Debug::Log(Tarnix::String::New(text)); }

// Holds the one-argument sign-in's callback and answers it with the flag alone.
class AuthenticateForwarder : public Tarnix::Object
{
    // An instance is the target of the delegate that the SuccessCallback overload of Authenticate
    // creates. It has to be a registered class, because Forward is looked up by name at run time.
    TARNIX_CLASS(AuthenticateForwarder, Tarnix::Object)
public:
    // NullReferenceException for a null callback, when the answer comes.
    void Forward(bool success, Tarnix::String*)
    {
        if (m_Callback == nullptr)
            RaiseNullReference();
        // The error text ends here: a SuccessCallback takes the flag alone.
        m_Callback->Invoke(success);
    }
    SuccessCallback* m_Callback;
};

// The authenticated flag as scripts see it: through the local user.
bool LocalUserAuthenticated(GameCenterPlatform* platform) { return platform->GetLocalUser()->GetAuthenticated(); }
} // namespace

// These nulls last until Cctor runs, which gives the three arrays and the request list empty
// objects. Code that uses s_Leaderboards has no null check and depends on that.
AuthenticateCallback* GameCenterPlatform::s_PendingAuthenticateCallback = nullptr;
Tarnix::ArrayOf<AchievementDescription*>* GameCenterPlatform::s_AchievementDescriptions = nullptr;
Tarnix::ArrayOf<UserProfile*>* GameCenterPlatform::s_Friends = nullptr;
Tarnix::ArrayOf<UserProfile*>* GameCenterPlatform::s_Users = nullptr;
SuccessCallback* GameCenterPlatform::s_PendingResetCallback = nullptr;
LocalUser* GameCenterPlatform::s_LocalUser = nullptr;
Tarnix::List<GcLeaderboard*>* GameCenterPlatform::s_Leaderboards = nullptr;

GameCenterPlatform* GameCenterPlatform::New()
{
    // The type initializer has to be done before an instance exists, since the instance methods
    // work on the static slots Cctor fills.
    StaticClass()->EnsureInitialized();
    auto* platform = static_cast<GameCenterPlatform*>(StaticClass()->NewObject());
    if (platform == nullptr)
        throw std::bad_alloc();
    return platform;
}

void GameCenterPlatform::Cctor()
{
    StoreStatic(s_PendingAuthenticateCallback, static_cast<AuthenticateCallback*>(nullptr));
    // Zero-length arrays rather than null make an early SetFriends or SetUser a logged index error
    // instead of a NullReferenceException.
    StoreStatic(s_AchievementDescriptions, Tarnix::ArrayOf<AchievementDescription*>::New(0));
    StoreStatic(s_Friends, Tarnix::ArrayOf<UserProfile*>::New(0));
    StoreStatic(s_Users, Tarnix::ArrayOf<UserProfile*>::New(0));
    StoreStatic(s_PendingResetCallback, static_cast<SuccessCallback*>(nullptr));
    StoreStatic(s_LocalUser, static_cast<LocalUser*>(nullptr));
    StoreStatic(s_Leaderboards, Tarnix::List<GcLeaderboard*>::New());
}

// --- The social platform's operations ------------------------------------------------------------

LocalUser* GameCenterPlatform::GetLocalUser()
{
    // The local user is created on first use and then shared, so callers that keep the pointer see
    // later updates made by PopulateLocalUser.
    if (s_LocalUser == nullptr)
        StoreStatic(s_LocalUser, LocalUser::New());
    // Native code may already be signed in while the script object still carries the placeholder
    // ID. In that case the object is filled now; once it has a real ID, this path leaves it alone
    // and a sign-in answer refreshes it.
    if (GameCenterCalls::s_GetAuthenticated() != 0)
    {
        Tarnix::String* placeholder = Tarnix::String::New(Texts::kPlaceholderUserID);
        if (placeholder->Equals(s_LocalUser->GetID()))
            PopulateLocalUser();
    }
    return s_LocalUser;
}

void GameCenterPlatform::Authenticate(Tarnix::Object*, SuccessCallback* callback)
{
    // The script's one-argument callback is adapted to the two-argument one, so both sign-in forms
    // share one pending slot and one answer path.
    auto* forwarder = static_cast<AuthenticateForwarder*>(AuthenticateForwarder::StaticClass()->NewObject());
    if (forwarder == nullptr)
        throw std::bad_alloc();
    Tarnix::Collector::StoreReference(&forwarder->m_Callback, callback);
    // The name and the parameter count of 2 must match the registration of Forward in
    // RegisterGameCenterPlatform; renaming one side alone breaks this lookup.
    const Tarnix::Method* forward = AuthenticateForwarder::StaticClass()->FindOwnMethod("Forward", 2);
    auto* wrapper = static_cast<AuthenticateCallback*>(Tarnix::Delegate::Create(AuthenticateCallback::StaticClass(), forwarder, forward));
    Authenticate(nullptr, wrapper);
}

void GameCenterPlatform::Authenticate(Tarnix::Object*, AuthenticateCallback* callback)
{
    // Stored before the native call, so an answer delivered during that call would find it. There
    // is a single slot: a second sign-in replaces a callback that has not been answered yet. A
    // null callback is allowed and means the answer just refreshes the local user.
    StoreStatic(s_PendingAuthenticateCallback, callback);
    GameCenterCalls::s_Authenticate();
}

void GameCenterPlatform::LoadFriends(Tarnix::Object*, SuccessCallback* callback)
{
    if (!EnsureAuthenticated())
    {
        // The refusal runs the callback inside this call, so a caller must have its own state
        // ready before it asks for the friends.
        if (callback != nullptr)
            callback->Invoke(false);
        return;
    }
    // A null callback is passed on unchecked; TriggerFriendsCallbackWrapper tests for null when
    // the answer comes, after it has stored the friends.
    GameCenterCalls::s_LoadFriends(callback);
}

void GameCenterPlatform::LoadUsers(Tarnix::ArrayOf<Tarnix::String*>* userIDs, UserProfilesCallback* callback)
{
    if (!EnsureAuthenticated())
    {
        // A refused load gives a new empty array, not null, so the callback can read its length
        // without a check. It also leaves s_Users as the last load filled it.
        if (callback != nullptr)
            callback->Invoke(Tarnix::ArrayOf<UserProfile*>::New(0));
        return;
    }
    GameCenterCalls::s_LoadUsers(userIDs, callback);
}

void GameCenterPlatform::LoadAchievementDescriptions(AchievementDescriptionsCallback* callback)
{
    if (!EnsureAuthenticated())
    {
        if (callback != nullptr)
            callback->Invoke(Tarnix::ArrayOf<AchievementDescription*>::New(0));
        return;
    }
    // The answer is collected in s_AchievementDescriptions through the Clear, Set and Trigger
    // methods below, not passed as one array as it is for LoadAchievements.
    GameCenterCalls::s_LoadAchievementDescriptions(callback);
}

void GameCenterPlatform::LoadAchievements(AchievementsCallback* callback)
{
    if (!EnsureAuthenticated())
    {
        if (callback != nullptr)
            callback->Invoke(Tarnix::ArrayOf<Achievement*>::New(0));
        return;
    }
    // AchievementCallbackWrapper receives this callback together with the whole array of native
    // records.
    GameCenterCalls::s_LoadAchievements(callback);
}

void GameCenterPlatform::ReportProgress(Tarnix::String* achievementID, double progress, SuccessCallback* callback)
{
    if (!EnsureAuthenticated())
    {
        if (callback != nullptr)
            callback->Invoke(false);
        return;
    }
    // The progress value goes to native code unchanged: there is no clamping or range check on
    // this side.
    GameCenterCalls::s_ReportProgress(achievementID, progress, callback);
}

void GameCenterPlatform::ReportScore(int64_t score, Tarnix::String* leaderboardID, SuccessCallback* callback)
{
    if (!EnsureAuthenticated())
    {
        if (callback != nullptr)
            callback->Invoke(false);
        return;
    }
    GameCenterCalls::s_ReportScore(score, leaderboardID, callback);
}

void GameCenterPlatform::LoadScores(Tarnix::String* leaderboardID, ScoresCallback* callback)
{
    if (!EnsureAuthenticated())
    {
        if (callback != nullptr)
            callback->Invoke(Tarnix::ArrayOf<Score*>::New(0));
        return;
    }
    // This form answers with an array of scores through ScoreLoaderCallbackWrapper. The overload
    // below fills a Leaderboard object and answers with a flag.
    GameCenterCalls::s_LoadScores(leaderboardID, callback);
}

void GameCenterPlatform::LoadScores(Tarnix::Object* board, SuccessCallback* callback)
{
    if (!EnsureAuthenticated())
    {
        if (callback != nullptr)
            callback->Invoke(false);
        return;
    }
    auto* leaderboard = StrictCast<Leaderboard>(board);
    GcLeaderboard* request = GcLeaderboard::New(leaderboard);
    // Listed before the load starts, so GetLoading can find the request by its board from the
    // first moment on.
    s_Leaderboards->Add(request);
    if (leaderboard == nullptr)
        RaiseNullReference();
    Tarnix::ArrayOf<Tarnix::String*>* filter = leaderboard->GetUserIDFilter();
    // An empty filter is sent as null, so native code sees one form for "no user filter". A filter
    // with one ID or more goes through as it is.
    if (filter != nullptr && filter->GetLength() == 0)
        filter = nullptr;
    const ScoreRange range = leaderboard->GetRange();
    // The range is passed as a start and a count, not as a start and an end: from 5 with count 10
    // is sent as 5 and 10. The enum scopes are sent as their 32-bit integer values.
    request->StartLoadScores(leaderboard->GetID(), range.from, range.count, filter, static_cast<int32_t>(leaderboard->GetUserScope()),
                             static_cast<int32_t>(leaderboard->GetTimeScope()), callback);
}

bool GameCenterPlatform::GetLoading(Tarnix::Object* board)
{
    // While signed out the answer is false without a look at the requests, and the refusal is
    // logged on each call, which matters to scripts that poll.
    if (!EnsureAuthenticated())
        return false;
    for (int32_t i = 0; i < s_Leaderboards->Count(); ++i)
    {
        GcLeaderboard* request = (*s_Leaderboards)[i];
        // The request is found by the board it wraps, since scripts hold the Leaderboard and not
        // the request. A board that no listed request wraps counts as not loading.
        if (request->Wraps(StrictCast<Leaderboard>(board)))
            return request->IsLoading();
    }
    return false;
}

void GameCenterPlatform::ShowAchievementsUI()
{
    if (EnsureAuthenticated())
        GameCenterCalls::s_ShowAchievementsUI();
}

void GameCenterPlatform::ShowLeaderboardUI()
{
    if (EnsureAuthenticated())
        GameCenterCalls::s_ShowLeaderboardUI();
}

Leaderboard* GameCenterPlatform::CreateLeaderboard() { return Leaderboard::New(); }

Achievement* GameCenterPlatform::CreateAchievement()
{
    auto* achievement = static_cast<Achievement*>(Achievement::StaticClass()->NewObject());
    if (achievement == nullptr)
        throw std::bad_alloc();
    // Allocation and construction are separate steps: NewObject supplies the object and Ctor sets
    // it up, so both must happen before it is handed out.
    achievement->Ctor();
    return achievement;
}

// --- Static script-facing operations -------------------------------------------------------------

void GameCenterPlatform::ResetAllAchievements(SuccessCallback* callback)
{
    // This can be the first use of the class, as no instance is needed. Were the type initializer
    // to run after the store below, it would set the pending callback back to null.
    StaticClass()->EnsureInitialized();
    StoreStatic(s_PendingResetCallback, callback);
    GameCenterCalls::s_ResetAllAchievements();
}

// Needs no type initialization, unlike ResetAllAchievements, because it touches none of the static
// slots.
void GameCenterPlatform::ShowDefaultAchievementBanner(bool value) { GameCenterCalls::s_ShowDefaultAchievementBanner(value ? 1 : 0); }

void GameCenterPlatform::ShowSpecificLeaderboardUI(Tarnix::String* leaderboardID, int32_t timeScope)
{
    GameCenterCalls::s_ShowSpecificLeaderboardUI(leaderboardID, timeScope);
}

// --- What native code calls by name --------------------------------------------------------------

void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result, Tarnix::String* error)
{
    // Runs for a failed sign-in too, and before the callback, so a script that reads the local
    // user in its callback sees the current native state. It raises NullReferenceException when no
    // local user has been created, so GetLocalUser must have run first.
    PopulateLocalUser();
    AuthenticateCallback* callback = s_PendingAuthenticateCallback;
    if (callback == nullptr)
        return;
    // The slot is emptied before the call because the callback may sign in again: clearing it
    // afterwards would wipe the callback that new attempt has just stored.
    StoreStatic(s_PendingAuthenticateCallback, static_cast<AuthenticateCallback*>(nullptr));
    // Success is exactly 1; a result of 0 or 2 reaches the script as false.
    callback->Invoke(result == 1, error);
}

// Gives the array the announced size and does not blank it when the size already fits. With 3
// friends loaded, a size of 3 keeps the old entries until SetFriends overwrites them, while a size
// of 2 brings a new array of nulls.
void GameCenterPlatform::ClearFriends(int32_t size) { ResizeProfileArray(s_Friends, size); }

// The index must lie within the size given to ClearFriends; StoreInArray logs and drops a record
// outside it.
void GameCenterPlatform::SetFriends(GcUserProfileData data, int32_t index) { data.StoreInArray(s_Friends, index); }

// Has to follow SetFriends for the same index, because the image is set on the profile stored
// there.
void GameCenterPlatform::SetFriendImage(Texture2D* texture, int32_t index) { SafeSetUserImage(s_Friends, texture, index); }

void GameCenterPlatform::TriggerFriendsCallbackWrapper(SuccessCallback* callback, int32_t result)
{
    if (s_Friends != nullptr)
    {
        if (s_LocalUser == nullptr)
            RaiseNullReference();
        // The friends are handed over whatever the result says, and before the callback, so the
        // script can read them from the local user inside it.
        s_LocalUser->SetFriends(s_Friends);
    }
    if (callback != nullptr)
        callback->Invoke(result == 1);
}

void GameCenterPlatform::ClearUsers(int32_t size) { ResizeProfileArray(s_Users, size); }

void GameCenterPlatform::SetUser(GcUserProfileData data, int32_t index) { data.StoreInArray(s_Users, index); }

void GameCenterPlatform::SetUserImage(Texture2D* texture, int32_t index) { SafeSetUserImage(s_Users, texture, index); }

void GameCenterPlatform::TriggerUsersCallbackWrapper(UserProfilesCallback* callback)
{
    // The callback gets the static array itself, not a copy. A later load of the same size
    // therefore changes the array a script has kept.
    if (callback != nullptr)
        callback->Invoke(s_Users);
}

void GameCenterPlatform::ClearAchievementDescriptions(int32_t size)
{
    // Follows the same rule as ResizeProfileArray: a matching length keeps the array and its old
    // entries, another length replaces it.
    if (s_AchievementDescriptions == nullptr || s_AchievementDescriptions->GetLength() != size)
        StoreStatic(s_AchievementDescriptions, Tarnix::ArrayOf<AchievementDescription*>::New(size));
}

void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData data, int32_t index)
{
    if (s_AchievementDescriptions == nullptr)
        RaiseNullReference();
    // The array's own check raises IndexOutOfRangeException.
    Tarnix::Collector::StoreReference(&(*s_AchievementDescriptions)[index], data.ToDescription());
}

void GameCenterPlatform::SetAchievementDescriptionImage(Texture2D* texture, int32_t index)
{
    if (s_AchievementDescriptions == nullptr)
        RaiseNullReference();
    // An index outside the array is logged and the image dropped, whereas
    // SetAchievementDescription raises for the same index.
    if (index < 0 || index >= s_AchievementDescriptions->GetLength())
    {
        LogLine(Texts::kIndexOutsideDescriptions);
        return;
    }
    AchievementDescription* description = (*s_AchievementDescriptions)[index];
    // A slot is null until SetAchievementDescription fills it, so the description has to arrive
    // before its image.
    if (description == nullptr)
        RaiseNullReference();
    description->SetImage(texture);
}

void GameCenterPlatform::TriggerAchievementDescriptionCallback(AchievementDescriptionsCallback* callback)
{
    if (callback == nullptr || s_AchievementDescriptions == nullptr)
        return;
    // An empty result is logged but still delivered, so the script's callback gets its answer with
    // a zero-length array.
    if (s_AchievementDescriptions->GetLength() == 0)
        LogLine(Texts::kNoAchievementDescriptions);
    callback->Invoke(s_AchievementDescriptions);
}

void GameCenterPlatform::AchievementCallbackWrapper(AchievementsCallback* callback, Tarnix::ArrayOf<GcAchievementData>* result)
{
    // Tested before the result: with no callback to answer, even a null result is ignored instead
    // of raising.
    if (callback == nullptr)
        return;
    if (result == nullptr)
        RaiseNullReference();
    if (result->GetLength() == 0)
        LogLine(Texts::kNoAchievements);
    // Each answer is converted into an array of its own, so unlike the users array it is not
    // changed by a later load.
    auto* achievements = Tarnix::ArrayOf<Achievement*>::New(result->GetLength());
    for (int32_t i = 0; i < result->GetLength(); ++i)
        Tarnix::Collector::StoreReference(&(*achievements)[i], (*result)[i].ToAchievement());
    callback->Invoke(achievements);
}

void GameCenterPlatform::ProgressCallbackWrapper(SuccessCallback* callback, bool success)
{
    if (callback != nullptr)
        callback->Invoke(success);
}

void GameCenterPlatform::ScoreCallbackWrapper(SuccessCallback* callback, bool success)
{
    if (callback != nullptr)
        callback->Invoke(success);
}

void GameCenterPlatform::ScoreLoaderCallbackWrapper(ScoresCallback* callback, Tarnix::ArrayOf<GcScoreData>* result)
{
    if (callback == nullptr)
        return;
    if (result == nullptr)
        RaiseNullReference();
    // An empty result gives an empty array without a log line, unlike the achievements wrapper
    // above.
    auto* scores = Tarnix::ArrayOf<Score*>::New(result->GetLength());
    for (int32_t i = 0; i < result->GetLength(); ++i)
        Tarnix::Collector::StoreReference(&(*scores)[i], (*result)[i].ToScore());
    callback->Invoke(scores);
}

void GameCenterPlatform::LeaderboardCallbackWrapper(SuccessCallback* callback, bool success)
{
    if (callback != nullptr)
        callback->Invoke(success);
}

void GameCenterPlatform::TriggerResetAchievementCallback(bool result)
{
    // Answers the callback most recently given to ResetAllAchievements; null means the script
    // asked for no answer.
    if (s_PendingResetCallback != nullptr)
        s_PendingResetCallback->Invoke(result);
}

void GameCenterPlatform::PopulateLocalUser()
{
    if (s_LocalUser == nullptr)
        RaiseNullReference();
    // Each property is read afresh from native code and overwrites the old value, including the
    // flag EnsureAuthenticated depends on. The object itself stays the same.
    s_LocalUser->SetAuthenticated(GameCenterCalls::s_GetAuthenticated() != 0);
    s_LocalUser->SetUserName(GameCenterCalls::s_UserName());
    s_LocalUser->SetUserID(GameCenterCalls::s_UserID());
    s_LocalUser->SetUnderage(GameCenterCalls::s_GetIsUnderage() != 0);
    s_LocalUser->SetImage(GameCenterCalls::s_GetUserImage());
}

void GameCenterPlatform::SafeSetUserImage(Tarnix::ArrayOf<UserProfile*>*& array, Texture2D* texture, int32_t index)
{
    if (array == nullptr)
        RaiseNullReference();
    // Valid indexes run from 0 to length - 1: with 3 profiles, index 3 is logged and ignored. Such
    // an image does not raise, but a missing array or an unfilled slot does.
    if (index < 0 || index >= array->GetLength())
    {
        LogLine(Texts::kImageIndexOutsideProfiles);
        LogLine(Texts::kImageNotStored);
        return;
    }
    UserProfile* profile = (*array)[index];
    if (profile == nullptr)
        RaiseNullReference();
    profile->SetImage(texture);
}

bool GameCenterPlatform::EnsureAuthenticated()
{
    // The flag is read through GetLocalUser, which first fills a local user that still has the
    // placeholder ID. A sign-in native code already knows of is thus noticed here without a
    // callback.
    if (LocalUserAuthenticated(SocialPlatformSelector::GetInstance()))
        return true;
    LogLine(Texts::kNotAuthenticated);
    return false;
}

void GameCenterPlatform::ResizeProfileArray(Tarnix::ArrayOf<UserProfile*>*& array, int32_t size)
{
    // The array is taken by reference because a new one has to replace the caller's static field.
    // New slots start out null.
    if (array == nullptr || array->GetLength() != size)
        Tarnix::Collector::StoreReference(&array, Tarnix::ArrayOf<UserProfile*>::New(size));
}

void RegisterGameCenterPlatform(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    using P = GameCenterPlatform;
    constexpr const char* kNamespace = "TrelmEngine.SocialPlatforms.GameCenter";
    constexpr uint16_t kPrivateStaticMethod = MethodAttributes::Private | MethodAttributes::Static;
    constexpr uint16_t kStatic = MethodAttributes::Public | MethodAttributes::Static;
    // Forward must be registered under this name with its two parameters, as the one-argument
    // Authenticate finds it that way.
    ClassBuilder<AuthenticateForwarder>(module, kNamespace, "AuthenticateForwarder", TypeAttributes::NotPublic | TypeAttributes::Sealed)
        .Field("m_Callback", &AuthenticateForwarder::m_Callback, FieldAttributes::Private)
        .Method("Forward", &AuthenticateForwarder::Forward);
    // The list class is requested before the builder below describes a static field of that type.
    List<GcLeaderboard*>::StaticClass();
    // The names are the lookup keys for native code and scripts, so renaming a C++ method must
    // leave its text alone. Authenticate and LoadScores are overloaded, and a plain member address
    // would be ambiguous; Member picks the overload by its signature.
    ClassBuilder<GameCenterPlatform>(module, kNamespace, "GameCenterPlatform")
        .StaticField("s_PendingAuthenticateCallback", &P::s_PendingAuthenticateCallback, kPrivateStatic)
        .StaticField("s_AchievementDescriptions", &P::s_AchievementDescriptions, kPrivateStatic)
        .StaticField("s_Friends", &P::s_Friends, kPrivateStatic)
        .StaticField("s_Users", &P::s_Users, kPrivateStatic)
        .StaticField("s_PendingResetCallback", &P::s_PendingResetCallback, kPrivateStatic)
        .StaticField("s_LocalUser", &P::s_LocalUser, kPrivateStatic)
        .StaticField("s_Leaderboards", &P::s_Leaderboards, kPrivateStatic)
        .TypeInitializer<&P::Cctor>()
        .Method("get_localUser", &P::GetLocalUser, kAccessor)
        .Method("Authenticate", Member<P, void(Tarnix::Object*, SuccessCallback*)>(&P::Authenticate))
        .Method("Authenticate", Member<P, void(Tarnix::Object*, AuthenticateCallback*)>(&P::Authenticate))
        .Method("LoadFriends", &P::LoadFriends)
        .Method("LoadUsers", &P::LoadUsers)
        .Method("LoadAchievementDescriptions", &P::LoadAchievementDescriptions)
        .Method("LoadAchievements", &P::LoadAchievements)
        .Method("ReportProgress", &P::ReportProgress)
        .Method("ReportScore", &P::ReportScore)
        .Method("LoadScores", Member<P, void(Tarnix::String*, ScoresCallback*)>(&P::LoadScores))
        .Method("LoadScores", Member<P, void(Tarnix::Object*, SuccessCallback*)>(&P::LoadScores))
        .Method("GetLoading", &P::GetLoading)
        .Method("ShowAchievementsUI", &P::ShowAchievementsUI)
        .Method("ShowLeaderboardUI", &P::ShowLeaderboardUI)
        .Method("CreateLeaderboard", &P::CreateLeaderboard)
        .Method("CreateAchievement", &P::CreateAchievement)
        .Method("ResetAllAchievements", &P::ResetAllAchievements, kStatic)
        .Method("ShowDefaultAchievementBanner", &P::ShowDefaultAchievementBanner, kStatic)
        .Method("ShowSpecificLeaderboardUI", &P::ShowSpecificLeaderboardUI, kStatic)
        .Method("AuthenticateCallbackWrapper", &P::AuthenticateCallbackWrapper, kPrivateStaticMethod)
        .Method("ClearFriends", &P::ClearFriends, kPrivateStaticMethod)
        .Method("SetFriends", &P::SetFriends, kPrivateStaticMethod)
        .Method("SetFriendImage", &P::SetFriendImage, kPrivateStaticMethod)
        .Method("TriggerFriendsCallbackWrapper", &P::TriggerFriendsCallbackWrapper, kPrivateStaticMethod)
        .Method("ClearUsers", &P::ClearUsers, kPrivateStaticMethod)
        .Method("SetUser", &P::SetUser, kPrivateStaticMethod)
        .Method("SetUserImage", &P::SetUserImage, kPrivateStaticMethod)
        .Method("TriggerUsersCallbackWrapper", &P::TriggerUsersCallbackWrapper, kPrivateStaticMethod)
        .Method("ClearAchievementDescriptions", &P::ClearAchievementDescriptions, kPrivateStaticMethod)
        .Method("SetAchievementDescription", &P::SetAchievementDescription, kPrivateStaticMethod)
        .Method("SetAchievementDescriptionImage", &P::SetAchievementDescriptionImage, kPrivateStaticMethod)
        .Method("TriggerAchievementDescriptionCallback", &P::TriggerAchievementDescriptionCallback, kPrivateStaticMethod)
        .Method("AchievementCallbackWrapper", &P::AchievementCallbackWrapper, kPrivateStaticMethod)
        .Method("ProgressCallbackWrapper", &P::ProgressCallbackWrapper, kPrivateStaticMethod)
        .Method("ScoreCallbackWrapper", &P::ScoreCallbackWrapper, kPrivateStaticMethod)
        .Method("ScoreLoaderCallbackWrapper", &P::ScoreLoaderCallbackWrapper, kPrivateStaticMethod)
        .Method("LeaderboardCallbackWrapper", &P::LeaderboardCallbackWrapper, kPrivateStaticMethod)
        .Method("TriggerResetAchievementCallback", &P::TriggerResetAchievementCallback, kPrivateStaticMethod)
        .Method("PopulateLocalUser", &P::PopulateLocalUser, kPrivateStaticMethod)
        .Method("SafeSetUserImage", &P::SafeSetUserImage, kPrivateStaticMethod)
        .Method("EnsureAuthenticated", &P::EnsureAuthenticated, kPrivateStaticMethod)
        .Method("ResizeProfileArray", &P::ResizeProfileArray, kPrivateStaticMethod)
        .Interface<ISocialPlatform>();
}

void RegisterGameCenterModule(Tarnix::Image* module)
{
    // The order follows the dependencies: the records convert into the social data classes, and
    // the platform's fields and methods use both.
    RegisterSocialData(module);
    RegisterGameCenterRecords(module);
    RegisterGameCenterPlatform(module);
    RegisterSocialApi(module);
}
} // namespace TrelmEngine::SocialPlatforms::GameCenter
