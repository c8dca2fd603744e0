#pragma once
// Small scripts the screens share. CountUpLabel shows an integer that counts towards its target
// by `step` a frame (or at once). QuitHandler ends the application on Escape or on a configured
// input axis, the cursor shown first. ModeResultCache keeps the server's ranking replies and lists
// per single-player mode for the whole process. StoreRatingTrigger asks for the store's rating
// prompt once a run, after the configured number of finished games. Main thread.
#include "Scripts/Game/Shell/Singletons.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class List;
} // namespace Tarnix

namespace Oxbel
{
class UILabel;
}

namespace Game
{
class AppData;

class CountUpLabel : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(CountUpLabel, TrelmEngine::MonoBehaviour)
public:
    // The target; shown at once when it is 0, when step is 0 or when immediate.
    void SetValue(int32_t value, bool immediate);
    void SetCaption(Tarnix::String* text);
    // One step towards the target, the overshoot clamped.
    void Update();

    Oxbel::UILabel* captionLabel;
    Oxbel::UILabel* valueLabel;
    int32_t step;
    int32_t current;
    int32_t target;

private:
    void Show();
};

class QuitHandler : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(QuitHandler, TrelmEngine::MonoBehaviour)
public:
    void Ctor();
    // Whether the axis exists: read once; an unknown axis (the input's ArgumentException) is
    // none, any other failure goes on.
    void Start();
    void Update();
    void Quit();

    bool quitOnEscape;
    Tarnix::String* quitAxisName;
    bool axisAvailable;
};

// A ranking reply: the records in rank order.
class LeaderboardReply : public Tarnix::Object
{
    TARNIX_CLASS(LeaderboardReply, Tarnix::Object)
public:
    Tarnix::List<AppData*>* entries;
};

// The player's own ranking reply: one record.
class OwnRankReply : public Tarnix::Object
{
    TARNIX_CLASS(OwnRankReply, Tarnix::Object)
public:
    AppData* entry;
};

class ModeResultCache : public Tarnix::Object
{
    TARNIX_CLASS(ModeResultCache, Tarnix::Object)
public:
    static void TypeInitializer();

    // The current mode's slot (modes 0 to 2); other modes get null and store nothing.
    static LeaderboardReply* GetTopList();
    static void SetTopList(LeaderboardReply* reply);
    static OwnRankReply* GetOwnRank();
    static void SetOwnRank(OwnRankReply* reply);
    static bool GetModeFlag();
    static void SetModeFlag(bool value);
    // The current mode's list, null in other modes.
    static Tarnix::List<AppData*>* CurrentList();
    // Empties the mode lists and the online list; flags, replies and the highlight stay.
    static void ClearLists();
    // Back to a process's start (tests).
    static void ResetStatics();

    static inline Tarnix::ArrayOf<Tarnix::List<AppData*>*>* modeLists = nullptr;
    static inline Tarnix::List<AppData*>* onlineList = nullptr;
    static inline Tarnix::ArrayOf<bool>* modeFlags = nullptr;
    static inline Tarnix::ArrayOf<LeaderboardReply*>* topListReplies = nullptr;
    static inline Tarnix::ArrayOf<OwnRankReply*>* ownRankReplies = nullptr;
    static inline AppData* highlightedRecord = nullptr;
};

class StoreRatingTrigger : public Singleton<StoreRatingTrigger>
{
    TARNIX_CLASS(StoreRatingTrigger, Singleton<StoreRatingTrigger>)
public:
    // Checks every frame: the prompt is asked for once, when due.
    void Update() override;
    static void CheckPrompt();

    static inline int32_t finishedGames = 0;
    static inline bool promptShown = false;
};

void RegisterScreenCounters(Tarnix::Image* game);
} // namespace Game
