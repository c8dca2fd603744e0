#pragma once
// A script object that records the Game Center answers it is handed as callbacks, for the back
// end's tests through the real social classes.
#include "Platform/Tarnix/Object.h"

#include <string>
#include <vector>

namespace Tarnix
{
class String;
template<class T> class ArrayOf;
}

namespace TrelmEngine::SocialPlatforms
{
class AchievementDescription;
class Achievement;
class Score;
class UserProfile;
}

namespace GameCenterTest
{
class AnswerRecorder : public Tarnix::Object
{
    TARNIX_CLASS(AnswerRecorder, Tarnix::Object)
public:
    void OnSuccess(bool success);
    void OnAuthenticate(bool success, Tarnix::String* error);
    void OnUsers(Tarnix::ArrayOf<TrelmEngine::SocialPlatforms::UserProfile*>* users);
    void OnDescriptions(Tarnix::ArrayOf<TrelmEngine::SocialPlatforms::AchievementDescription*>* descriptions);
    void OnAchievements(Tarnix::ArrayOf<TrelmEngine::SocialPlatforms::Achievement*>* achievements);
    void OnScores(Tarnix::ArrayOf<TrelmEngine::SocialPlatforms::Score*>* scores);

    // One line per answer, in arrival order: "success 1", "authenticate 0 <error or (null)>",
    // "users 3", "descriptions 3", "achievements 2 <id>=<percent> ...", "scores 1 <value>".
    static std::vector<std::string>& Answers();
};

// The recorder's delegates of the social callback classes (a new recorder for each).
Tarnix::Object* NewCallback(Tarnix::Class* callbackClass, const char* method);

void RegisterGameCenterTestScripts();
} // namespace GameCenterTest
