#pragma once
// The internal calls of the Game Center platform and its leaderboard requests
// (TrelmEngine.SocialPlatforms.GameCenter): each starts work in the platform's Game Center back
// end, whose answers reach the script classes later. Without a back end the queries answer false
// or "" and the requests do nothing. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetGameCenterBindings();
