#pragma once
// The Game Center view of the GameKit stand-in: presenting it records "GameKit present
// view state=<state> leaderboard=<identifier> timeScope=<scope>" (the category when no
// identifier was set); the player then closes it at once: its delegate hears
// gameCenterViewControllerDidFinish on the main thread (ServiceKit's pump). Main thread.

#include "Platform/UIKit/UIViewController.h"

#include <string>

class GKGameCenterViewController;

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
    // -1 default, 0 leaderboards, 1 achievements, 2 challenges.
    long viewState() const { return m_ViewState; }
    void setViewState(long state) { m_ViewState = state; }
    const std::string& leaderboardIdentifier() const { return m_LeaderboardIdentifier; }
    void setLeaderboardIdentifier(const std::string& identifier) { m_LeaderboardIdentifier = identifier; }
    // The older name of the identifier.
    const std::string& leaderboardCategory() const { return m_LeaderboardCategory; }
    void setLeaderboardCategory(const std::string& category) { m_LeaderboardCategory = category; }
    // 0 today, 1 this week, 2 all time.
    long leaderboardTimeScope() const { return m_TimeScope; }
    void setLeaderboardTimeScope(long scope) { m_TimeScope = scope; }
    bool respondsToSelector(std::string_view selector) const override;

protected:
    void presentationChanged(bool presented) override;

private:
    GKGameCenterControllerDelegate* m_Delegate = nullptr;
    long m_ViewState = -1;
    std::string m_LeaderboardIdentifier;
    std::string m_LeaderboardCategory;
    long m_TimeScope = 2;
};
