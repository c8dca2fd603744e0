#pragma once
// The Game Center view of the GameKit stand-in: presenting it records "GameKit present
// view state=<state> leaderboard=<identifier> timeScope=<scope>" (the category when no
// identifier was set); the player then closes it at once: its delegate hears
// gameCenterViewControllerDidFinish on the main thread (ServiceKit's pump). Main thread.

#include "Platform/GameKit/GKLeaderboardScopes.h"
#include "Platform/UIKit/UIViewController.h"

#include <string>

class GKGameCenterViewController;

enum class GKGameCenterViewControllerState : long { Default = -1, Leaderboards = 0, Achievements = 1, Challenges = 2 };

class GKGameCenterControllerDelegate
{
public:
    virtual ~GKGameCenterControllerDelegate() = default;
    virtual void gameCenterViewControllerDidFinish(GKGameCenterViewController* controller) = 0;
};

class GKGameCenterViewController : public UIViewController
{
public:
    // The delegate is not held; it must outlive the presentation or be cleared first.
    GKGameCenterControllerDelegate* gameCenterDelegate() const { return m_Delegate; }
    void setGameCenterDelegate(GKGameCenterControllerDelegate* delegate) { m_Delegate = delegate; }
    GKGameCenterViewControllerState viewState() const { return m_ViewState; }
    void setViewState(GKGameCenterViewControllerState state) { m_ViewState = state; }
    const std::string& leaderboardIdentifier() const { return m_LeaderboardIdentifier; }
    void setLeaderboardIdentifier(const std::string& identifier) { m_LeaderboardIdentifier = identifier; }
    // The older name of the identifier.
    const std::string& leaderboardCategory() const { return m_LeaderboardCategory; }
    void setLeaderboardCategory(const std::string& category) { m_LeaderboardCategory = category; }
    GKLeaderboardTimeScope leaderboardTimeScope() const { return m_TimeScope; }
    void setLeaderboardTimeScope(GKLeaderboardTimeScope scope) { m_TimeScope = scope; }
    bool respondsToSelector(std::string_view selector) const override;

protected:
    void presentationChanged(bool presented) override;

private:
    GKGameCenterControllerDelegate* m_Delegate = nullptr;
    GKGameCenterViewControllerState m_ViewState = GKGameCenterViewControllerState::Default;
    std::string m_LeaderboardIdentifier;
    std::string m_LeaderboardCategory;
    GKLeaderboardTimeScope m_TimeScope = GKLeaderboardTimeScope::AllTime;
};
