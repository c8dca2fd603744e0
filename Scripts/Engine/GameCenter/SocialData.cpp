/*
 * Fills, prints and registers the managed objects that carry profiles, achievements, scores and
 * leaderboards between the Game Center platform and scripts. An object is made in two steps:
 * Allocate returns it unfilled, then a Ctor overload sets its fields, with the shorter overloads
 * supplying defaults to the longest one. References are written through Store, so the collector
 * takes part in those writes. The callback classes pack their arguments for the delegate runtime.
 * Signing in is the one operation that leaves these classes, going to the platform through the
 * selector.
 */
#include "Scripts/Engine/GameCenter/SocialData.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/GameCenter/GameCenterPlatform.h"
#include "Scripts/Engine/GameCenter/GameCenterTexts.h"
#include "Scripts/Engine/GameCenter/SocialApi.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <new>
#include <string>

namespace TrelmEngine::SocialPlatforms
{
namespace
{
using Tarnix::DateTime;
constexpr int64_t kTicksPerSecond = DateTime::kTicksPerSecond;
constexpr int64_t kEpochTicks = DateTime::kUnixEpochTicks;
// The kind moved up to where DateTime keeps it, ready to be ORed onto a finished tick count.
constexpr uint64_t kLocalKind = uint64_t(Tarnix::DateTimeKind::Local) << DateTime::kKindShift;

// Writes a reference field through the collector; a plain assignment would leave the collector
// unaware of the new reference. The separate value type lets a derived pointer go into a base
// slot, and the static_cast still rejects unrelated types at compile time.
template<class T, class V>
void Store(T*& slot, V* value)
{
    Tarnix::Collector::StoreReference(&slot, static_cast<T*>(value));
}

// Returns an object on which no Ctor has run yet, so the caller must run one before handing it
// out. A failed allocation becomes std::bad_alloc here, which spares the New functions a null
// check of their own.
template<class T>
T* Allocate()
{
    auto* object = static_cast<T*>(T::StaticClass()->NewObject());
    if (object == nullptr)
        throw std::bad_alloc();
    return object;
}

Tarnix::String* Text(const char* utf8) { return Tarnix::String::New(utf8); }

// Prints the ticks as they stand. gmtime_r applies no zone, so a date from LocalNow, already
// shifted to local time, is not shifted a second time. Fractions of a second are dropped.
std::string DateText(Tarnix::DateTime date)
{
    const int64_t ticks = date.GetTicks();
    // Division truncates toward zero, so a negative remainder takes one second more to round down.
    // One tick before the epoch gives 0 - 1 = -1, printed as 1969-12-31 23:59:59; without the
    // correction it would print as 1970-01-01 00:00:00.
    const time_t seconds = static_cast<time_t>((ticks - kEpochTicks) / kTicksPerSecond - ((ticks - kEpochTicks) % kTicksPerSecond < 0 ? 1 : 0));
    struct tm parts = {};
    gmtime_r(&seconds, &parts);
    char text[40];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                  parts.tm_min, parts.tm_sec);
    return text;
}

const char* Flag(bool value) { return value ? "True" : "False"; }

// %g keeps six significant digits and drops trailing zeros: 50.0 prints as 50 and 33.3333333 as
// 33.3333.
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}
} // namespace

// Turns seconds since 1970 into a date, fractions included: with 100 ns ticks, 1.5 becomes the
// epoch plus 15000000 ticks. The cast cuts off anything below one tick. The kind bits stay zero,
// so unlike LocalNow's result the date is not marked as local.
Tarnix::DateTime DateFromEpochSeconds(double seconds)
{
    Tarnix::DateTime date;
    date.m_DateData = static_cast<uint64_t>(kEpochTicks + static_cast<int64_t>(seconds * static_cast<double>(kTicksPerSecond)));
    return date;
}

// Reads the clock once and uses that same instant for the zone offset, so daylight saving is the
// one in force at the moment returned.
Tarnix::DateTime LocalNow()
{
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local = {};
    localtime_r(&now.tv_sec, &local);
    // Adding the offset makes the ticks read as local wall-clock time: 12:00 UTC with an offset of
    // 7200 is stored as 14:00.
    const int64_t seconds = static_cast<int64_t>(now.tv_sec) + local.tm_gmtoff;
    Tarnix::DateTime date;
    // A tick is 100 ns, so 250000000 ns add 2500000 ticks. Addition binds tighter than the OR, so
    // the kind is set on the finished sum.
    date.m_DateData = static_cast<uint64_t>(kEpochTicks + seconds * kTicksPerSecond + now.tv_nsec / 100) | kLocalKind;
    return date;
}

// Zero ticks with a zero kind. The shorter Achievement constructors use it as the last reported
// date when the caller has none to give.
Tarnix::DateTime MinDate()
{
    Tarnix::DateTime date;
    date.m_DateData = 0;
    return date;
}

// The runtime takes an array of pointers, so a value such as this bool goes in by address. That
// address is the parameter's own and is good only until the call returns.
void SuccessCallback::Invoke(bool success)
{
    void* arguments[] = {&success};
    MulticastDelegate::Invoke(arguments, nullptr);
}

// Mixes both argument forms: the bool by address, the string as the object pointer itself. The
// array order has to match the parameter order the handlers declare.
void AuthenticateCallback::Invoke(bool success, Tarnix::String* error)
{
    void* arguments[] = {&success, error};
    MulticastDelegate::Invoke(arguments, nullptr);
}

// An array is a reference, so its pointer goes in directly; passing the address of the variable,
// as for a bool, would hand the handlers the wrong thing. The three Invoke methods after this one
// follow the same form.
void UserProfilesCallback::Invoke(Tarnix::ArrayOf<UserProfile*>* users)
{
    void* arguments[] = {users};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void AchievementDescriptionsCallback::Invoke(Tarnix::ArrayOf<AchievementDescription*>* descriptions)
{
    void* arguments[] = {descriptions};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void AchievementsCallback::Invoke(Tarnix::ArrayOf<Achievement*>* achievements)
{
    void* arguments[] = {achievements};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void ScoresCallback::Invoke(Tarnix::ArrayOf<Score*>* scores)
{
    void* arguments[] = {scores};
    MulticastDelegate::Invoke(arguments, nullptr);
}

// --- UserProfile, LocalUser ----------------------------------------------------------------------

void UserProfile::Ctor()
{
    // Placeholders in place of null, so a profile nobody filled in still has a name and an ID to
    // show.
    Store(m_UserName, Text(Texts::kPlaceholderUserName));
    Store(m_ID, Text(Texts::kPlaceholderUserID));
    m_IsFriend = false;
    m_State = UserState::Offline;
    // A blank profile gets a texture of its own, 32 by 32, so it has an image before one is
    // loaded. LocalUser::Ctor runs through here too and pays for one as well.
    Store(m_Image, Texture2D::New(32, 32));
}

// Stores what it is given, null included; the placeholders and the blank texture belong to the
// parameterless form alone.
void UserProfile::Ctor(Tarnix::String* name, Tarnix::String* id, bool isFriend, UserState state, Texture2D* image)
{
    Store(m_UserName, name);
    Store(m_ID, id);
    m_IsFriend = isFriend;
    m_State = state;
    Store(m_Image, image);
}

UserProfile* UserProfile::New()
{
    auto* profile = Allocate<UserProfile>();
    profile->Ctor();
    return profile;
}

UserProfile* UserProfile::New(Tarnix::String* name, Tarnix::String* id, bool isFriend, UserState state, Texture2D* image)
{
    auto* profile = Allocate<UserProfile>();
    profile->Ctor(name, id, isFriend, state, image);
    return profile;
}

// These setters keep the reference they are handed, and null simply replaces the earlier value.
void UserProfile::SetUserName(Tarnix::String* name) { Store(m_UserName, name); }
void UserProfile::SetUserID(Tarnix::String* id) { Store(m_ID, id); }
void UserProfile::SetImage(Texture2D* image) { Store(m_Image, image); }

Tarnix::String* UserProfile::ToString()
{
    // A blank profile gives "0 - Uninitialized - False - " followed by Offline's number, as the
    // state is printed as an integer and not by name. The image is left out.
    const std::string text = Tarnix::Utf8Of(m_ID) + Texts::kSeparator + Tarnix::Utf8Of(m_UserName) + Texts::kSeparator + Flag(m_IsFriend) +
                             Texts::kSeparator + std::to_string(static_cast<int32_t>(m_State));
    return Text(text.c_str());
}

void LocalUser::Ctor()
{
    // Ctor is an ordinary method, so C++ does not chain it: without this call the name, ID, state
    // and image of the base would stay unset.
    UserProfile::Ctor();
    // An empty array and not null, so the friends can be counted before they are loaded.
    Store(m_Friends, Tarnix::ArrayOf<UserProfile*>::New(0));
    m_Authenticated = false;
    m_Underage = false;
}

LocalUser* LocalUser::New()
{
    auto* user = Allocate<LocalUser>();
    user->Ctor();
    return user;
}

// The user holds no sign-in logic: it passes itself to the platform, which the selector creates if
// this is the first use. m_Authenticated is not touched here; SetAuthenticated changes it.
void LocalUser::Authenticate(SuccessCallback* callback)
{
    SocialPlatformSelector::GetInstance()->Authenticate(this, callback);
}

// Keeps the caller's array and not a copy, so later writes to its entries show through this user.
void LocalUser::SetFriends(Tarnix::ArrayOf<UserProfile*>* friends) { Store(m_Friends, friends); }

// --- Achievement, AchievementDescription ---------------------------------------------------------

void Achievement::Ctor(Tarnix::String* id, double percent, bool completed, bool hidden, Tarnix::DateTime lastReportedDate)
{
    // The other two constructors end here, so a new field needs its assignment in this body only.
    Store(m_Identifier, id);
    m_PercentCompleted = percent;
    m_Completed = completed;
    m_Hidden = hidden;
    m_LastReportedDate = lastReportedDate;
}

// The percentage does not decide completion: an achievement made with 100.0 still starts with
// completed false.
void Achievement::Ctor(Tarnix::String* id, double percent) { Ctor(id, percent, false, false, MinDate()); }

// Goes through the two-argument form, so it too ends up not completed, not hidden and with the
// smallest date.
void Achievement::Ctor() { Ctor(Text(Texts::kDefaultAchievementID), 0.0); }

Achievement* Achievement::New(Tarnix::String* id, double percent, bool completed, bool hidden, Tarnix::DateTime lastReportedDate)
{
    auto* achievement = Allocate<Achievement>();
    achievement->Ctor(id, percent, completed, hidden, lastReportedDate);
    return achievement;
}

void Achievement::SetID(Tarnix::String* id) { Store(m_Identifier, id); }

Tarnix::String* Achievement::ToString()
{
    // An achievement "a" at 50.0 made with the two-argument form gives "a - 50 - False - False - "
    // and then its date.
    const std::string text = Tarnix::Utf8Of(m_Identifier) + Texts::kSeparator + Number(m_PercentCompleted) + Texts::kSeparator + Flag(m_Completed) +
                             Texts::kSeparator + Flag(m_Hidden) + Texts::kSeparator + DateText(m_LastReportedDate);
    return Text(text.c_str());
}

void AchievementDescription::Ctor(Tarnix::String* id, Tarnix::String* title, Texture2D* image, Tarnix::String* achievedDescription,
                                  Tarnix::String* unachievedDescription, bool hidden, int32_t points)
{
    // The image may be replaced later through SetImage, while the titles, texts, hidden flag and
    // points have no setter among the methods registered below.
    Store(m_Identifier, id);
    Store(m_Title, title);
    Store(m_Image, image);
    Store(m_AchievedDescription, achievedDescription);
    Store(m_UnachievedDescription, unachievedDescription);
    m_Hidden = hidden;
    m_Points = points;
}

AchievementDescription* AchievementDescription::New(Tarnix::String* id, Tarnix::String* title, Texture2D* image, Tarnix::String* achievedDescription,
                                                    Tarnix::String* unachievedDescription, bool hidden, int32_t points)
{
    auto* description = Allocate<AchievementDescription>();
    description->Ctor(id, title, image, achievedDescription, unachievedDescription, hidden, points);
    return description;
}

void AchievementDescription::SetImage(Texture2D* image) { Store(m_Image, image); }
void AchievementDescription::SetID(Tarnix::String* id) { Store(m_Identifier, id); }

Tarnix::String* AchievementDescription::ToString()
{
    // Points come before the hidden flag here, the reverse of the constructor's parameters; the
    // image is not printed.
    const std::string text = Tarnix::Utf8Of(m_Identifier) + Texts::kSeparator + Tarnix::Utf8Of(m_Title) + Texts::kSeparator +
                             Tarnix::Utf8Of(m_AchievedDescription) + Texts::kSeparator + Tarnix::Utf8Of(m_UnachievedDescription) +
                             Texts::kSeparator + std::to_string(m_Points) + Texts::kSeparator + Flag(m_Hidden);
    return Text(text.c_str());
}

// --- Score, Leaderboard --------------------------------------------------------------------------

void Score::Ctor(Tarnix::String* leaderboardID, int64_t value)
{
    Ctor(leaderboardID, value, Text(Texts::kPlaceholderUserID), LocalNow(), Text(Texts::kDefaultFormattedValue), -1);
}

// Value and formatted value are stored independently and nothing checks that they agree; the same
// holds for the rank, so -1 is accepted here as well.
void Score::Ctor(Tarnix::String* leaderboardID, int64_t value, Tarnix::String* userID, Tarnix::DateTime date, Tarnix::String* formattedValue,
                 int32_t rank)
{
    Store(m_LeaderboardID, leaderboardID);
    m_Value = value;
    Store(m_UserID, userID);
    m_Date = date;
    Store(m_FormattedValue, formattedValue);
    m_Rank = rank;
}

Score* Score::New(Tarnix::String* leaderboardID, int64_t value)
{
    auto* score = Allocate<Score>();
    score->Ctor(leaderboardID, value);
    return score;
}

Score* Score::New(Tarnix::String* leaderboardID, int64_t value, Tarnix::String* userID, Tarnix::DateTime date, Tarnix::String* formattedValue,
                  int32_t rank)
{
    auto* score = Allocate<Score>();
    score->Ctor(leaderboardID, value, userID, date, formattedValue, rank);
    return score;
}

void Score::SetLeaderboardID(Tarnix::String* id) { Store(m_LeaderboardID, id); }

Tarnix::String* Score::ToString()
{
    // The closing quote of a field sits at the start of the next label, so the labels work only in
    // this order. A new score of 5 on "board" gives "Rank: '-1' Value: '5' Category: 'board'
    // PlayerID: '0' Date: '", then the date and the final quote.
    const std::string text = std::string(Texts::kRankLabel) + std::to_string(m_Rank) + Texts::kValueLabel + std::to_string(m_Value) +
                             Texts::kScoreLeaderboardLabel + Tarnix::Utf8Of(m_LeaderboardID) + Texts::kScoreUserLabel + Tarnix::Utf8Of(m_UserID) +
                             Texts::kDateLabel + DateText(m_Date) + Texts::kLabelEnd;
    return Text(text.c_str());
}

void Leaderboard::Ctor()
{
    Store(m_ID, Text(Texts::kPlaceholderLeaderboard));
    // Starts at entry 1 with a count of 10. The second number is a length and not an end, although
    // ToString prints the pair as [1,10].
    m_Range.Ctor(1, 10);
    m_UserScope = UserScope::Global;
    m_TimeScope = TimeScope::AllTime;
    m_Loading = false;
    // A score of 0 stands in until the real one is set, so the local score is not null on a new
    // board. It holds the placeholder ID by itself: a later SetID on the board does not change it.
    Store(m_LocalScore, Score::New(Text(Texts::kPlaceholderLeaderboard), 0));
    m_MaxRange = 0;
    // Empty and not null, as is the user filter below, because ToString raises when either array
    // is missing.
    Store(m_Scores, Tarnix::ArrayOf<Score*>::New(0));
    Store(m_Title, Text(Texts::kPlaceholderLeaderboard));
    Store(m_UserIDs, Tarnix::ArrayOf<Tarnix::String*>::New(0));
}

Leaderboard* Leaderboard::New()
{
    auto* board = Allocate<Leaderboard>();
    board->Ctor();
    return board;
}

// These setters swap one reference and leave the rest alone. A new score array, for instance,
// changes neither the local score nor the maximum range, so a caller with a full answer has to set
// each part.
void Leaderboard::SetLocalScore(Score* score) { Store(m_LocalScore, score); }
void Leaderboard::SetScores(Tarnix::ArrayOf<Score*>* scores) { Store(m_Scores, scores); }
void Leaderboard::SetTitle(Tarnix::String* title) { Store(m_Title, title); }
// Stores the IDs without touching the user scope or the scores already held.
void Leaderboard::SetUserFilter(Tarnix::ArrayOf<Tarnix::String*>* userIDs) { Store(m_UserIDs, userIDs); }
void Leaderboard::SetID(Tarnix::String* id) { Store(m_ID, id); }

Tarnix::String* Leaderboard::ToString()
{
    // Both lengths are read below, so a missing array is raised first as a managed exception
    // instead of being dereferenced natively. Either one can be null if SetScores or SetUserFilter
    // was given null.
    if (m_Scores == nullptr || m_UserIDs == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    // Scores and filter appear as counts, the scopes as numbers. A new board starts "ID:
    // 'unassigned' Title: 'unassigned' Loading: 'False' Range: [1,10] MaxRange: '0' Scores: '0'".
    // The range is closed by the label that follows it, so the two must stay together.
    const std::string text = std::string(Texts::kIDLabel) + Tarnix::Utf8Of(m_ID) + Texts::kTitleLabel + Tarnix::Utf8Of(m_Title) +
                             Texts::kLoadingLabel + Flag(m_Loading) + Texts::kRangeFromLabel + std::to_string(m_Range.from) +
                             Texts::kRangeCountLabel + std::to_string(m_Range.count) + Texts::kMaxRangeLabel + std::to_string(m_MaxRange) +
                             Texts::kScoresLabel + std::to_string(m_Scores->GetLength()) + Texts::kUserScopeLabel +
                             std::to_string(static_cast<int32_t>(m_UserScope)) + Texts::kTimeScopeLabel +
                             std::to_string(static_cast<int32_t>(m_TimeScope)) + Texts::kUserFilterLabel +
                             std::to_string(m_UserIDs->GetLength()) + Texts::kLabelEnd;
    return Text(text.c_str());
}

// The quoted names are what scripts and by-name lookups see, so renaming a C++ member leaves them
// valid, while changing a string here breaks its users.
void RegisterSocialData(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    constexpr const char* kNamespace = "TrelmEngine.SocialPlatforms";
    constexpr uint32_t kDelegate = TypeAttributes::Public | TypeAttributes::Sealed;
    constexpr uint16_t kPrivate = FieldAttributes::Private;
    ClassBuilder<UserState>(module, kNamespace, "UserState");
    ClassBuilder<UserScope>(module, kNamespace, "UserScope");
    ClassBuilder<TimeScope>(module, kNamespace, "TimeScope");
    // Registered as a value type, so a range is held inside the leaderboard itself and not behind
    // a reference.
    ClassBuilder<ScoreRange>(module, kNamespace, "ScoreRange", kValueType)
        .Field("from", &ScoreRange::from)
        .Field("count", &ScoreRange::count)
        .Method(".ctor", &ScoreRange::Ctor, kConstructor);
    // Ctor is overloaded, so Member with a full signature picks the one meant; both forms are
    // published as .ctor and told apart by their parameters.
    ClassBuilder<UserProfile>(module, kNamespace, "UserProfile")
        .Field("m_UserName", &UserProfile::m_UserName, kPrivate)
        .Field("m_ID", &UserProfile::m_ID, kPrivate)
        .Field("m_IsFriend", &UserProfile::m_IsFriend, kPrivate)
        .Field("m_State", &UserProfile::m_State, kPrivate)
        .Field("m_Image", &UserProfile::m_Image, kPrivate)
        .Constructor<&UserProfile::Ctor>()
        .Method(".ctor", Member<UserProfile, void(String*, String*, bool, UserState, Texture2D*)>(&UserProfile::Ctor), kConstructor)
        .Method("SetUserName", &UserProfile::SetUserName)
        .Method("SetUserID", &UserProfile::SetUserID)
        .Method("SetImage", &UserProfile::SetImage)
        .Method("get_userName", &UserProfile::GetUserName, kAccessor)
        .Method("get_id", &UserProfile::GetID, kAccessor)
        .Method("get_isFriend", &UserProfile::GetIsFriend, kAccessor)
        .Method("get_state", &UserProfile::GetState, kAccessor)
        .Method("get_image", &UserProfile::GetImage, kAccessor)
        .Method("ToString", &UserProfile::ToString, kOverride);
    // Only the ID and the percentage get property setters; completed, hidden and the date can be
    // read, but are given through a constructor.
    ClassBuilder<Achievement>(module, kNamespace, "Achievement")
        .Field("m_Completed", &Achievement::m_Completed, kPrivate)
        .Field("m_Hidden", &Achievement::m_Hidden, kPrivate)
        .Field("m_LastReportedDate", &Achievement::m_LastReportedDate, kPrivate)
        .Field("m_Identifier", &Achievement::m_Identifier, kPrivate)
        .Field("m_PercentCompleted", &Achievement::m_PercentCompleted, kPrivate)
        .Constructor<&Achievement::Ctor>()
        .Method(".ctor", Member<Achievement, void(String*, double, bool, bool, DateTime)>(&Achievement::Ctor), kConstructor)
        .Method(".ctor", Member<Achievement, void(String*, double)>(&Achievement::Ctor), kConstructor)
        .Method("get_id", &Achievement::GetID, kAccessor)
        .Method("set_id", &Achievement::SetID, kAccessor)
        .Method("get_percentCompleted", &Achievement::GetPercentCompleted, kAccessor)
        .Method("set_percentCompleted", &Achievement::SetPercentCompleted, kAccessor)
        .Method("get_completed", &Achievement::GetCompleted, kAccessor)
        .Method("get_hidden", &Achievement::GetHidden, kAccessor)
        .Method("get_lastReportedDate", &Achievement::GetLastReportedDate, kAccessor)
        .Method("ToString", &Achievement::ToString, kOverride);
    // There is no parameterless constructor, so a description made by a script has to supply all
    // seven values.
    ClassBuilder<AchievementDescription>(module, kNamespace, "AchievementDescription")
        .Field("m_Title", &AchievementDescription::m_Title, kPrivate)
        .Field("m_Image", &AchievementDescription::m_Image, kPrivate)
        .Field("m_AchievedDescription", &AchievementDescription::m_AchievedDescription, kPrivate)
        .Field("m_UnachievedDescription", &AchievementDescription::m_UnachievedDescription, kPrivate)
        .Field("m_Hidden", &AchievementDescription::m_Hidden, kPrivate)
        .Field("m_Points", &AchievementDescription::m_Points, kPrivate)
        .Field("m_Identifier", &AchievementDescription::m_Identifier, kPrivate)
        .Method(".ctor", &AchievementDescription::Ctor, kConstructor)
        .Method("SetImage", &AchievementDescription::SetImage)
        .Method("get_id", &AchievementDescription::GetID, kAccessor)
        .Method("set_id", &AchievementDescription::SetID, kAccessor)
        .Method("get_title", &AchievementDescription::GetTitle, kAccessor)
        .Method("get_image", &AchievementDescription::GetImage, kAccessor)
        .Method("get_achievedDescription", &AchievementDescription::GetAchievedDescription, kAccessor)
        .Method("get_unachievedDescription", &AchievementDescription::GetUnachievedDescription, kAccessor)
        .Method("get_hidden", &AchievementDescription::GetHidden, kAccessor)
        .Method("get_points", &AchievementDescription::GetPoints, kAccessor)
        .Method("ToString", &AchievementDescription::ToString, kOverride);
    // A script can change the leaderboard ID and the value after construction. User, date,
    // formatted value and rank have getters only.
    ClassBuilder<Score>(module, kNamespace, "Score")
        .Field("m_Date", &Score::m_Date, kPrivate)
        .Field("m_FormattedValue", &Score::m_FormattedValue, kPrivate)
        .Field("m_UserID", &Score::m_UserID, kPrivate)
        .Field("m_Rank", &Score::m_Rank, kPrivate)
        .Field("m_LeaderboardID", &Score::m_LeaderboardID, kPrivate)
        .Field("m_Value", &Score::m_Value, kPrivate)
        .Method(".ctor", Member<Score, void(String*, int64_t)>(&Score::Ctor), kConstructor)
        .Method(".ctor", Member<Score, void(String*, int64_t, String*, DateTime, String*, int32_t)>(&Score::Ctor), kConstructor)
        .Method("get_leaderboardID", &Score::GetLeaderboardID, kAccessor)
        .Method("set_leaderboardID", &Score::SetLeaderboardID, kAccessor)
        .Method("get_value", &Score::GetValue, kAccessor)
        .Method("set_value", &Score::SetValue, kAccessor)
        .Method("get_userID", &Score::GetUserID, kAccessor)
        .Method("get_date", &Score::GetDate, kAccessor)
        .Method("get_formattedValue", &Score::GetFormattedValue, kAccessor)
        .Method("get_rank", &Score::GetRank, kAccessor)
        .Method("ToString", &Score::ToString, kOverride);
    // The results are dropped: the calls are made for their effect on the array classes, after the
    // four element types have been registered above. The callbacks below take these arrays as
    // parameters.
    ArrayOf<UserProfile*>::StaticClass();
    ArrayOf<Achievement*>::StaticClass();
    ArrayOf<AchievementDescription*>::StaticClass();
    ArrayOf<Score*>::StaticClass();
    // The delegates are sealed and register just Invoke, whose C++ parameters supply the signature
    // a handler has to match.
    ClassBuilder<SuccessCallback>(module, kNamespace, "SuccessCallback", kDelegate).Method("Invoke", &SuccessCallback::Invoke);
    ClassBuilder<AuthenticateCallback>(module, kNamespace, "AuthenticateCallback", kDelegate).Method("Invoke", &AuthenticateCallback::Invoke);
    ClassBuilder<UserProfilesCallback>(module, kNamespace, "UserProfilesCallback", kDelegate).Method("Invoke", &UserProfilesCallback::Invoke);
    ClassBuilder<AchievementDescriptionsCallback>(module, kNamespace, "AchievementDescriptionsCallback", kDelegate)
        .Method("Invoke", &AchievementDescriptionsCallback::Invoke);
    ClassBuilder<AchievementsCallback>(module, kNamespace, "AchievementsCallback", kDelegate).Method("Invoke", &AchievementsCallback::Invoke);
    ClassBuilder<ScoresCallback>(module, kNamespace, "ScoresCallback", kDelegate).Method("Invoke", &ScoresCallback::Invoke);
    constexpr uint32_t kInterface = TypeAttributes::Public | TypeAttributes::Interface | TypeAttributes::Abstract;
    // Interface methods have no body here and are declared by name and signature. LocalUser
    // registers both under the same names below, so a rename has to be made in both places.
    ClassBuilder<ILocalUser>(module, kNamespace, "ILocalUser", kInterface)
        .AbstractMethod<void(SuccessCallback*)>("Authenticate")
        .AbstractMethod<bool()>("get_authenticated");
    // The read-only view of a request: ID, scopes and range. Leaderboard supplies the four getters
    // under these names.
    ClassBuilder<ILeaderboard>(module, kNamespace, "ILeaderboard", kInterface)
        .AbstractMethod<String*()>("get_id")
        .AbstractMethod<UserScope()>("get_userScope")
        .AbstractMethod<ScoreRange()>("get_range")
        .AbstractMethod<TimeScope()>("get_timeScope");

    // Registers only what LocalUser adds; name, ID, state and image stay with UserProfile's
    // registration.
    ClassBuilder<LocalUser>(module, kNamespace, "LocalUser")
        .Field("m_Friends", &LocalUser::m_Friends, kPrivate)
        .Field("m_Authenticated", &LocalUser::m_Authenticated, kPrivate)
        .Field("m_Underage", &LocalUser::m_Underage, kPrivate)
        .Constructor<&LocalUser::Ctor>()
        .Method("Authenticate", &LocalUser::Authenticate)
        .Method("SetFriends", &LocalUser::SetFriends)
        .Method("SetAuthenticated", &LocalUser::SetAuthenticated)
        .Method("SetUnderage", &LocalUser::SetUnderage)
        .Method("get_authenticated", &LocalUser::GetAuthenticated, kAccessor)
        .Method("get_underage", &LocalUser::GetUnderage, kAccessor)
        .Method("get_friends", &LocalUser::GetFriends, kAccessor)
        .Interface<ILocalUser>();
    // Values a script chooses for a request (ID, scopes, range) have property setters. What a load
    // brings back (scores, local score, maximum range, title) is set through ordinary Set methods,
    // and loading has a getter only.
    ClassBuilder<Leaderboard>(module, kNamespace, "Leaderboard")
        .Field("m_Loading", &Leaderboard::m_Loading, kPrivate)
        .Field("m_LocalScore", &Leaderboard::m_LocalScore, kPrivate)
        .Field("m_MaxRange", &Leaderboard::m_MaxRange, kPrivate)
        .Field("m_Scores", &Leaderboard::m_Scores, kPrivate)
        .Field("m_Title", &Leaderboard::m_Title, kPrivate)
        .Field("m_UserIDs", &Leaderboard::m_UserIDs, kPrivate)
        .Field("m_ID", &Leaderboard::m_ID, kPrivate)
        .Field("m_UserScope", &Leaderboard::m_UserScope, kPrivate)
        .Field("m_Range", &Leaderboard::m_Range, kPrivate)
        .Field("m_TimeScope", &Leaderboard::m_TimeScope, kPrivate)
        .Constructor<&Leaderboard::Ctor>()
        .Method("SetLocalScore", &Leaderboard::SetLocalScore)
        .Method("SetMaxRange", &Leaderboard::SetMaxRange)
        .Method("SetScores", &Leaderboard::SetScores)
        .Method("SetTitle", &Leaderboard::SetTitle)
        .Method("GetUserIDFilter", &Leaderboard::GetUserIDFilter)
        .Method("SetUserFilter", &Leaderboard::SetUserFilter)
        .Method("get_id", &Leaderboard::GetID, kAccessor)
        .Method("set_id", &Leaderboard::SetID, kAccessor)
        .Method("get_userScope", &Leaderboard::GetUserScope, kAccessor)
        .Method("set_userScope", &Leaderboard::SetUserScope, kAccessor)
        .Method("get_range", &Leaderboard::GetRange, kAccessor)
        .Method("set_range", &Leaderboard::SetRange, kAccessor)
        .Method("get_timeScope", &Leaderboard::GetTimeScope, kAccessor)
        .Method("set_timeScope", &Leaderboard::SetTimeScope, kAccessor)
        .Method("get_loading", &Leaderboard::GetLoading, kAccessor)
        .Method("get_localUserScore", &Leaderboard::GetLocalUserScore, kAccessor)
        .Method("get_maxRange", &Leaderboard::GetMaxRange, kAccessor)
        .Method("get_scores", &Leaderboard::GetScores, kAccessor)
        .Method("get_title", &Leaderboard::GetTitle, kAccessor)
        .Method("ToString", &Leaderboard::ToString, kOverride)
        .Interface<ILeaderboard>();
    // The two Authenticate overloads differ only in the callback: one reports just success, the
    // other adds an error text. Both take the user as a plain Object.
    ClassBuilder<ISocialPlatform>(module, kNamespace, "ISocialPlatform", kInterface)
        .AbstractMethod<LocalUser*()>("get_localUser")
        .AbstractMethod<void(String*, double, SuccessCallback*)>("ReportProgress")
        .AbstractMethod<void(int64_t, String*, SuccessCallback*)>("ReportScore")
        .AbstractMethod<void()>("ShowAchievementsUI")
        .AbstractMethod<void()>("ShowLeaderboardUI")
        .AbstractMethod<void(Tarnix::Object*, SuccessCallback*)>("Authenticate")
        .AbstractMethod<void(Tarnix::Object*, AuthenticateCallback*)>("Authenticate");
}
} // namespace TrelmEngine::SocialPlatforms
