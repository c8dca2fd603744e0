#pragma once
// The fixed texts of the social classes: placeholders and defaults of the data classes, the
// separators and labels of their ToString forms, and the platform's log lines.

namespace TrelmEngine::SocialPlatforms::Texts
{
// Placeholders of a profile nobody filled in and of a leaderboard nobody named.
inline constexpr char kPlaceholderUserName[] = "Uninitialized";
inline constexpr char kPlaceholderUserID[] = "0";
inline constexpr char kPlaceholderLeaderboard[] = "unassigned";
inline constexpr char kDefaultAchievementID[] = "unknown";
inline constexpr char kDefaultFormattedValue[] = "0";

inline constexpr char kSeparator[] = " - ";
inline constexpr char kRankLabel[] = "Rank: '";
inline constexpr char kValueLabel[] = "' Value: '";
inline constexpr char kScoreLeaderboardLabel[] = "' Category: '";
inline constexpr char kScoreUserLabel[] = "' PlayerID: '";
inline constexpr char kDateLabel[] = "' Date: '";
inline constexpr char kLabelEnd[] = "'";

inline constexpr char kIDLabel[] = "ID: '";
inline constexpr char kTitleLabel[] = "' Title: '";
inline constexpr char kLoadingLabel[] = "' Loading: '";
inline constexpr char kRangeFromLabel[] = "' Range: [";
inline constexpr char kRangeCountLabel[] = ",";
inline constexpr char kMaxRangeLabel[] = "] MaxRange: '";
inline constexpr char kScoresLabel[] = "' Scores: '";
inline constexpr char kUserScopeLabel[] = "' UserScope: '";
inline constexpr char kTimeScopeLabel[] = "' TimeScope: '";
inline constexpr char kUserFilterLabel[] = "' UserFilter: '";

// Log lines of the Game Center platform.
inline constexpr char kNotAuthenticated[] = "Game Center: the local user is not authenticated, the request is not sent";
inline constexpr char kIndexOutsideProfiles[] = "Game Center: a profile index outside the loaded profiles";
inline constexpr char kImageIndexOutsideProfiles[] = "Game Center: an image index outside the loaded profiles";
inline constexpr char kImageNotStored[] = "Game Center: the image is not stored";
inline constexpr char kIndexOutsideDescriptions[] = "Game Center: an image index outside the loaded achievement descriptions";
inline constexpr char kNoAchievementDescriptions[] = "Game Center: no achievement descriptions came back";
inline constexpr char kNoAchievements[] = "Game Center: no achievements came back";
} // namespace TrelmEngine::SocialPlatforms::Texts
