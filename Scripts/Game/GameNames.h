#pragma once
// The game's fixed texts, one table for the scripts, the data builder, the online test server
// and the tests: scene names, preference keys, clip and track names, pool and prefab names,
// class names, log prefixes. A text the game uses is spelt here and nowhere else.
namespace GameNames
{
inline constexpr char kNamespace[] = "Game";

// --- scenes (the build list's order: "Loading" is build index 0) ------------------------------
inline constexpr char kSceneLoading[] = "Loading";
inline constexpr char kSceneHome[] = "Home";
inline constexpr char kSceneTrack[] = "Track";
inline constexpr char kSceneTrackNotch[] = "TrackNotch";
inline constexpr char kSceneBoard[] = "Board";
inline constexpr char kSceneTutorial[] = "Tutorial";
inline constexpr char kSceneTrackComplete[] = "TrackComplete";
inline constexpr char kSceneOnlineMenu[] = "OnlineMenu";
inline constexpr char kSceneOnlineMenuNotch[] = "OnlineMenuNotch";
inline constexpr const char* kScenes[] = {kSceneLoading,  kSceneHome,          kSceneTrack,      kSceneTrackNotch,      kSceneBoard,
                                          kSceneTutorial, kSceneTrackComplete, kSceneOnlineMenu, kSceneOnlineMenuNotch};
// The scene a SceneButton loads.
inline constexpr const char* kSceneButtonScene = kSceneHome;

// --- singletons ---------------------------------------------------------------------------------
// A created Singleton<T> or PersistentSingleton<T> carrier: this, then the type's qualified name.
inline constexpr char kSingletonCarrierPrefix[] = "Singleton ";
inline constexpr char kLockedSingletonDuplicates[] = "LockedSingleton: more than one instance of ";

// --- delayed tasks ------------------------------------------------------------------------------
inline constexpr int kFirstWindowId = 1340;
// The method name Spinner starts its routine by.
inline constexpr char kSpinnerRoutine[] = "Spin";

// --- preferences (integers, on only when exactly 1) ---------------------------------------------
inline constexpr char kPrefMusic[] = "MusicOn";
inline constexpr char kPrefSound[] = "SoundOn";
inline constexpr char kPrefSpare[] = "SpareOn";

// --- saved progress -----------------------------------------------------------------------------
// The saved root as one JSON text; the last text the reader refused is kept under the backup key.
inline constexpr char kPrefSaveRoot[] = "SaveRoot";
inline constexpr char kPrefSaveRootRejected[] = "SaveRoot.Rejected";
inline constexpr char kLogSaveRootRejected[] = "SaveData: the saved text under '";
// Followed by the repaired tracks and the levels they held.
inline constexpr char kLogSaveRootLevelRepaired[] = "SaveData: a saved track level outside 1..131 starts again at level 1: ";
// Followed by the switches' keys.
inline constexpr char kLogSwitchRepaired[] = "SaveData: a sound switch that held neither 0 nor 1 is on again: ";
inline constexpr char kLogSaveRootRejectedKept[] = "' could not be read, a new save begins; the text is kept under '";
inline constexpr char kLogSaveRootRejectedLost[] = "' could not be read, a new save begins; the store refused to keep the text under '";
// The online event whose body is the player's whole record.
inline constexpr char kEventProfile[] = "profile";

// The achievements, in table order: id (also the leaderboard service's identifier) and title.
struct AchievementName
{
    const char* id;
    const char* title;
};
inline constexpr AchievementName kAchievements[] = {
    {"game.track0.level10", "Track one: 10 levels"},
    {"game.track1.level10", "Track two: 10 levels"},
    {"game.track2.level10", "Track three: 10 levels"},
    {"game.track0.level30", "Track one: 30 levels"},
    {"game.track1.level30", "Track two: 30 levels"},
    {"game.track2.level30", "Track three: 30 levels"},
    {"game.track0.level50", "Track one: 50 levels"},
    {"game.track1.level50", "Track two: 50 levels"},
    {"game.track2.level50", "Track three: 50 levels"},
    {"game.track0.level80", "Track one: 80 levels"},
    {"game.track1.level80", "Track two: 80 levels"},
    {"game.track2.level80", "Track three: 80 levels"},
    {"game.track0.level100", "Track one: 100 levels"},
    {"game.track1.level100", "Track two: 100 levels"},
    {"game.track2.level100", "Track three: 100 levels"},
    {"game.track0.level120", "Track one: 120 levels"},
    {"game.track1.level120", "Track two: 120 levels"},
    {"game.track2.level120", "Track three: 120 levels"},
    {"game.track0.level130", "Track one: every level"},
    {"game.track1.level130", "Track two: every level"},
    {"game.track2.level130", "Track three: every level"},
    {"game.online.firstmatch", "First online match"},
    {"game.online.firstwin", "First online win"},
    {"game.online.wins50", "50 online wins"},
    {"game.online.wins500", "500 online wins"},
    {"game.clears.combo20", "20 combos"},
    {"game.clears.combo200", "200 combos"},
    {"game.clears.combo1000", "1000 combos"},
    {"game.shop.skins10", "10 skins"},
    {"game.points.earned100", "100 points earned"},
    {"game.points.earned1000", "1000 points earned"},
};

// The progress counters, integer preferences: the reached level per mode and two tallies per
// index under their prefixes followed by the number, the best value with its two companions,
// two flags.
inline constexpr char kPrefReachedLevelPrefix[] = "ReachedLevel";
inline constexpr char kPrefTallyAPrefix[] = "TallyA";
inline constexpr char kPrefTallyBPrefix[] = "TallyB";
inline constexpr char kPrefBest[] = "Best";
inline constexpr char kPrefBestCompanionOne[] = "BestCompanionOne";
inline constexpr char kPrefBestCompanionTwo[] = "BestCompanionTwo";
inline constexpr char kPrefFlagOne[] = "FlagOne";
inline constexpr char kPrefFlagTwo[] = "FlagTwo";

// The typed preference store: the long form's key suffixes, the string array's separator (outside
// the Base64 alphabet), the kind names and the log texts (each names the key, never a value).
inline constexpr char kPrefsLowSuffix[] = "#lo";
inline constexpr char kPrefsHighSuffix[] = "#hi";
inline constexpr char16_t kPrefsStringSeparator = u'|';
inline constexpr const char* kPrefsArrayKindNames[] = {"Floats", "Ints", "Bools", "Strings", "Vector2s", "Vector3s", "Quaternions", "Colors"};
inline constexpr char kLogPrefsCorrupt[] = "PrefsStore: corrupt data under the key ";
inline constexpr char kLogPrefsKindMismatch[] = ": the stored array is not of kind ";
inline constexpr char kLogPrefsNotBoolArray[] = ": the stored data is no bool array";
inline constexpr char kLogPrefsNotStringArray[] = ": the stored data is no string array";
inline constexpr char kLogPrefsStringRefused[] = "PrefsStore: a string array element is null or of 256 or more code units, nothing stored under the key ";
inline constexpr char kLogPrefsKind[] = ": stored kind ";

// The reflective field saver: one key per field, "<class full name>.<member kind>.<field name>".
inline constexpr char kSaverMemberKind[] = "Field";
inline constexpr char kLogSaverUnsupported[] = "ReflectivePrefsSaver: a field of an unsupported type is left out";

// --- JSON value model -------------------------------------------------------------------------
// The non-finite numbers as they are read and printed.
inline constexpr char kJsonPositiveInfinity[] = "Infinity";
inline constexpr char kJsonNegativeInfinity[] = "-Infinity";
inline constexpr char kJsonNotANumber[] = "NaN";
inline constexpr char kLogJsonStrictFormat[] = "JsonObject: strict parsing needs a text opening with '[' or '{'";
inline constexpr char kLogJsonMalformedNumber[] = "JsonObject: not a number: ";
inline constexpr char kLogJsonParseDepth[] = "JsonObject: nesting deeper than 100 levels is read as null";
inline constexpr char kLogJsonPrintDepth[] = "JsonObject: nesting deeper than 100 levels is left out of the print";
inline constexpr char kLogJsonArrayMerge[] = "JsonObject: cannot merge an array into a shorter one";
inline constexpr char kLogJsonNotAnObject[] = "JsonObject: only an object converts to a text map";
inline constexpr char kLogJsonOmittedMember[] = "JsonObject: the member '";
inline constexpr char kLogJsonOmittedMemberSuffix[] = "' is no string, number or bool and is left out of the text map";
inline constexpr char kLogJsonDuplicateMemberSuffix[] = "' occurs again and is left out of the text map";

// --- engine values as JSON -----------------------------------------------------------------------
inline constexpr char kLogEngineJsonAlreadyWritten[] = "EngineValueJson: an object met again while its own write runs is written as null";
// "<prefix><member><of><class><type><member's type>".
inline constexpr char kLogEngineJsonNullMember[] = "EngineValueJson: the member ";
inline constexpr char kLogEngineJsonNullMemberOf[] = " of ";
inline constexpr char kLogEngineJsonNullMemberType[] = " gives null and is left out; its type is ";

// --- the event-socket protocol ------------------------------------------------------------------
inline constexpr char kOnlineRootNamespace[] = "/";
inline constexpr char kLogSocketDecodeFailed[] = "OnlineClient: cannot decode the frame: ";
inline constexpr char kLogSocketEncodeFailed[] = "OnlineClient: cannot encode the packet: ";
inline constexpr char kLogEventBadCount[] = "EventParser: an event body holds one or two elements, not ";
inline constexpr char kLogEventBadNameKind[] = "EventParser: the event name is of kind ";
inline constexpr char kLogEventBadDataKind[] = "EventParser: the event data is of kind ";
inline constexpr char kLogEventBadKindMiddle[] = ", not ";
// The online client: its address suffix (after "ws://" or "wss://" and the server text), the
// handshake's connection-id member, the client events it dispatches, its warnings.
inline constexpr char kOnlineAddressSuffix[] = "/events?v=1";
inline constexpr char kOnlineConnectionIdMember[] = "id";
inline constexpr char kOnlineEventOpen[] = "open";
inline constexpr char kOnlineEventClose[] = "close";
inline constexpr char kOnlineEventError[] = "error";
inline constexpr char kOnlineEventConnected[] = "connected";
inline constexpr char kOnlineEventDisconnected[] = "disconnected";
inline constexpr char kLogOnlineEventUnreadable[] = "OnlineSession: cannot read the event ";
inline constexpr char kLogOnlineReplyUnreadable[] = "OnlineSession: cannot read the reply ";
inline constexpr char kLogOnlineHandlerFailed[] = "OnlineClient: a handler of the event failed: ";
inline constexpr char kLogOnlineDroppedFrame[] = "OnlineClient: dropped a frame it cannot read: ";
inline constexpr char kLogOnlineNoConnectionId[] = "OnlineClient: the handshake carries no connection id; closing the connection";

// --- pools and prefabs --------------------------------------------------------------------------
inline constexpr char kEffectsPool[] = "Effects";
inline constexpr char kSoundsPool[] = "Sounds";
// The one-shot audio source prefab of the sounds pool.
inline constexpr char kOneShotPrefab[] = "OneShotSource";
inline constexpr char kPoolSpawnerMissingPool[] = "PoolSpawner: no pool named ";

// --- music and effects --------------------------------------------------------------------------
inline constexpr char kTrackTheme[] = "Theme";
inline constexpr char kClipClick[] = "Click";
inline constexpr char kClipControl[] = "Control";
inline constexpr char kClipClear[] = "Clear";
inline constexpr char kClipGameOverScreen[] = "GameOverScreen";
inline constexpr char kClipLevelClearedScreen[] = "LevelClearedScreen";
inline constexpr char kClipPopup[] = "Popup";
inline constexpr char kClipGameOver[] = "GameOver";
inline constexpr char kClipLevelCleared[] = "LevelCleared";
// Log prefixes of the sound manager.
inline constexpr char kLogMutedMusic[] = "SoundManager: music is off, not playing ";
inline constexpr char kLogMutedEffect[] = "SoundManager: sound is off, not playing ";
inline constexpr char kLogUnknownTrack[] = "SoundManager: no music track named ";

// --- tween path ---------------------------------------------------------------------------------
inline constexpr char kTweenPathIndexOutOfRange[] = "TweenPath: no waypoint at that index";
inline constexpr char kTweenPathTooFewPoints[] = "TweenPath: a path needs at least two waypoints";

// --- the board ----------------------------------------------------------------------------------
// The three colour keys of pieces (compared ordinally) and, in the same order, the pop effect of
// each colour in the effects pool.
inline constexpr const char* kColourKeys[] = {"red", "yellow", "blue"};
inline constexpr const char* kPopEffects[] = {"PopRed", "PopYellow", "PopBlue"};
// Piece sprite and clip names: a single piece is key + single suffix; a linked half is linked
// prefix + key + the direction's suffix (partner right, left, below, above) + the skin part (the
// skin prefix and the skin number, none for skin 0); a monster plays the clip key + monster suffix.
inline constexpr char kPieceSingleSuffix[] = "_single";
inline constexpr char kPieceLinkedPrefix[] = "pair_";
inline constexpr const char* kPieceDirectionSuffixes[] = {"_right", "_left", "_down", "_up"};
inline constexpr char kPieceMonsterSuffix[] = "_monster";
inline constexpr char kPieceSkinPrefix[] = "_skin";
// The method the capsule controller schedules after each entry.
inline constexpr char kSpawnCapsuleMethod[] = "SpawnCapsule";
// Preferences of the score keeper and of the online quit guard.
inline constexpr char kPrefBestScore[] = "BestScore";
inline constexpr char kPrefVolume[] = "Volume";
inline constexpr char kPrefPendingPenalty[] = "PendingPenalty";
inline constexpr char kPrefPendingStake[] = "PendingStake";
// Log lines of the board.
inline constexpr char kLogBoardPrefix[] = "Board: ";
inline constexpr char kLogLevelCleared[] = "Board: level cleared";
inline constexpr char kLogGameOver[] = "Board: game over";
inline constexpr char kLogOddWidth[] = "Board: the board width is odd, the capsules enter left of the middle";
inline constexpr char kLogBadBoardSize[] = "Board: the board size is unusable, no level starts";
inline constexpr char kLogBadBackgroundSize[] = "Board: the background size is unusable, no tiles are laid";
inline constexpr char kLogLandingRefused[] = "Board: the bottle refused a landing capsule, it is discarded";
inline constexpr char kLogPrefabWithoutCell[] = "Board: the piece prefab has no BottleCell, no level starts: ";
inline constexpr char kLogNoLevelConfig[] = "Board: no level configuration, no level starts";
inline constexpr char kLogOnlineMonsters[] = "Board: online room monsters ";
inline constexpr char kLogPenaltyApplied[] = "Board: an abandoned online match costs its penalty ";
// The most slots a board may have.
inline constexpr int kMaxBoardSlots = 4096;

// The input manager's buttons the capsule input polls (keys and game-pad buttons).
inline constexpr char kButtonLeft[] = "CapsuleLeft";
inline constexpr char kButtonRight[] = "CapsuleRight";
inline constexpr char kButtonDown[] = "CapsuleDown";
inline constexpr char kButtonRotateCounterClockwise[] = "CapsuleTurnLeft";
inline constexpr char kButtonRotateClockwise[] = "CapsuleTurnRight";
// The input manager's quit axis (escape and the pad's pause button).
inline constexpr char kButtonQuit[] = "Quit";
inline constexpr const char* kCapsuleButtons[] = {kButtonLeft, kButtonRight, kButtonDown, kButtonRotateCounterClockwise,
                                                  kButtonRotateClockwise};
// Log lines of the small scene components: a sound player without a source, and a probed
// collection that holds a usable sprite (then its index).
inline constexpr char kLogSoundPlayerNoSource[] = "SoundPlayer: no AudioSource on the object; nothing will play";
inline constexpr char kLogCollectionSpriteUsable[] = "CollectionSpriteProbe: the collection holds a usable sprite at index ";
// --- development aids ---------------------------------------------------------------------------
// The frame-rate display's text (one float argument) and its line when it has no display.
inline constexpr char kFpsFormat[] = "%.0f FPS";
inline constexpr char kLogFpsWithoutDisplay[] = "FpsCounter: no display assigned, the counter switches itself off";
// --- online rooms -------------------------------------------------------------------------------
// A room key: this prefix (one underscore, at its end), then creator id, monsters, stake level,
// player count and room code, separated by underscores.
inline constexpr char kRoomPrefix[] = "room_";

// --- text utilities -----------------------------------------------------------------------------
// A query text: the prefix, then key, pair separator, value, pairs joined by the list separator.
inline constexpr char kQueryPrefix[] = "?";
inline constexpr char kQueryPairSeparator[] = "=";
inline constexpr char kQueryListSeparator[] = "&";
// Clock texts: {0} hours, {1} minutes, {2} seconds (FormatMs: {0} minutes, {1} seconds), each two
// digits.
inline constexpr char kFormatHms[] = "{0}:{1}:{2}";
inline constexpr char kFormatHmsDouble[] = "{0}h {1}m {2}s";
inline constexpr char kFormatMs[] = "{0}:{1}";
// Appended to the folder that holds the application bundle.
inline constexpr char kStorageFolderSuffix[] = "/Documents";
// One match per field of a CSV line: an empty field before a comma, a quoted field (group 1,
// doubled quotes inside) or a plain one (group 2), then its comma.
inline constexpr char kCsvFieldPattern[] = R"re((?:(?=,)|"((?:[^"]|"")+)"|([^,\r\n]+)),?)re";
inline constexpr char kCsvLineSeparator[] = "\n";
inline constexpr char kCsvCellSeparator[] = "|";
inline constexpr char kCsvEscape[] = "\"\"";
inline constexpr char kCsvEscapeReplacement[] = "\"";

// --- advertising --------------------------------------------------------------------------------
// The two ad networks' names in the rewarded rotation.
inline constexpr char kNetworkMobileAds[] = "MobileAds";
inline constexpr char kNetworkEngineAds[] = "EngineAds";
// The screens' banner keys (the board's is also the requests' keyword) and the placement keys.
inline constexpr char kBannerKeyHome[] = "home";
inline constexpr char kBannerKeyTrack[] = "track";
inline constexpr char kBannerKeyBoard[] = "game";
inline constexpr char kBannerKeyTrackComplete[] = "trackComplete";
inline constexpr char kBannerKeyOnlineMenu[] = "onlineMenu";
inline constexpr const char* kBannerKeys[] = {kBannerKeyHome, kBannerKeyTrack, kBannerKeyBoard, kBannerKeyTrackComplete, kBannerKeyOnlineMenu};
inline constexpr char kPlacementLoading[] = "loading";
inline constexpr char kPlacementPause[] = "pause";
inline constexpr char kPlacementSettings[] = "settings";
inline constexpr char kPlacementGameOver[] = "gameOver";
inline constexpr char kPlacementLevelEnd[] = "levelEnd";
inline constexpr char kPlacementHome[] = "home";
inline constexpr const char* kPlacementKeys[] = {kPlacementLoading, kPlacementPause, kPlacementSettings, kPlacementGameOver, kPlacementLevelEnd, kPlacementHome};
// The ad requests' extra pair and the rewarded request's two test devices.
inline constexpr char kAdExtraKey[] = "contentRating";
inline constexpr char kAdExtraValue[] = "everyone";
inline constexpr const char* kAdTestDevices[] = {"test-device-simulator", "test-device-phone"};
// The engine ads client's placement of rewarded shows.
inline constexpr char kEngineAdsRewardedPlacement[] = "rewardedVideo";
// Log lines of the advertising service ("<prefix><unit id>", "<prefix><error>", "<prefix><key or
// network><separator><count>").
inline constexpr char kLogAdsSeparator[] = " -> ";
inline constexpr char kLogAdsBannerRequest[] = "Ads: banner requested for unit ";
inline constexpr char kLogAdsInterstitialRequest[] = "Ads: interstitial requested for unit ";
inline constexpr char kLogAdsRewardedRequest[] = "Ads: rewarded ad requested for unit ";
inline constexpr char kLogAdsBannerLoaded[] = "Ads: banner loaded";
inline constexpr char kLogAdsBannerFailed[] = "Ads: banner failed to load: ";
inline constexpr char kLogAdsBannerOpening[] = "Ads: banner opening";
inline constexpr char kLogAdsBannerClosed[] = "Ads: banner closed";
inline constexpr char kLogAdsBannerLeaving[] = "Ads: banner leaving the application";
inline constexpr char kLogAdsInterstitialLoaded[] = "Ads: interstitial loaded";
inline constexpr char kLogAdsInterstitialFailed[] = "Ads: interstitial failed to load: ";
inline constexpr char kLogAdsInterstitialOpening[] = "Ads: interstitial opening";
inline constexpr char kLogAdsInterstitialClosed[] = "Ads: interstitial closed";
inline constexpr char kLogAdsInterstitialLeaving[] = "Ads: interstitial leaving the application";
inline constexpr char kLogAdsRewardedLoaded[] = "Ads: rewarded ad loaded";
inline constexpr char kLogAdsRewardedFailed[] = "Ads: rewarded ad failed to load: ";
inline constexpr char kLogAdsRewardedOpening[] = "Ads: rewarded ad opening";
inline constexpr char kLogAdsRewardedShowFailed[] = "Ads: rewarded ad failed to show: ";
inline constexpr char kLogAdsRewardedClosed[] = "Ads: rewarded ad closed";
inline constexpr char kLogEngineAdsFailed[] = "Ads: the engine ads client failed to show";
inline constexpr char kLogAdsPlacementRestart[] = "Ads: placement restarts ";
inline constexpr char kLogAdsRotationSpent[] = "Ads: rewarded rotation spent ";
inline constexpr char kLogAdsRotationRefill[] = "Ads: rewarded rotation refilled ";

// --- start-up services --------------------------------------------------------------------------
// The default configuration, a text asset among the resources.
inline constexpr char kDefaultConfigResource[] = "Config/DefaultGameConfig";
// The method the start-up services start their retry loop by.
inline constexpr char kStartupRetryLoop[] = "RetryLoop";
inline constexpr char kLogStartupRefusedAddress[] = "StartupServices: refused the address ";
inline constexpr char kLogStartupRefusedServer[] = "StartupServices: refused the configuration's server ";
inline constexpr char kLogStartupBadConfig[] = "StartupServices: the configuration is not usable: ";
inline constexpr char kLogStartupDefaultConfig[] = "StartupServices: the default configuration applies";
inline constexpr char kLogStartupConnecting[] = "StartupServices: connecting the online client to ";
// Followed by the push player id (the push token is never logged).
inline constexpr char kLogStartupPushPlayer[] = "StartupServices: push player id ";
// Followed by the posted fields, " key=value" each.
inline constexpr char kLogWebPost[] = "WebRequester: posting";
// The board data's ad-unit ids and engine ads game id (settings of the build; the stand-ins only
// record them).
inline constexpr char kAdAppId[] = "trelm-game-app";
inline constexpr char kAdBannerUnit[] = "trelm-game-banner";
inline constexpr char kAdInterstitialUnit[] = "trelm-game-interstitial";
inline constexpr char kAdRewardedUnit[] = "trelm-game-rewarded";
inline constexpr char kEngineAdsGameId[] = "trelm-game-engine-ads";

// --- social services ----------------------------------------------------------------------------
// The social client's read permissions, in the order asked, and the profile query.
inline constexpr const char* kFacebookReadPermissions[] = {"public_profile", "email"};
inline constexpr char kFacebookProfileQuery[] = "me?fields=name";
// Followed by the failure's message.
inline constexpr char kLogFacebookProfileFailed[] = "FacebookManager: cannot read the profile: ";
inline constexpr char kLogStoreReviewAsk[] = "StoreReview: asking for a rating";
// The leaderboard view's time scope of all time.
inline constexpr int kLeaderboardAllTime = 2;

// --- remote pictures ----------------------------------------------------------------------------
// The download's texture until the image replaces it: 4 x 4 of texture format 32 (a 4-bit block
// format; its pixels are the engine's initial ones, which the script API cannot set).
inline constexpr int kPictureSize = 4;
inline constexpr int kPictureFormat = 32;

// --- web utility --------------------------------------------------------------------------------
// A path: base, separator, segment(s) joined by the separator, ending. A parameter: the first
// form until the URL holds the query mark, then the follow-up form; then the text or number.
inline constexpr char kWebPathSeparator[] = "/";
inline constexpr char kWebPathEnding[] = "";
inline constexpr char kWebQueryMark[] = "?";
inline constexpr char kWebParamFirst[] = "?";
inline constexpr char kWebParamNext[] = "&";
inline constexpr char kWebParamEnding[] = "";
inline constexpr char kWebNumberA[] = "a=";
inline constexpr char kWebNumberB[] = "b=";
// Followed by the failure's text.
inline constexpr char kLogWebSendFailed[] = "WebUtil: the reply handler failed: ";
inline constexpr char kLogWebPutDone[] = "WebUtil: upload done";

// --- popups and screens -------------------------------------------------------------------------
// The layer of the UI's objects, which only the UI camera draws.
inline constexpr int kLayerUI = 5;
// The HUD's level text: the level, this separator, the number of levels.
inline constexpr char kHudSeparator[] = " / ";
// The end screens' and rows' label texts: prefix and number (and the seconds' unit).
inline constexpr char kLabelScorePrefix[] = "Score ";
inline constexpr char kLabelTimePrefix[] = "Time ";
inline constexpr char kLabelLevelPrefix[] = "Level ";
inline constexpr char kLabelSecondsSuffix[] = " s";
inline constexpr char kLabelWinsPrefix[] = "Wins ";
inline constexpr char kLabelLossesPrefix[] = "Losses ";
// The settings switches' knob sprites of the UI atlas.
inline constexpr char kKnobOnSprite[] = "knob_on";
inline constexpr char kKnobOffSprite[] = "knob_off";
// The rankings' request event and its payload's member.
inline constexpr char kEventLeaderboard[] = "leaderboard";
// A player's picture: "{0}" stands for the percent-encoded id (a reserved name that never
// resolves; the tests point it at their own server).
inline constexpr char kAvatarPattern[] = "https://avatars.trelm.invalid/{0}.png";
// The flag sprites among the resources: the prefix and the lower-case country code, or the
// default flag.
inline constexpr char kFlagPrefix[] = "Flags/";
inline constexpr char kFlagDefault[] = "Flags/default";
// The game's store page, which the store-link popup opens.
inline constexpr char kStoreLink[] = "https://store.trelm.invalid/game";

// --- menus and first run ------------------------------------------------------------------------
// The loading bar's label: prefix, the percent, suffix.
inline constexpr char kLoadingPercentPrefix[] = "Loading ";
inline constexpr char kLoadingPercentSuffix[] = "%";
// The loading screen's test identity (a development switch of the scene data).
inline constexpr char kTestUserId[] = "test-user-0001";
inline constexpr char kTestUserName[] = "Test Player";
inline constexpr char kTestCountryCode[] = "NZ";
// The menu settings' reset: the message popup's texts, the scene loaded after it.
inline constexpr char kResetTitle[] = "Reset progress";
inline constexpr char kResetQuestion[] = "Every track starts again at level 1. Points and skins stay. Reset?";
inline constexpr const char* kSceneAfterReset = kSceneHome;
// The titles of the three tracks.
inline constexpr const char* kTrackTitles[] = {"Easy track", "Medium track", "Fast track"};
// The track ranking panel's two requests: the level ranking (a list) and the player's own rank.
inline constexpr char kEventTopLevels[] = "topLevels";
inline constexpr char kEventOwnRank[] = "ownRank";
// The shop: the message when the points do not reach, the achievement a purchase advances.
inline constexpr char kNotEnoughPoints[] = "Not enough points. Win online matches to earn more!";
inline constexpr char kShopAchievement[] = "game.shop.skins10";
// The more-games popup's share (with kStoreLink) and the skin it earns.
inline constexpr char kShareTitle[] = "A falling-capsule puzzle";
inline constexpr char kShareDescription[] = "Clear the monsters with coloured capsules.";
inline constexpr int kShareSkin = 2;
// The promotion gallery's waiting routine and its refusal of an address that is not https.
inline constexpr char kGalleryWaitRoutine[] = "WaitForPromotions";
inline constexpr char kLogPromotionRefusedAddress[] = "PromotionTile: refused the store address ";
// --- end of menus and first run -----------------------------------------------------------------

// --- the demo behaviours ------------------------------------------------------------------------
inline constexpr char kSpawnerClass[] = "Spawner";
// The scene object Game.Spawner clones.
inline constexpr char kSpawnTemplate[] = "Capsule";
inline constexpr char kMeshRewriterClass[] = "MeshRewriter";
// The player runs' saved-progress probe (test data only).
inline constexpr char kSaveProbeClass[] = "SaveProbe";
// The player runs' probe of the animation module's script image (test data only).
inline constexpr char kAnimationApiProbeClass[] = "AnimationApiProbe";
// The player runs' probe of the analytics script API (test data only).
inline constexpr char kAnalyticsProbeClass[] = "AnalyticsProbe";
// The player runs' probe of the XR script image (test data only).
inline constexpr char kXRProbeClass[] = "XRProbe";
// The player runs' probe of XR input through the legacy and the new input system (test data
// only), and the input manager's axes it reads: joystick axis 9 (the right hand's trigger) and
// axis 2 (both triggers combined), of any joystick.
inline constexpr char kXRInputProbeClass[] = "XRInputProbe";
inline constexpr char kXRRightTriggerAxis[] = "XR Right Trigger";
inline constexpr char kXRTriggerAxis[] = "XR Trigger";
inline constexpr int kXRRightTriggerJoystickAxis = 9;
inline constexpr int kXRTriggerJoystickAxis = 2;
// The animation scenes' behaviour.
inline constexpr char kAnimationProbeClass[] = "AnimationProbe";
// The animator-states scene's behaviour and the parameters it drives.
inline constexpr char kAnimatorDriverClass[] = "AnimatorDriver";
inline constexpr char kAnimatorSpeedParameter[] = "speed";
inline constexpr char kAnimatorJumpTrigger[] = "jump";
// The humanoid scene's behaviour.
inline constexpr char kHumanoidIKClass[] = "HumanoidIK";
// The particle scenes' behaviour.
inline constexpr char kParticleStateProbeClass[] = "ParticleStateProbe";
// The lit scenes' behaviours.
inline constexpr char kLightDimmerClass[] = "LightDimmer";
inline constexpr char kImageEffectBlitClass[] = "ImageEffectBlit";
inline constexpr char kDepthTextureRequestClass[] = "DepthTextureRequest";
inline constexpr char kCommandBufferEffectsClass[] = "CommandBufferEffects";
inline constexpr char kStepMoverClass[] = "StepMover";
// The GL scene's behaviour.
inline constexpr char kGLLinesClass[] = "GLLines";
// The lines scene's behaviour.
inline constexpr char kCircleMoverClass[] = "CircleMover";
// The line-colours scene's behaviour.
inline constexpr char kLineColourSetterClass[] = "LineColourSetter";
// The visualiser-lines scene's behaviour.
inline constexpr char kVisualiserLinesClass[] = "VisualiserLines";
// The networked visualiser scenes' session behaviour.
inline constexpr char kNetVisualiserSessionClass[] = "NetVisualiserSession";
// The streaming scene's behaviour.
inline constexpr char kStreamingCameraMoverClass[] = "StreamingCameraMover";
// The player runs' online-client probe (test data only).
inline constexpr char kOnlineProbeClass[] = "OnlineProbe";
// The player run's legacy request probe (test data only).
inline constexpr char kWebFetchClass[] = "WebFetch";
inline constexpr char kBoardPainterClass[] = "BoardPainter";
// The sprite-switch kit scene's behaviour.
inline constexpr char kSpriteSwitcherClass[] = "SpriteSwitcher";
// The sprite-visibility kit scene's behaviour.
inline constexpr char kVisibilityLoggerClass[] = "VisibilityLogger";
// The widget-labels kit scene's behaviour.
inline constexpr char kScoreCounterClass[] = "ScoreCounter";
// The widget-panels kit scene's widget.
inline constexpr char kWidgetSwatchClass[] = "WidgetSwatch";
inline constexpr char kWidgetArrangerClass[] = "WidgetArranger";
inline constexpr char kWidgetEventPrinterClass[] = "WidgetEventPrinter";
inline constexpr char kPhysicsTapperClass[] = "PhysicsTapper";
// The mouse-events kit scene's behaviour.
inline constexpr char kMouseProbeClass[] = "MouseProbe";
// The ui-events canvas scene's behaviour.
inline constexpr char kUIEventLoggerClass[] = "UIEventLogger";
// The canvas-text canvas scene's behaviour.
inline constexpr char kCanvasTextDrawerClass[] = "CanvasTextDrawer";
// The canvas-button canvas scene's behaviour.
inline constexpr char kTapCounterClass[] = "TapCounter";
// The canvas-navigation canvas scene's behaviour.
inline constexpr char kSelectionLoggerClass[] = "SelectionLogger";
// The canvas-animator canvas scene's behaviour.
inline constexpr char kAnimatorStateLoggerClass[] = "AnimatorStateLogger";
// The canvas-input canvas scene's behaviour and its end-edit listener.
inline constexpr char kEchoFieldClass[] = "EchoField";
inline constexpr char kEchoFieldEcho[] = "Echo";
inline constexpr char kTriggerTinterClass[] = "TriggerTinter";
inline constexpr char kKinematicMoverClass[] = "KinematicMover";
// The game-center kit scene's behaviour.
inline constexpr char kGameCenterCallerClass[] = "GameCenterCaller";
inline constexpr char kMenuPlayClass[] = "MenuPlay";
// The widget-effects kit scene's behaviour.
inline constexpr char kCollectionFillerClass[] = "CollectionFiller";
// The game mixer's exposed parameter the volume slider sets: a linear gain 0..1 on the master
// group, 1 by default.
inline constexpr char kVolumeParameter[] = "GameVolume";
// --- online play --------------------------------------------------------------------------------
// The event server's protocol, shared with the test server. A reply to "<event>" with index 0
// comes as "<event>:reply", with index n >= 1 as "<event>:reply:<n>"; a subscription is kept
// once per "<event>:<index>".
inline constexpr char kReplySeparator[] = ":";
inline constexpr char kReplySuffix[] = ":reply";
inline constexpr char kReplyIndexSuffix[] = ":reply:";
// Events the client sends.
inline constexpr char kEventCreateRoom[] = "createRoom";
inline constexpr char kEventQuickMatch[] = "quickMatch";
inline constexpr char kEventJoinRoom[] = "joinRoom";
inline constexpr char kEventJoinByCode[] = "joinByCode";
inline constexpr char kEventLeaveRoom[] = "leaveRoom";
inline constexpr char kEventRoomList[] = "roomList";
inline constexpr char kEventChatSend[] = "chatSend";
inline constexpr char kEventChatHistoryRequest[] = "chatHistoryRequest";
inline constexpr char kEventUserList[] = "userList";
inline constexpr char kEventInvite[] = "invite";
inline constexpr char kEventCount[] = "count";
inline constexpr char kEventWin[] = "win";
inline constexpr char kEventLoss[] = "loss";
inline constexpr char kEventMatchEnd[] = "matchEnd";
inline constexpr char kEventQuickMessage[] = "quickMessage";
// Events the server sends: the chat, the two match starts (the room's players; the room's key
// and players), the two notices, the opponent's results and count, its quick messages, an
// invitation.
inline constexpr char kEventChatHistory[] = "chatHistory";
inline constexpr char kEventChatMessage[] = "chatMessage";
inline constexpr char kEventMatchStart[] = "matchStart";
inline constexpr char kEventMatchStartKeyed[] = "matchStartKeyed";
inline constexpr char kEventRoomFull[] = "roomFull";
inline constexpr char kEventRoomGone[] = "roomGone";
inline constexpr char kEventOpponentWon[] = "opponentWon";
inline constexpr char kEventPlayerUpdate[] = "playerUpdate";
inline constexpr char kEventOpponentLost[] = "opponentLost";
inline constexpr char kEventOpponentLeft[] = "opponentLeft";
inline constexpr char kEventQuickMessageRelay[] = "quickMessageRelay";
inline constexpr char kEventInvitation[] = "invitation";
// The number of players of every room.
inline constexpr int kRoomPlayers = 2;
// The chat history the server keeps and sends.
inline constexpr int kChatHistoryLength = 50;
// Log lines and notices of the online session.
inline constexpr char kLogOnlineConnected[] = "OnlineSession: connected as ";
inline constexpr char kLogOnlineDisconnected[] = "OnlineSession: disconnected";
inline constexpr char kLogMatchStartRefused[] = "OnlineSession: refused a match start that is not two distinct players in a well-formed room: ";
inline constexpr char kNoticeTitle[] = "Online";
inline constexpr char kNoticeRoomFull[] = "The room is full.";
inline constexpr char kNoticeRoomGone[] = "The room no longer exists.";
// The room screens' texts.
inline constexpr char kLabelRoomCodePrefix[] = "Room code ";
inline constexpr char kLabelMonstersPrefix[] = "Monsters ";
inline constexpr const char* kStakeTexts[] = {"Stake: low", "Stake: medium", "Stake: high"};
inline constexpr char kLabelPointsLostPrefix[] = "Points -";
inline constexpr char kLabelRewardPrefix[] = "Reward +";
inline constexpr char kLabelWinRatePrefix[] = "Win rate ";
inline constexpr char kLabelWinRateSuffix[] = "%";
inline constexpr char kTextWinner[] = "Winner";
inline constexpr char kTextOtherPlayer[] = "Player";
inline constexpr char kMessageWaitingForRoom[] = "You are already waiting in a room.";
inline constexpr char kMessageSignInNeeded[] = "Sign in to play online.";
inline constexpr char kMessageAlreadyInRoom[] = "You are already in a room.";
inline constexpr char kMessageInviteNeedsRoom[] = "Create a room first, then invite.";
// "<before code><code><before name><name><after name>".
inline constexpr char kInviteBeforeCode[] = "Join my room ";
inline constexpr char kInviteBeforeName[] = " - ";
inline constexpr char kInviteAfterName[] = " invites you";
inline constexpr char kInvitationShare[] = "Play online with me!";
// The chat: the sticker images' name prefix, the sticker line's text.
inline constexpr char kStickerPrefix[] = "sticker_";
inline constexpr char kStickerLineText[] = "[sticker]";
// The achievements an online match advances (ids of the table above): each match, each win,
// and by the points a win rewards.
inline constexpr const char* kOnlineMatchAchievements[] = {"game.online.firstmatch"};
inline constexpr const char* kOnlineWinAchievements[] = {"game.online.firstwin", "game.online.wins50", "game.online.wins500"};
inline constexpr const char* kOnlinePointsAchievements[] = {"game.points.earned100", "game.points.earned1000"};
// The fourteen quick messages, by index.
inline constexpr const char* kQuickPhrases[] = {"Hello!",    "Good luck!", "Nice move!", "Oops!",     "Hurry up!", "Well played!", "Wow!",
                                                "Thanks!",   "Sorry!",     "Too easy!",  "Come on!", "Not bad!",  "Almost!",      "Good game!"};
} // namespace GameNames
