/*
 * Reads the "gamekit" JSON into a GameKitProfile and keeps the current profile for the rest of
 * GameKit. Parsing goes through a Reader for each object, which checks types and ranges and words
 * the error; the first fault ends it and the caller's profile stays untouched. The stored profile
 * is shared between threads behind one lock: readers get copies, and ProfileAccess gives the
 * profile itself while it holds that lock.
 */
#include "Platform/GameKit/GameKitProfile.h"

#include "Platform/ServiceKit/ServiceAnswers.h"


#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <rapidjson/document.h>

namespace
{
// Guards both the pointer and the profile behind it. It is not recursive, so a thread that holds
// it must not call the functions below that take it.
std::mutex s_Lock;
// Null means that no profile is set, which differs from a profile with default values:
// HasGameKitProfile tells them apart.
std::unique_ptr<GameKitProfile> s_Profile;

using Value = rapidjson::Value;

// Readers of one member each: absent leaves the value; a wrong type fails naming the member.
class Reader
{
public:
    // The object and the error text are held by reference and must outlive the reader. The prefix
    // in where starts each message, as in: gamekit: localPlayer: "underage" must be true or false.
    Reader(const Value& object, std::string where, std::string& error) : m_Object(object), m_Where(std::move(where)), m_Error(error) {}

    // True for an absent member lets callers chain reads with || and stop at the first wrong one,
    // while out keeps the default it came with.
    bool Text(const char* name, std::string& out)
    {
        const Value* value = Find(name);
        if (value == nullptr)
            return true;
        if (!value->IsString())
            return Fail(name, "a text");
        // The length is passed along so that a text with a zero character inside is not cut short.
        out.assign(value->GetString(), value->GetStringLength());
        return true;
    }
    bool OptionalText(const char* name, std::optional<std::string>& out)
    {
        const Value* value = Find(name);
        if (value == nullptr)
            return true;
        // Null clears the value, where an absent member leaves it as it was.
        if (value->IsNull())
        {
            out.reset();
            return true;
        }
        if (!value->IsString())
            return Fail(name, "a text or null");
        out = std::string(value->GetString(), value->GetStringLength());
        return true;
    }
    bool Bool(const char* name, bool& out)
    {
        const Value* value = Find(name);
        if (value == nullptr)
            return true;
        if (!value->IsBool())
            return Fail(name, "true or false");
        out = value->GetBool();
        return true;
    }
    bool Number(const char* name, double lowest, double highest, double& out)
    {
        const Value* value = Find(name);
        if (value == nullptr)
            return true;
        // Both bounds are allowed, and whole numbers pass too, as GetDouble converts them. From 0
        // to 100, 100 is taken and 100.5 is refused, not clamped.
        if (!value->IsNumber() || !(value->GetDouble() >= lowest && value->GetDouble() <= highest))
            return Fail(name, "a number from " + Format(lowest) + " to " + Format(highest));
        out = value->GetDouble();
        return true;
    }
    bool Integer(const char* name, int64_t& out)
    {
        const Value* value = Find(name);
        if (value == nullptr)
            return true;
        // A number written with a fraction, even 5.0, is refused, and so is 9223372036854775808,
        // one above the largest value.
        if (!value->IsInt64())
            return Fail(name, "a whole number of 64 bits");
        out = value->GetInt64();
        return true;
    }
    // The member's array (null when absent); false when it is there and no array of objects.
    bool Objects(const char* name, const Value*& out)
    {
        // The pointer leads into the parsed document and is valid only as long as that lives. An
        // empty array gives a pointer, not null.
        out = Find(name);
        if (out == nullptr)
            return true;
        if (!out->IsArray())
            return Fail(name, "an array of objects");
        for (const Value& entry : out->GetArray())
            if (!entry.IsObject())
                return Fail(name, "an array of objects");
        return true;
    }
    // Returns false in every case, so a caller can report and leave in one statement.
    bool Fail(const char* name, const std::string& wanted)
    {
        m_Error = m_Where + "\"" + name + "\" must be " + wanted;
        return false;
    }

private:
    static std::string Format(double value)
    {
        char text[32];
        // Six significant digits: a limit of 1000000 reads "1e+06" in the message, and 100 reads
        // "100".
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    const Value* Find(const char* name) const
    {
        auto member = m_Object.FindMember(name);
        return member != m_Object.MemberEnd() ? &member->value : nullptr;
    }

    const Value& m_Object;
    std::string m_Where;
    std::string& m_Error;
};

bool ReadLocalPlayer(const Value& object, GameKitLocalPlayer& player, std::string& error)
{
    Reader read(object, "gamekit: localPlayer: ", error);
    // The starting text is the default: a localPlayer object without "signIn" is signed in.
    std::string signIn = "signed-in";
    if (!read.Text("signIn", signIn) || !read.Text("error", player.error) || !read.OptionalText("alias", player.alias) ||
        !read.Text("playerID", player.playerID) || !read.Bool("underage", player.underage) || !read.Text("photo", player.photo) ||
        !read.Bool("photoFails", player.photoFails))
        return false;
    // The comparison is exact, so a different case or spelling fails the whole profile.
    if (signIn == "signed-in")
        player.signIn = GameKitSignIn::kSignedIn;
    else if (signIn == "refused")
        player.signIn = GameKitSignIn::kRefused;
    else if (signIn == "view-first")
        player.signIn = GameKitSignIn::kViewFirst;
    else
        return read.Fail("signIn", "\"signed-in\", \"refused\" or \"view-first\"");
    return true;
}

bool ReadPlayers(const Value& list, std::vector<GameKitPlayer>& players, std::string& error)
{
    for (const Value& entry : list.GetArray())
    {
        // A fresh player for each entry, so members left out take their defaults and nothing
        // carries over from the entry before. The order of the list is kept.
        GameKitPlayer player;
        Reader read(entry, "gamekit: players: ", error);
        if (!read.Text("playerID", player.playerID) || !read.OptionalText("alias", player.alias) || !read.Bool("friend", player.isFriend) ||
            !read.Text("photo", player.photo) || !read.Bool("photoFails", player.photoFails))
            return false;
        players.push_back(std::move(player));
    }
    return true;
}

bool ReadDescriptions(const Value& list, std::vector<GameKitDescription>& descriptions, std::string& error)
{
    for (const Value& entry : list.GetArray())
    {
        GameKitDescription description;
        Reader read(entry, "gamekit: descriptions: ", error);
        // Read as a double because Number does the range check; the conversion below drops a
        // fraction, so 12.7 becomes 12 points.
        double points = 0;
        if (!read.Text("identifier", description.identifier) || !read.Text("title", description.title) ||
            !read.Text("achievedDescription", description.achievedDescription) || !read.Text("unachievedDescription", description.unachievedDescription) ||
            !read.Bool("hidden", description.hidden) || !read.Number("maximumPoints", 0, 1000000, points) || !read.Text("image", description.image) ||
            !read.Bool("imageFails", description.imageFails))
            return false;
        description.maximumPoints = long(points);
        descriptions.push_back(std::move(description));
    }
    return true;
}

bool ReadAchievements(const Value& list, std::vector<GameKitAchievement>& achievements, std::string& error)
{
    for (const Value& entry : list.GetArray())
    {
        GameKitAchievement achievement;
        Reader read(entry, "gamekit: achievements: ", error);
        // A percentage outside 0 to 100 fails the whole profile instead of dropping this one
        // achievement.
        if (!read.Text("identifier", achievement.identifier) || !read.Number("percentComplete", 0.0, 100.0, achievement.percentComplete))
            return false;
        achievements.push_back(std::move(achievement));
    }
    return true;
}

bool ReadLeaderboards(const Value& list, std::vector<GameKitLeaderboard>& leaderboards, std::string& error)
{
    for (const Value& entry : list.GetArray())
    {
        GameKitLeaderboard board;
        Reader read(entry, "gamekit: leaderboards: ", error);
        const Value* scores = nullptr;
        if (!read.Text("identifier", board.identifier) || !read.Text("title", board.title) || !read.Objects("scores", scores))
            return false;
        // Without a "scores" member the pointer stays null and the board is kept with no scores.
        for (rapidjson::SizeType i = 0; scores != nullptr && i < scores->Size(); ++i)
        {
            const Value& scoreEntry = (*scores)[i];
            GameKitScore score;
            Reader readScore(scoreEntry, "gamekit: leaderboards: scores: ", error);
            double rank = 0;
            if (!readScore.Text("playerID", score.playerID) || !readScore.Integer("value", score.value) || !readScore.Number("rank", 0, 1e9, rank) ||
                !readScore.Number("date", 0, 4e9, score.date))
                return false;
            // Ranks are stored as given, without sorting or a check against the values. The first
            // score reported to the board renumbers them all.
            score.rank = long(rank);
            board.scores.push_back(std::move(score));
        }
        leaderboards.push_back(std::move(board));
    }
    return true;
}

// The member names are the call names given to RunGameKitCompletion. For example, {"reportScores":
// {"delay": 0.5, "error": "offline"}} makes a report fail with "offline" half a second after the
// call.
bool ReadCalls(const Value& calls, std::map<std::string, GameKitCallAnswer, std::less<>>& answers, std::string& error)
{
    for (auto member = calls.MemberBegin(); member != calls.MemberEnd(); ++member)
    {
        const std::string name(member->name.GetString(), member->name.GetStringLength());
        // Checked before a Reader is made, because looking up members needs an object. Any name is
        // accepted here, whether or not a call uses it.
        if (!member->value.IsObject())
        {
            error = "gamekit: calls: \"" + name + "\" must be an object";
            return false;
        }
        GameKitCallAnswer answer;
        Reader read(member->value, "gamekit: calls: " + name + ": ", error);
        if (!read.Number("delay", 0.0, 60.0, answer.delaySeconds) || !read.Text("error", answer.error))
            return false;
        // When a name is repeated, the last answer replaces the earlier ones.
        answers[name] = answer;
    }
    return true;
}
} // namespace

bool ParseGameKitProfile(std::string_view json, GameKitProfile& profile, std::string& error)
{
    rapidjson::Document document;
    // The length is given because a string_view need not end in a zero character.
    document.Parse(json.data(), json.size());
    if (document.HasParseError() || !document.IsObject())
    {
        error = "gamekit: not a JSON object";
        return false;
    }
    // Filled apart from the caller's profile, which is replaced only once everything has been
    // read.
    GameKitProfile parsed;
    Reader read(document, "gamekit: ", error);
    const Value* players = nullptr;
    const Value* descriptions = nullptr;
    const Value* achievements = nullptr;
    const Value* leaderboards = nullptr;
    std::string friendsAPI = "players";
    const Value& root = document;
    auto localPlayer = root.FindMember("localPlayer");
    auto calls = root.FindMember("calls");
    // These two are single objects, which Objects does not cover, so their type is checked here
    // before their readers look for members.
    if (localPlayer != root.MemberEnd() && !localPlayer->value.IsObject())
        return read.Fail("localPlayer", "an object");
    if (calls != root.MemberEnd() && !calls->value.IsObject())
        return read.Fail("calls", "an object");
    if (!read.Objects("players", players) || !read.Objects("descriptions", descriptions) || !read.Objects("achievements", achievements) ||
        !read.Objects("leaderboards", leaderboards) || !read.Text("friendsAPI", friendsAPI))
        return false;
    if (friendsAPI != "players" && friendsAPI != "identifiers")
        return read.Fail("friendsAPI", "\"players\" or \"identifiers\"");
    // True as well when the member is absent, since the text starts as "players".
    parsed.friendPlayersAPI = friendsAPI == "players";
    // Absent sections are skipped and keep their defaults. The chain stops at the first section
    // that fails, so error describes that one.
    if ((localPlayer != root.MemberEnd() && !ReadLocalPlayer(localPlayer->value, parsed.localPlayer, error)) ||
        (players != nullptr && !ReadPlayers(*players, parsed.players, error)) ||
        (descriptions != nullptr && !ReadDescriptions(*descriptions, parsed.descriptions, error)) ||
        (achievements != nullptr && !ReadAchievements(*achievements, parsed.achievements, error)) ||
        (leaderboards != nullptr && !ReadLeaderboards(*leaderboards, parsed.leaderboards, error)) ||
        (calls != root.MemberEnd() && !ReadCalls(calls->value, parsed.calls, error)))
        return false;
    profile = std::move(parsed);
    return true;
}

void SetGameKitProfile(const GameKitProfile& profile)
{
    std::lock_guard<std::mutex> guard(s_Lock);
    // Replaces the whole profile with a copy, so scores reported into the former one are gone.
    s_Profile = std::make_unique<GameKitProfile>(profile);
}

void ClearGameKitProfile()
{
    std::lock_guard<std::mutex> guard(s_Lock);
    s_Profile.reset();
}

bool HasGameKitProfile()
{
    std::lock_guard<std::mutex> guard(s_Lock);
    return s_Profile != nullptr;
}

// The copy can be read without the lock and does not follow later changes, nor do changes to it
// reach the stored profile. Without a profile it holds the defaults, not an error.
GameKitProfile GetGameKitProfile()
{
    std::lock_guard<std::mutex> guard(s_Lock);
    return s_Profile != nullptr ? *s_Profile : GameKitProfile{};
}

bool LoadGameKitProfileFromAnswers(std::string& error)
{
    const std::string section = ServiceKit::ServiceAnswersSection("gamekit");
    // No section counts as success and leaves a profile set earlier in place. A section that does
    // not parse leaves it in place too, but returns false.
    if (section.empty())
        return true;
    GameKitProfile profile;
    if (!ParseGameKitProfile(section, profile, error))
        return false;
    SetGameKitProfile(profile);
    return true;
}

GameKitCallAnswer GameKitAnswerFor(std::string_view call)
{
    std::lock_guard<std::mutex> guard(s_Lock);
    if (s_Profile == nullptr)
        return {};
    // The map's std::less<> lets the string_view be looked up without making a string. A call not
    // listed gets an answer with an empty error text, which means success.
    auto found = s_Profile->calls.find(call);
    return found != s_Profile->calls.end() ? found->second : GameKitCallAnswer{};
}

namespace GameKitDetail
{
// Takes the lock before reading the pointer and keeps it past the constructor, until the
// destructor. The profile pointer is null when none is set and must not be used after this object
// ends. Calling GetGameKitProfile or GameKitAnswerFor on the same thread meanwhile would lock
// twice.
ProfileAccess::ProfileAccess()
{
    s_Lock.lock();
    profile = s_Profile.get();
}

ProfileAccess::~ProfileAccess()
{
    s_Lock.unlock();
}
} // namespace GameKitDetail
