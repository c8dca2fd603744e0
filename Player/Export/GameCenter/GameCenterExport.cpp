/*
 * Connects the script side of Game Center to a table of platform function pointers, any of which
 * may be null. Each binding fetches the table through Calls(), tests its entry and forwards the
 * arguments, converting script strings and booleans on the way; callbacks and arrays pass through
 * untouched. Text comes back through a receiver function that copies it into a local string.
 * Leaderboard requests are opaque handles: LoadScores returns one, Loading polls it and Dispose
 * gives it back. The binding table at the end pairs each script signature with its function.
 */
#include "Player/Export/GameCenter/GameCenterExport.h"

#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <string>

using Marshalling::BoolArgument;
using Marshalling::ScriptingBool;

namespace GameCenterCalls
{
    // The table is fetched anew on each use and never cached here. Callers must test an entry for
    // null before calling it.
    const PlatformGameCenterCalls& Calls() { return GetPlatformHooks().gameCenter; }

    // The script string as UTF-8, or none for a null string.
    class Utf8Argument
    {
    public:
        // Keeps null apart from empty: a null script string makes Get return nullptr, while an
        // empty one makes it return "".
        explicit Utf8Argument(ScriptingStringPtr string)
            : m_Null(string == nullptr)
        {
            if (!m_Null)
                m_Text = Scripting::StringToCoreString(string).c_str();
        }
        // The pointer refers to this object's own copy of the text, so it is valid only while the
        // argument object lives.
        const char* Get() const { return m_Null ? nullptr : m_Text.c_str(); }

    private:
        bool m_Null;
        std::string m_Text;
    };

    // The context is the std::string that TextResult passed in. The text is copied by its size, so
    // it needs no terminator and the platform may release its buffer once this returns.
    void ReceiveText(void* context, PlatformText text) { static_cast<std::string*>(context)->assign(text.data, text.size); }

    // The receiver has to be called before the query returns, because it writes to a local. With a
    // null query, or one that never calls the receiver, the result is an empty script string
    // rather than null.
    ScriptingStringPtr TextResult(void (*query)(void*, PlatformTextReceiver))
    {
        std::string text;
        if (query != nullptr)
            query(&text, &ReceiveText);
        // The length is passed on, so a zero byte inside the text does not cut it short.
        return Scripting::NewStringWithLength(text.data(), text.size());
    }

    void Bind_GameCenterPlatform_Authenticate()
    {
        if (Calls().authenticate != nullptr)
            Calls().authenticate();
    }

    // The conditional applies to the whole && expression, so a missing entry gives 0 without being
    // called.
    ScriptingBool Bind_GameCenterPlatform_GetAuthenticated() { return Calls().isAuthenticated != nullptr && Calls().isAuthenticated() ? 1 : 0; }

    ScriptingStringPtr Bind_GameCenterPlatform_Internal_UserName() { return TextResult(Calls().localUserName); }

    ScriptingStringPtr Bind_GameCenterPlatform_Internal_UserID() { return TextResult(Calls().localUserID); }

    ScriptingBool Bind_GameCenterPlatform_GetIsUnderage() { return Calls().isUnderage != nullptr && Calls().isUnderage() ? 1 : 0; }

    ScriptingObjectPtr Bind_GameCenterPlatform_GetUserImage()
    {
        // The hook's result is cast to a script object without conversion; null means there is no
        // image to give.
        return Calls().localUserImage != nullptr ? static_cast<ScriptingObjectPtr>(Calls().localUserImage()) : nullptr;
    }

    void Bind_GameCenterPlatform_LoadFriends(ScriptingObjectPtr callback)
    {
        // The callback is handed over as it came, without a check for null here.
        if (Calls().loadFriends != nullptr)
            Calls().loadFriends(callback);
    }

    void Bind_GameCenterPlatform_Internal_LoadUsers(ScriptingArrayPtr userIds, ScriptingObjectPtr callback)
    {
        // The id array is passed as the script array itself; its strings are not converted here.
        if (Calls().loadUsers != nullptr)
            Calls().loadUsers(userIds, callback);
    }

    void Bind_GameCenterPlatform_InternalLoadAchievementDescriptions(ScriptingObjectPtr callback)
    {
        if (Calls().loadAchievementDescriptions != nullptr)
            Calls().loadAchievementDescriptions(callback);
    }

    void Bind_GameCenterPlatform_InternalLoadAchievements(ScriptingObjectPtr callback)
    {
        if (Calls().loadAchievements != nullptr)
            Calls().loadAchievements(callback);
    }

    void Bind_GameCenterPlatform_InternalReportProgress(ScriptingStringPtr id, double progress, ScriptingObjectPtr callback)
    {
        // A named local, so the UTF-8 text lives until the hook returns. A back end that needs it
        // for longer has to copy it. A null id reaches the hook as a null pointer.
        const Utf8Argument identifier(id);
        if (Calls().reportProgress != nullptr)
            Calls().reportProgress(identifier.Get(), progress, callback);
    }

    void Bind_GameCenterPlatform_InternalReportScore(int64_t score, ScriptingStringPtr category, ScriptingObjectPtr callback)
    {
        // A null category is still reported, with a null pointer for the leaderboard, unlike
        // InternalLoadScores, which then makes no call.
        const Utf8Argument leaderboard(category);
        if (Calls().reportScore != nullptr)
            Calls().reportScore(score, leaderboard.Get(), callback);
    }

    // A null category loads nothing: no leaderboard is named.
    void Bind_GameCenterPlatform_InternalLoadScores(ScriptingStringPtr category, ScriptingObjectPtr callback)
    {
        const Utf8Argument leaderboard(category);
        // Only null is refused. An empty category passes this test and reaches the hook as "".
        if (leaderboard.Get() != nullptr && Calls().loadScores != nullptr)
            Calls().loadScores(leaderboard.Get(), callback);
    }

    void Bind_GameCenterPlatform_Internal_ShowAchievementsUI()
    {
        if (Calls().showAchievementsUI != nullptr)
            Calls().showAchievementsUI();
    }

    void Bind_GameCenterPlatform_Internal_ShowLeaderboardUI()
    {
        if (Calls().showLeaderboardUI != nullptr)
            Calls().showLeaderboardUI();
    }

    void Bind_GameCenterPlatform_ResetAllAchievements()
    {
        if (Calls().resetAchievements != nullptr)
            Calls().resetAchievements();
    }

    void Bind_GameCenterPlatform_ShowDefaultAchievementBanner(ScriptingBool value)
    {
        // BoolArgument turns the script boolean into the native one before the hook sees it.
        if (Calls().setShowDefaultCompletionBanner != nullptr)
            Calls().setShowDefaultCompletionBanner(BoolArgument(value));
    }

    void Bind_GameCenterPlatform_ShowSpecificLeaderboardUI(ScriptingStringPtr leaderboardID, int32_t timeScope)
    {
        // Null and empty ids stay distinct for the hook, and timeScope goes through unchanged with
        // no range check.
        const Utf8Argument leaderboard(leaderboardID);
        if (Calls().showLeaderboardUIWithId != nullptr)
            Calls().showLeaderboardUIWithId(leaderboard.Get(), timeScope);
    }

    // Starts a leaderboard request and returns the platform's handle for it, which script code
    // keeps as an IntPtr and passes to Loading and Dispose. Without a hook the handle is null, and
    // both of those accept null.
    void* Bind_GcLeaderboard_GcLeaderboard_LoadScores(ScriptingObjectPtr leaderboard, ScriptingStringPtr category, int32_t from, int32_t count,
                                                      ScriptingArrayPtr userIDs, int32_t playerScope, int32_t timeScope, ScriptingObjectPtr callback)
    {
        // A null category names the empty leaderboard.
        const std::string identifier = category != nullptr ? Scripting::StringToCoreString(category).c_str() : "";
        // The converted text was copied into the std::string within the same full expression,
        // while the temporary that c_str() points into was still alive.
        if (Calls().leaderboardLoadScores == nullptr)
            return nullptr;
        // The identifier's buffer ends with this call, so a request that goes on afterwards cannot
        // rely on the pointer.
        return Calls().leaderboardLoadScores(leaderboard, identifier.c_str(), from, count, userIDs, playerScope, timeScope, callback);
    }

    ScriptingBool Bind_GcLeaderboard_GcLeaderboard_Loading(void* request)
    {
        // A null handle counts as not loading, so a script that polls a request which was never
        // started sees it as finished.
        return request != nullptr && Calls().leaderboardLoading != nullptr && Calls().leaderboardLoading(request) ? 1 : 0;
    }

    void Bind_GcLeaderboard_GcLeaderboard_Dispose(void* request)
    {
        // Null is skipped, which makes it harmless to dispose the result of a LoadScores call that
        // had no hook.
        if (request != nullptr && Calls().leaderboardDispose != nullptr)
            Calls().leaderboardDispose(request);
    }

// Adjacent string literals are joined at compile time, so the argument must itself be a literal.
// TRELM_GC("Authenticate()") yields the class name, "::" and "Authenticate()" as one string.
#define TRELM_GC(signature) "TrelmEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" signature
#define TRELM_GCL(signature) "TrelmEngine.SocialPlatforms.GameCenter.GcLeaderboard::" signature
    // The signature text is the key for the lookup, so class, method and parameter types must
    // match the script declaration exactly. The parameter list must also agree with the C++
    // function beside it: System.IntPtr arrives as void*, System.Int64 as int64_t. A mismatch
    // there is not caught by the text.
    const InternalCallBinding kGameCenterBindings[] = {
        {TRELM_GC("Authenticate()"), BindingFunction(&Bind_GameCenterPlatform_Authenticate)},
        {TRELM_GC("GetAuthenticated()"), BindingFunction(&Bind_GameCenterPlatform_GetAuthenticated)},
        {TRELM_GC("Internal_UserName()"), BindingFunction(&Bind_GameCenterPlatform_Internal_UserName)},
        {TRELM_GC("Internal_UserID()"), BindingFunction(&Bind_GameCenterPlatform_Internal_UserID)},
        {TRELM_GC("GetIsUnderage()"), BindingFunction(&Bind_GameCenterPlatform_GetIsUnderage)},
        {TRELM_GC("GetUserImage()"), BindingFunction(&Bind_GameCenterPlatform_GetUserImage)},
        {TRELM_GC("LoadFriends(System.Object)"), BindingFunction(&Bind_GameCenterPlatform_LoadFriends)},
        {TRELM_GC("InternalLoadAchievementDescriptions(System.Object)"), BindingFunction(&Bind_GameCenterPlatform_InternalLoadAchievementDescriptions)},
        {TRELM_GC("InternalLoadAchievements(System.Object)"), BindingFunction(&Bind_GameCenterPlatform_InternalLoadAchievements)},
        {TRELM_GC("InternalReportProgress(System.String,System.Double,System.Object)"), BindingFunction(&Bind_GameCenterPlatform_InternalReportProgress)},
        {TRELM_GC("InternalReportScore(System.Int64,System.String,System.Object)"), BindingFunction(&Bind_GameCenterPlatform_InternalReportScore)},
        {TRELM_GC("InternalLoadScores(System.String,System.Object)"), BindingFunction(&Bind_GameCenterPlatform_InternalLoadScores)},
        {TRELM_GC("Internal_ShowAchievementsUI()"), BindingFunction(&Bind_GameCenterPlatform_Internal_ShowAchievementsUI)},
        {TRELM_GC("Internal_ShowLeaderboardUI()"), BindingFunction(&Bind_GameCenterPlatform_Internal_ShowLeaderboardUI)},
        {TRELM_GC("Internal_LoadUsers(System.String[],System.Object)"), BindingFunction(&Bind_GameCenterPlatform_Internal_LoadUsers)},
        {TRELM_GC("ResetAllAchievements()"), BindingFunction(&Bind_GameCenterPlatform_ResetAllAchievements)},
        {TRELM_GC("ShowDefaultAchievementBanner(System.Boolean)"), BindingFunction(&Bind_GameCenterPlatform_ShowDefaultAchievementBanner)},
        {TRELM_GC("ShowSpecificLeaderboardUI(System.String,System.Int32)"), BindingFunction(&Bind_GameCenterPlatform_ShowSpecificLeaderboardUI)},
        {TRELM_GCL("GcLeaderboard_LoadScores(System.Object,System.String,System.Int32,System.Int32,System.String[],System.Int32,System.Int32,System.Object)"),
            BindingFunction(&Bind_GcLeaderboard_GcLeaderboard_LoadScores)},
        {TRELM_GCL("GcLeaderboard_Loading(System.IntPtr)"), BindingFunction(&Bind_GcLeaderboard_GcLeaderboard_Loading)},
        {TRELM_GCL("GcLeaderboard_Dispose(System.IntPtr)"), BindingFunction(&Bind_GcLeaderboard_GcLeaderboard_Dispose)},
    };
#undef TRELM_GC
#undef TRELM_GCL

    // The row count is worked out from the array, 21 rows at present, so adding a row needs no
    // change here. The table points at the array, and both last for the whole program.
    const InternalCallBindingTable kGameCenterTable = {"Runtime/Export/GameCenter/GameCenterExport", kGameCenterBindings,
        sizeof(kGameCenterBindings) / sizeof(kGameCenterBindings[0])};
}

// The only way to the table from other files, since a const object at namespace scope has internal
// linkage. The caller gets a reference and owns nothing.
const InternalCallBindingTable& GetGameCenterBindings()
{
    return GameCenterCalls::kGameCenterTable;
}
