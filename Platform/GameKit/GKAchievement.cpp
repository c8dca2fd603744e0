/*
 * Reports, resets and loads achievements against the shared GameKit profile. Each request is
 * handed to RunGameKitCompletion, whose callback gets a failure text, empty on success. Reports
 * and resets are recorded at the call, then change the profile on success before the handler is
 * told. Loads build fresh objects from the profile and release them after the handler returns.
 */
#include "Platform/GameKit/GKAchievement.h"

#include "Platform/Foundation/NSError.h"
#include "Platform/GameKit/GameKitCompletions.h"
#include "Platform/GameKit/GameKitProfile.h"
#include "Platform/ServiceKit/ServiceRecorder.h"

#include <cstdio>

namespace
{
// Runs handler with the failure as an error (null on success).
void Answer(const GKAchievement::ReportHandler& handler, const std::string& failure)
{
    // Reports and resets may come without a handler; the profile has already been changed by then.
    if (!handler)
        return;
    NSError* error = failure.empty() ? nullptr : new NSError(failure);
    handler(error);
    if (error != nullptr)
        error->release();
}

// Gives one decimal, so 33.333 becomes "33.3" and 100 becomes "100.0".
std::string Percent(double percent)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", percent);
    return text;
}
} // namespace

GKAchievement* GKAchievement::initWithIdentifier(const char* identifier)
{
    GKAchievement* achievement = new GKAchievement();
    // A null identifier becomes an empty one, as a std::string must not be assigned from null.
    achievement->m_Identifier = identifier != nullptr ? identifier : "";
    return achievement;
}

void GKAchievement::reportAchievements(const std::vector<GKAchievement*>& achievements, ReportHandler handler)
{
    // The values are copied because the achievements are not retained: the caller may change or
    // release them before the completion runs.
    std::vector<GameKitAchievement> reported;
    for (const GKAchievement* achievement : achievements)
    {
        if (achievement == nullptr)
            continue;
        // Recorded before the outcome is known, so a report that later fails is in the record too.
        ServiceKit::RecordServiceCall("GameKit", "reportAchievement",
                                      achievement->m_Identifier + " " + Percent(achievement->m_PercentComplete) + " banner=" +
                                          (achievement->m_ShowsCompletionBanner ? "1" : "0"));
        reported.push_back(GameKitAchievement{achievement->m_Identifier, achievement->m_PercentComplete, achievement->m_ShowsCompletionBanner});
    }
    RunGameKitCompletion("reportAchievements", [reported, handler = std::move(handler)](const std::string& failure) {
        if (failure.empty())
            ChangeGameKitProfile([&](GameKitProfile& profile) {
                // Updates the entry with the same identifier or appends a new one. The whole entry
                // is replaced, so the last report wins even when it is lower: "a" at 40 followed
                // by "a" at 25 in one call first appends 40, then overwrites it with 25.
                for (const GameKitAchievement& entry : reported)
                {
                    bool found = false;
                    for (GameKitAchievement& known : profile.achievements)
                        if (known.identifier == entry.identifier)
                        {
                            known = entry;
                            found = true;
                        }
                    if (!found)
                        profile.achievements.push_back(entry);
                }
            });
        // Comes after the profile change, so a handler that looks at the profile finds the report
        // in it.
        Answer(handler, failure);
    });
}

void GKAchievement::resetAchievementsWithCompletionHandler(ReportHandler handler)
{
    ServiceKit::RecordServiceCall("GameKit", "resetAchievements");
    RunGameKitCompletion("resetAchievements", [handler = std::move(handler)](const std::string& failure) {
        if (failure.empty())
            ChangeGameKitProfile([](GameKitProfile& profile) { profile.achievements.clear(); });
        Answer(handler, failure);
    });
}

void GKAchievement::loadAchievementsWithCompletionHandler(LoadHandler handler)
{
    // Without a handler a load has no effect to wait for, so no completion is started.
    if (!handler)
        return;
    RunGameKitCompletion("loadAchievements", [handler = std::move(handler)](const std::string& failure) {
        std::vector<GKAchievement*> loaded;
        NSError* error = failure.empty() ? nullptr : new NSError(failure);
        if (error == nullptr)
            for (const GameKitAchievement& entry : GetGameKitProfile().achievements)
            {
                GKAchievement* achievement = initWithIdentifier(entry.identifier.c_str());
                achievement->m_PercentComplete = entry.percentComplete;
                achievement->m_ShowsCompletionBanner = entry.showsCompletionBanner;
                loaded.push_back(achievement);
            }
        // On failure the handler gets an empty list together with the error; on success the error
        // is null.
        handler(loaded, error);
        for (GKAchievement* achievement : loaded)
            achievement->release();
        if (error != nullptr)
            error->release();
    });
}
