/*
 * Turns script callbacks into text lines that a test can compare. NewCallback binds a delegate to
 * a fresh recorder object, and when that delegate is called, the recorder's method appends one
 * line to a list shared by all recorders. RegisterGameCenterTestScripts gives the script runtime
 * the class and the method names that NewCallback looks up.
 */
#include "PlatformDependent/iPhonePlayer/GameCenterTestScripts.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/GameCenter/SocialData.h"

#include <cstdio>

namespace GameCenterTest
{
namespace SP = TrelmEngine::SocialPlatforms;

std::vector<std::string>& AnswerRecorder::Answers()
{
    // Static, so lines outlast the recorder that wrote them and stay until a caller clears the
    // list.
    static std::vector<std::string> s_Answers;
    return s_Answers;
}

void AnswerRecorder::OnSuccess(bool success) { Answers().push_back(std::string("success ") + (success ? "1" : "0")); }

void AnswerRecorder::OnAuthenticate(bool success, Tarnix::String* error)
{
    // The literal (null) tells a missing error from an empty one, which leaves the line ending in
    // a space.
    Answers().push_back(std::string("authenticate ") + (success ? "1 " : "0 ") + (error != nullptr ? Tarnix::Utf8Of(error) : "(null)"));
}

void AnswerRecorder::OnUsers(Tarnix::ArrayOf<SP::UserProfile*>* users) { Answers().push_back("users " + std::to_string(users->GetLength())); }

void AnswerRecorder::OnDescriptions(Tarnix::ArrayOf<SP::AchievementDescription*>* descriptions)
{
    Answers().push_back("descriptions " + std::to_string(descriptions->GetLength()));
}

void AnswerRecorder::OnAchievements(Tarnix::ArrayOf<SP::Achievement*>* achievements)
{
    std::string line = "achievements " + std::to_string(achievements->GetLength());
    for (int32_t i = 0; i < achievements->GetLength(); ++i)
    {
        char percent[32];
        // %g drops trailing zeros and keeps six significant digits: 50.0 gives 50 and 33.333333
        // gives 33.3333.
        std::snprintf(percent, sizeof(percent), "%g", (*achievements)[i]->GetPercentCompleted());
        line += " " + Tarnix::Utf8Of((*achievements)[i]->GetID()) + "=" + percent;
    }
    Answers().push_back(line);
}

void AnswerRecorder::OnScores(Tarnix::ArrayOf<SP::Score*>* scores)
{
    std::string line = "scores " + std::to_string(scores->GetLength());
    for (int32_t i = 0; i < scores->GetLength(); ++i)
        line += " " + std::to_string((*scores)[i]->GetValue());
    Answers().push_back(line);
}

Tarnix::Object* NewCallback(Tarnix::Class* callbackClass, const char* method)
{
    Tarnix::Object* recorder = AnswerRecorder::StaticClass()->NewObject();
    const Tarnix::Method* target = nullptr;
    // The lookup needs a parameter count, which the caller does not give, so 0, 1 and 2 are tried
    // in turn: OnSuccess is found at 1, OnAuthenticate at 2. A method with more parameters needs a
    // higher limit.
    for (int parameters = 0; parameters <= 2 && target == nullptr; ++parameters)
        target = AnswerRecorder::StaticClass()->FindOwnMethod(method, parameters);
    return Tarnix::Delegate::Create(callbackClass, recorder, target);
}

void RegisterGameCenterTestScripts()
{
    Tarnix::ClassBuilder<AnswerRecorder>(Tarnix::Image::Find(Tarnix::kGameImageFileName), "Game", "AnswerRecorder")
        .Method("OnSuccess", &AnswerRecorder::OnSuccess)
        .Method("OnAuthenticate", &AnswerRecorder::OnAuthenticate)
        .Method("OnUsers", &AnswerRecorder::OnUsers)
        .Method("OnDescriptions", &AnswerRecorder::OnDescriptions)
        .Method("OnAchievements", &AnswerRecorder::OnAchievements)
        .Method("OnScores", &AnswerRecorder::OnScores);
}
} // namespace GameCenterTest
