/*
 * Converts the plain records native Game Center code fills into script-side social objects, and
 * wraps one native leaderboard request. Each record has a conversion method that builds a new
 * object; the platform class and GcLeaderboard call these when answers arrive. A GcLeaderboard
 * ties a native handle to the script's Leaderboard: StartLoadScores obtains the handle, the Set
 * methods write results to the board, and Dispose, which the finalizer also runs, releases the
 * handle.
 */
#include "Scripts/Engine/GameCenter/GameCenterRecords.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/GameCenter/GameCenterTexts.h"
#include "Scripts/Engine/GameCenter/SocialData.h"

namespace TrelmEngine::SocialPlatforms::GameCenter
{
namespace GcLeaderboardCalls
{
// Results come back as one byte and are compared with zero before they become a C++ bool.
typedef unsigned char NativeBool;

// The text and the C++ signature describe the same eight parameters in the same order and must be
// changed together. The handle is an opaque pointer here, System.IntPtr in the text of the two
// calls below.
Tarnix::InternalCallSite<void*(Tarnix::Object*, Tarnix::String*, int32_t, int32_t, Tarnix::ArrayOf<Tarnix::String*>*, int32_t, int32_t, Tarnix::Object*)>
    s_LoadScores("TrelmEngine.SocialPlatforms.GameCenter.GcLeaderboard::GcLeaderboard_LoadScores(System.Object,System.String,System.Int32,"
                 "System.Int32,System.String[],System.Int32,System.Int32,System.Object)");
Tarnix::InternalCallSite<NativeBool(void*)> s_Loading("TrelmEngine.SocialPlatforms.GameCenter.GcLeaderboard::GcLeaderboard_Loading(System.IntPtr)");
Tarnix::InternalCallSite<void(void*)> s_Dispose("TrelmEngine.SocialPlatforms.GameCenter.GcLeaderboard::GcLeaderboard_Dispose(System.IntPtr)");
} // namespace GcLeaderboardCalls

// The record has no presence field, so a profile starts as Offline. Friendship needs exactly 1,
// while the flags of the other records accept any nonzero value.
UserProfile* GcUserProfileData::ToProfile() { return UserProfile::New(userName, userID, isFriend == 1, UserState::Offline, image); }

void GcUserProfileData::StoreInArray(Tarnix::ArrayOf<UserProfile*>*& array, int32_t index)
{
    if (array == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    // A bad index is logged and the record dropped, so one stray record does not stop the rest of
    // a load: with length 3, indexes 0 to 2 are stored and 3 is not. The missing array above
    // raises instead.
    if (index < 0 || index >= array->GetLength())
    {
        Debug::Log(Tarnix::String::New(Texts::kIndexOutsideProfiles));
        return;
    }
    // Replaces whatever profile the slot held, which is how a reused array gets its new contents.
    Tarnix::Collector::StoreReference(&(*array)[index], ToProfile());
}

AchievementDescription* GcAchievementDescriptionData::ToDescription()
{
    // The hidden flag is an integer in the record; any nonzero value counts as hidden.
    return AchievementDescription::New(m_Identifier, m_Title, m_Image, m_AchievedDescription, m_UnachievedDescription, m_Hidden != 0, m_Points);
}

Achievement* GcAchievementData::ToAchievement()
{
    // The date is kept in the record as a count of seconds and becomes a date object here.
    return Achievement::New(m_Identifier, m_PercentCompleted, m_Completed != 0, m_Hidden != 0, DateFromEpochSeconds(m_LastReportedDate));
}

Score* GcScoreData::ToScore()
{
    // The 64-bit score arrives as two 32-bit halves. Both go through uint32_t first, so a low half
    // with its top bit set cannot sign-extend over the high half: high 0 and low 0x80000000 give
    // 2147483648. The shift is done unsigned, and the final cast restores the sign: high
    // 0xFFFFFFFF and low 0xFFFFFFFE give -2.
    const int64_t value = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(m_ValueHigh)) << 32) | static_cast<uint32_t>(m_ValueLow));
    return Score::New(m_LeaderboardID, value, m_PlayerID, DateFromEpochSeconds(m_Date), m_FormattedValue, m_Rank);
}

void GcLeaderboard::Ctor(Leaderboard* board)
{
    // A null handle means that no load has been started; StartLoadScores sets it later.
    m_NativeLeaderboard = nullptr;
    Tarnix::Collector::StoreReference(&m_GenericLeaderboard, board);
}

GcLeaderboard* GcLeaderboard::New(Leaderboard* board)
{
    auto* leaderboard = static_cast<GcLeaderboard*>(StaticClass()->NewObject());
    if (leaderboard == nullptr)
        throw std::bad_alloc();
    leaderboard->Ctor(board);
    return leaderboard;
}

// Releases the native handle of a request whose owner did not call Dispose.
void GcLeaderboard::Finalize() { Dispose(); }

void GcLeaderboard::StartLoadScores(Tarnix::String* id, int32_t from, int32_t count, Tarnix::ArrayOf<Tarnix::String*>* userIDs, int32_t userScope,
                                    int32_t timeScope, Tarnix::Object* callback)
{
    // Native code gets this object as well as the script's callback, so the results and the final
    // answer have separate targets. The returned handle is what IsLoading and Dispose pass back.
    m_NativeLeaderboard = GcLeaderboardCalls::s_LoadScores(this, id, from, count, userIDs, userScope, timeScope, callback);
}

// The state is asked of native code each time and not cached. Before StartLoadScores, and after
// Dispose, the call is made with a null handle.
bool GcLeaderboard::IsLoading() { return GcLeaderboardCalls::s_Loading(m_NativeLeaderboard) != 0; }

void GcLeaderboard::Dispose()
{
    GcLeaderboardCalls::s_Dispose(m_NativeLeaderboard);
    // Cleared so that the finalizer, which runs Dispose again after an explicit call, passes null
    // and not the handle already released.
    m_NativeLeaderboard = nullptr;
}

void GcLeaderboard::SetScores(Tarnix::ArrayOf<GcScoreData>* scoreDatas)
{
    // Without a board there is nowhere to put the scores, so even a null array is ignored; with a
    // board, a null array raises.
    if (m_GenericLeaderboard == nullptr)
        return;
    if (scoreDatas == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    const int32_t count = scoreDatas->GetLength();
    auto* scores = Tarnix::ArrayOf<Score*>::New(count);
    for (int32_t i = 0; i < count; ++i)
        Tarnix::Collector::StoreReference(&(*scores)[i], (*scoreDatas)[i].ToScore());
    // The board receives the array after all entries are converted, so it does not see a partly
    // filled one. Zero records give it an empty array.
    m_GenericLeaderboard->SetScores(scores);
}

void GcLeaderboard::SetLocalScore(GcScoreData scoreData)
{
    // The record is converted just when there is a board to take it; otherwise no Score object is
    // made.
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetLocalScore(scoreData.ToScore());
}

void GcLeaderboard::SetMaxRange(uint32_t maxRange)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetMaxRange(maxRange);
}

void GcLeaderboard::SetTitle(Tarnix::String* title)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetTitle(title);
}

void RegisterGameCenterRecords(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    constexpr const char* kNamespace = "TrelmEngine.SocialPlatforms.GameCenter";
    // The records are registered as value types with their fields by name, so a renamed or retyped
    // field has to be changed here as well.
    ClassBuilder<GcUserProfileData>(module, kNamespace, "GcUserProfileData", kValueType)
        .Field("userName", &GcUserProfileData::userName)
        .Field("userID", &GcUserProfileData::userID)
        .Field("isFriend", &GcUserProfileData::isFriend)
        .Field("image", &GcUserProfileData::image)
        .Method("ToProfile", &GcUserProfileData::ToProfile)
        .Method("StoreInArray", &GcUserProfileData::StoreInArray);
    ClassBuilder<GcAchievementDescriptionData>(module, kNamespace, "GcAchievementDescriptionData", kValueType)
        .Field("m_Identifier", &GcAchievementDescriptionData::m_Identifier)
        .Field("m_Title", &GcAchievementDescriptionData::m_Title)
        .Field("m_Image", &GcAchievementDescriptionData::m_Image)
        .Field("m_AchievedDescription", &GcAchievementDescriptionData::m_AchievedDescription)
        .Field("m_UnachievedDescription", &GcAchievementDescriptionData::m_UnachievedDescription)
        .Field("m_Hidden", &GcAchievementDescriptionData::m_Hidden)
        .Field("m_Points", &GcAchievementDescriptionData::m_Points)
        .Method("ToDescription", &GcAchievementDescriptionData::ToDescription);
    ClassBuilder<GcAchievementData>(module, kNamespace, "GcAchievementData", kValueType)
        .Field("m_Identifier", &GcAchievementData::m_Identifier)
        .Field("m_PercentCompleted", &GcAchievementData::m_PercentCompleted)
        .Field("m_Completed", &GcAchievementData::m_Completed)
        .Field("m_Hidden", &GcAchievementData::m_Hidden)
        .Field("m_LastReportedDate", &GcAchievementData::m_LastReportedDate)
        .Method("ToAchievement", &GcAchievementData::ToAchievement);
    ClassBuilder<GcScoreData>(module, kNamespace, "GcScoreData", kValueType)
        .Field("m_LeaderboardID", &GcScoreData::m_LeaderboardID)
        .Field("m_ValueLow", &GcScoreData::m_ValueLow)
        .Field("m_ValueHigh", &GcScoreData::m_ValueHigh)
        .Field("m_Date", &GcScoreData::m_Date)
        .Field("m_FormattedValue", &GcScoreData::m_FormattedValue)
        .Field("m_PlayerID", &GcScoreData::m_PlayerID)
        .Field("m_Rank", &GcScoreData::m_Rank)
        .Method("ToScore", &GcScoreData::ToScore);
    // The array classes follow the builders of their element types. They are the parameter types
    // of SetScores here and of the platform's achievement and score wrappers.
    ArrayOf<GcScoreData>::StaticClass();
    ArrayOf<GcAchievementData>::StaticClass();
    // The finalizer is attached here: defining Finalize alone would not connect it to the class.
    ClassBuilder<GcLeaderboard>(module, kNamespace, "GcLeaderboard")
        .Field("m_NativeLeaderboard", &GcLeaderboard::m_NativeLeaderboard, FieldAttributes::Private)
        .Field("m_GenericLeaderboard", &GcLeaderboard::m_GenericLeaderboard, FieldAttributes::Private)
        .Method(".ctor", &GcLeaderboard::Ctor, kConstructor)
        .Method("Wraps", &GcLeaderboard::Wraps)
        .Method("StartLoadScores", &GcLeaderboard::StartLoadScores)
        .Method("IsLoading", &GcLeaderboard::IsLoading)
        .Method("Dispose", &GcLeaderboard::Dispose)
        .Method("SetScores", &GcLeaderboard::SetScores, kInternal)
        .Method("SetLocalScore", &GcLeaderboard::SetLocalScore, kInternal)
        .Method("SetMaxRange", &GcLeaderboard::SetMaxRange, kInternal)
        .Method("SetTitle", &GcLeaderboard::SetTitle, kInternal)
        .Finalizer<&GcLeaderboard::Finalize>();
}
} // namespace TrelmEngine::SocialPlatforms::GameCenter
