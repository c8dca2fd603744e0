/*
 * Records each presentation of the view with its settings, then posts a finish to the delegate as
 * if the player had closed it.
 */
#include "Platform/GameKit/GKGameCenterViewController.h"

#include "Platform/ServiceKit/ServicePump.h"
#include "Platform/ServiceKit/ServiceRecorder.h"

bool GKGameCenterViewController::respondsToSelector(std::string_view selector) const
{
    return selector == "leaderboardIdentifier" || selector == "leaderboardCategory" || UIViewController::respondsToSelector(selector);
}

void GKGameCenterViewController::presentationChanged(bool presented)
{
    if (!presented)
        return;
    // The identifier wins when both names are set.
    const std::string& board = m_LeaderboardIdentifier.empty() ? m_LeaderboardCategory : m_LeaderboardIdentifier;
    ServiceKit::RecordServiceCall("GameKit", "present",
                                  "view state=" + std::to_string(static_cast<long>(m_ViewState)) + " leaderboard=" + board + " timeScope=" + std::to_string(static_cast<long>(m_TimeScope)));
    NSStrong<GKGameCenterViewController> self(this);
    ServiceKit::PostServiceAnswer([self] {
        // The delegate is read when the answer runs, so clearing it before then stops the call.
        if (GKGameCenterControllerDelegate* delegate = self->m_Delegate)
            delegate->gameCenterViewControllerDidFinish(self.get());
    });
}
