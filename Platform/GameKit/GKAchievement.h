#pragma once
// Achievements of the GameKit stand-in. Reports and resets are recorded ("GameKit
// reportAchievement <identifier> <percent> banner=<0|1>", "GameKit resetAchievements") and change
// the profile once their completion runs without a failure; loads answer the profile's. Handlers
// run on the "GameKit" completion thread. Main thread for the calls.

#include "Platform/Foundation/NSObject.h"

#include <functional>
#include <string>
#include <vector>

class NSError;

class GKAchievement : public NSObject
{
public:
    typedef std::function<void(NSError* error)> ReportHandler;
    typedef std::function<void(const std::vector<GKAchievement*>& achievements, NSError* error)> LoadHandler;

    // A new achievement (one reference), progress 0.
    static GKAchievement* initWithIdentifier(const char* identifier);

    const std::string& identifier() const { return m_Identifier; }
    double percentComplete() const { return m_PercentComplete; }
    void setPercentComplete(double percent) { m_PercentComplete = percent; }
    bool showsCompletionBanner() const { return m_ShowsCompletionBanner; }
    void setShowsCompletionBanner(bool shows) { m_ShowsCompletionBanner = shows; }

    static void reportAchievements(const std::vector<GKAchievement*>& achievements, ReportHandler handler);
    static void resetAchievementsWithCompletionHandler(ReportHandler handler);
    // The achievements are the handler's for the call (it retains what it keeps).
    static void loadAchievementsWithCompletionHandler(LoadHandler handler);

private:
    std::string m_Identifier;
    double m_PercentComplete = 0.0;
    bool m_ShowsCompletionBanner = false;
};
