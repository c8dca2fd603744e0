#pragma once
// The scopes a leaderboard load or view is asked for. Values are the platform's: scripts hand
// them over as numbers, and a number outside the list is kept and recorded as it came.

enum class GKLeaderboardTimeScope : long { Today = 0, Week = 1, AllTime = 2 };
enum class GKLeaderboardPlayerScope : long { Global = 0, FriendsOnly = 1 };
