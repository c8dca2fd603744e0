#include "Platform/ServiceKit/ServiceClientsProfile.h"

#include "Platform/ServiceKit/EngineAdsClient.h"
#include "Platform/ServiceKit/FacebookClient.h"
#include "Platform/ServiceKit/MobileAdsClient.h"
#include "Platform/ServiceKit/PushClient.h"
#include "Platform/ServiceKit/ServiceAnswers.h"

#include <mutex>
#include <rapidjson/document.h>

namespace ServiceKit
{
namespace
{
// Guards s_Profile; reach the profile through the getter and setter below, which take it.
std::mutex s_Lock;
ServiceClientsProfile s_Profile;

using Value = rapidjson::Value;

// Each reader: false with "<section>.<member>: <what>".
struct Reader
{
    std::string section;
    // The caller's string, held by reference, so ReadSection can see whether a reader has already
    // given a reason.
    std::string& error;

    // Returns false so that a reader can report and stop in one statement. A number for the push
    // section's playerId gives "push.playerId: not a string".
    bool Fail(const char* member, const char* what)
    {
        error = section + "." + member + ": " + what;
        return false;
    }
    bool Bool(const Value& value, const char* member, bool& target)
    {
        if (!value.IsBool())
            return Fail(member, "not a bool");
        target = value.GetBool();
        return true;
    }
    bool Text(const Value& value, const char* member, std::string& target)
    {
        if (!value.IsString())
            return Fail(member, "not a string");
        target.assign(value.GetString(), value.GetStringLength());
        return true;
    }
    bool Int(const Value& value, const char* member, int& target)
    {
        // Refuses 2147483648, which is out of range, and also 2.0, which rapidjson holds as a
        // double.
        if (!value.IsInt())
            return Fail(member, "not a 32-bit integer");
        target = value.GetInt();
        return true;
    }
    bool TextMap(const Value& value, const char* member, std::map<std::string, std::string, std::less<>>& target)
    {
        if (!value.IsObject())
            return Fail(member, "not an object");
        // The section's map replaces the earlier one instead of adding to it, so {} empties it. A
        // bad value further on leaves the target half filled, which is why the parse works on a
        // scratch profile.
        target.clear();
        for (auto entry = value.MemberBegin(); entry != value.MemberEnd(); ++entry)
        {
            if (!entry->value.IsString())
                return Fail(member, "holds a value that is not a string");
            target[std::string(entry->name.GetString(), entry->name.GetStringLength())] = std::string(entry->value.GetString(), entry->value.GetStringLength());
        }
        return true;
    }
    // The word for success differs by member and comes in as `done`: "granted" for login, "posted"
    // for share. "cancelled" and "error" are common to both, and matching is exact.
    bool Outcome(const Value& value, const char* member, const char* done, FacebookOutcome& target)
    {
        std::string text;
        if (!Text(value, member, text))
            return false;
        if (text == "cancelled")
            target = FacebookOutcome::kCancelled;
        else if (text == done)
            target = FacebookOutcome::kDone;
        else if (text == "error")
            target = FacebookOutcome::kError;
        else
            return Fail(member, "not one of the outcomes");
        return true;
    }
};

// Parses a section's object; each member through `member` (false: stop).
template<class ReadMember>
bool ReadSection(const std::string& text, const char* name, std::string& error, ReadMember member)
{
    // No text means the answers have no such section: accepted, with the profile's values left as
    // they are.
    if (text.empty())
        return true;
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    Reader reader{name, error};
    if (document.HasParseError() || !document.IsObject())
    {
        error = name; // appended: GCC 12 warns falsely (-Warray-bounds) on std::string(name) + text
        error += ": not an object";
        return false;
    }
    const Value& object = document;
    for (auto entry = object.MemberBegin(); entry != object.MemberEnd(); ++entry)
    {
        const std::string key(entry->name.GetString(), entry->name.GetStringLength());
        // The handler returns false in two cases: a reader failed and set the error, or no name
        // matched and the error is still empty. So {"redy": true} in engineads gives
        // "engineads.redy: unknown member". This needs the error to be empty on entry.
        if (!member(reader, key, entry->value))
            return error.empty() ? reader.Fail(key.c_str(), "unknown member") : false;
    }
    return true;
}
} // namespace

bool ParseServiceClientsProfile(const std::string& mobileAds, const std::string& engineAds, const std::string& facebook,
                                const std::string& push, ServiceClientsProfile& profile, std::string& error)
{
    // ReadSection tells an unknown member from a failed reader by the error being empty, so text
    // left from an earlier call must go first.
    error.clear();
    // Scratch copy: it carries over the members the sections do not name, and a refusal leaves the
    // caller's profile untouched.
    ServiceClientsProfile read = profile;
    // The && chain stops at the first refused section, so the error describes one problem, in the
    // order mobileads, engineads, facebook, push.
    const bool ok =
        ReadSection(mobileAds, "mobileads", error,
                    [&](Reader& r, const std::string& key, const Value& value) {
                        MobileAdsProfile& p = read.mobileAds;
                        if (key == "loadErrors")
                            return r.TextMap(value, "loadErrors", p.loadErrors);
                        if (key == "showErrors")
                            return r.TextMap(value, "showErrors", p.showErrors);
                        if (key == "rewardedWatched")
                            return r.Bool(value, "rewardedWatched", p.rewardedWatched);
                        return false;
                    }) &&
        ReadSection(engineAds, "engineads", error,
                    [&](Reader& r, const std::string& key, const Value& value) {
                        EngineAdsProfile& p = read.engineAds;
                        if (key == "ready")
                            return r.Bool(value, "ready", p.ready);
                        if (key == "showResult")
                            return r.Int(value, "showResult", p.showResult);
                        return false;
                    }) &&
        ReadSection(facebook, "facebook", error,
                    [&](Reader& r, const std::string& key, const Value& value) {
                        FacebookProfile& p = read.facebook;
                        if (key == "initialised")
                            return r.Bool(value, "initialised", p.initialised);
                        if (key == "loggedIn")
                            return r.Bool(value, "loggedIn", p.loggedIn);
                        if (key == "login")
                            return r.Outcome(value, "login", "granted", p.login);
                        if (key == "userId")
                            return r.Text(value, "userId", p.userId);
                        if (key == "share")
                            return r.Outcome(value, "share", "posted", p.share);
                        if (key == "error")
                            return r.Text(value, "error", p.error);
                        if (key == "graph")
                            return r.TextMap(value, "graph", p.graph);
                        return false;
                    }) &&
        ReadSection(push, "push", error, [&](Reader& r, const std::string& key, const Value& value) {
            if (key == "playerId")
                return r.Text(value, "playerId", read.push.playerId);
            if (key == "pushToken")
                return r.Text(value, "pushToken", read.push.pushToken);
            return false;
        });
    if (ok)
        profile = std::move(read);
    return ok;
}

bool LoadServiceClientsFromAnswers(std::string& error)
{
    // Starting from the current profile lets the answers change only the members they name.
    ServiceClientsProfile profile = GetServiceClientsProfile();
    if (!ParseServiceClientsProfile(ServiceAnswersSection("mobileads"), ServiceAnswersSection("engineads"), ServiceAnswersSection("facebook"),
                                    ServiceAnswersSection("push"), profile, error))
        return false;
    SetServiceClientsProfile(profile);
    return true;
}

void SetServiceClientsProfile(const ServiceClientsProfile& profile)
{
    std::lock_guard<std::mutex> guard(s_Lock);
    s_Profile = profile;
}

ServiceClientsProfile GetServiceClientsProfile()
{
    // The caller gets its own copy. Keep it in a local while using iterators into its maps; one
    // taken from the temporary would dangle at the end of the statement.
    std::lock_guard<std::mutex> guard(s_Lock);
    return s_Profile;
}

void ResetServiceClients()
{
    // The default profile alone would not be enough: the clients also keep ads, logins and push
    // handlers of their own. The loaded service answers are not cleared here, so
    // LoadServiceClientsFromAnswers can apply them again.
    SetServiceClientsProfile({});
    ResetMobileAdsClient();
    ResetEngineAdsClient();
    ResetFacebookClient();
    ResetPushClient();
}
} // namespace ServiceKit
