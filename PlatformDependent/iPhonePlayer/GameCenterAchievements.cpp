// Achievements: descriptions with their images, the player's achievements (kept as the cache
// progress reports consult), progress reports, the reset and the achievements view.
#include "Modules/GameCenter/GameCenterScriptingClasses.h"
#include "PlatformDependent/iPhonePlayer/GameCenterBackEnd.h"

#include "Platform/Foundation/NSError.h"
#include "Platform/GameKit/GKAchievement.h"
#include "Platform/GameKit/GKAchievementDescription.h"
#include "Platform/GameKit/GKGameCenterViewController.h"
#include "Platform/UIKit/UIImage.h"
#include "PlatformDependent/iPhonePlayer/GameCenterDelivery.h"
#include "PlatformDependent/iPhonePlayer/GameCenterTextures.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <map>
#include <memory>
#include <optional>

namespace GameCenter
{
namespace
{
// The script records GcAchievementDescriptionData and GcAchievementData.
struct AchievementDescriptionRecord
{
    // Five 8-byte pointers and two 4-byte integers give the 48 bytes asserted below. The record is
    // handed to the script side by address, so the order and widths of its fields must match the
    // script's own record.
    ScriptingStringPtr identifier;
    ScriptingStringPtr title;
    ScriptingObjectPtr image;
    ScriptingStringPtr achievedDescription;
    ScriptingStringPtr unachievedDescription;
    int32_t hidden;
    int32_t points;
};
static_assert(sizeof(AchievementDescriptionRecord) == 48);

struct AchievementRecord
{
    ScriptingStringPtr identifier;
    double percentComplete;
    int32_t completed;
    int32_t hidden;
    int32_t lastReportedDate;
};
// 8 + 8 + 3 * 4 is 28 bytes, which the double's alignment rounds up to 32. LoadAchievements uses
// this size as the array's element stride.
static_assert(sizeof(AchievementRecord) == 32);

typedef std::map<std::string, NSStrong<GKAchievement>> AchievementCache;

struct State
{
    // Unset means no load has succeeded yet, which makes ReportProgress load first. A player
    // without achievements still leaves an empty map here, so later reports do not load again.
    std::optional<AchievementCache> cache;
    bool showsCompletionBanner = false;
};

State& GetState()
{
    static State s_State;
    return s_State;
}

// Holds a reference to each object GameKit's completion hands over until the step given to
// RunGameCenterStep has run. It is shared through a shared_ptr so that copies of the lambdas use
// one list and each object is released once.
template<class T>
struct Retained
{
    explicit Retained(const std::vector<T*>& objects)
    {
        for (T* object : objects)
        {
            object->retain();
            list.push_back(object);
        }
    }
    ~Retained()
    {
        for (T* object : list)
            object->release();
    }
    std::vector<T*> list;
};

// The first of two achievements with the same identifier stays, since emplace does not replace.
// Each entry holds its own reference, so the cache outlives the Retained list it was built from.
AchievementCache CacheOf(const std::vector<GKAchievement*>& achievements)
{
    AchievementCache cache;
    for (GKAchievement* achievement : achievements)
        cache.emplace(achievement->identifier(), NSStrong<GKAchievement>(achievement));
    return cache;
}

// The achievements view's delegate (AchievementWrapper): one while the view is up.
class AchievementWrapper : public GKGameCenterControllerDelegate
{
public:
    // Owns the wrapper from showing the view to its finish. This static slot keeps the delegate
    // alive, since the view is handed a plain pointer to it.
    static std::unique_ptr<AchievementWrapper>& Current()
    {
        static std::unique_ptr<AchievementWrapper> s_Current;
        return s_Current;
    }

    void showAchievementsUI()
    {
        m_AchievementsView = new GKGameCenterViewController();
        m_AchievementsView->setGameCenterDelegate(this);
        m_AchievementsView->setViewState(GKGameCenterViewControllerState::Achievements);
        PresentGameCenterView(m_AchievementsView);
    }

    void gameCenterViewControllerDidFinish(GKGameCenterViewController* controller) override
    {
        // Taking the wrapper out of the slot lets the next ShowAchievementsUI make a new one,
        // while the local keeps this object alive until the method ends. Its destructor then
        // releases the view, after the delegate is cleared and the view dismissed.
        std::unique_ptr<AchievementWrapper> self = std::move(Current());
        controller->setGameCenterDelegate(nullptr);
        DismissGameCenterView(controller);
    }

    ~AchievementWrapper() override
    {
        if (m_AchievementsView != nullptr)
            m_AchievementsView->release();
    }

private:
    GKGameCenterViewController* m_AchievementsView = nullptr;
};

typedef std::function<void(int32_t success)> ProgressCompletion;

// reportSingleAchievement:completion:
void ReportSingleAchievement(GKAchievement* achievement, ProgressCompletion completion)
{
    GKAchievement::reportAchievements({achievement}, [completion](NSError* error) { completion(error == nullptr ? 1 : 0); });
}

// reportProgressWithCache:withIdentifier:userCallback:
void ReportProgressWithCache(double progress, const std::string& identifier, ProgressCompletion completion)
{
    // The cache must already be filled, because it is dereferenced here. ReportProgress calls this
    // either after finding the cache set or after filling it.
    State& state = GetState();
    AchievementCache& cache = *state.cache;
    auto found = cache.find(identifier);
    if (found != cache.end())
    {
        GKAchievement* achievement = found->second.get();
        // Only a rise is sent, and nothing once the cached value is 100. With 50 cached, reports
        // of 40 and 50 answer 0 and one of 60 goes out.
        if (achievement->percentComplete() < 100.0 && achievement->percentComplete() < progress)
        {
            // The cached object itself is raised before GameKit answers, so a second report of 60
            // made meanwhile already finds 60 and answers 0 without another request.
            achievement->setShowsCompletionBanner(state.showsCompletionBanner);
            achievement->setPercentComplete(progress);
            ReportSingleAchievement(achievement, std::move(completion));
        }
        else
            completion(0);
        return;
    }
    // An identifier the cache lacks is sent whatever its progress, even 0, and is cached at once
    // so that the next report of it is compared.
    GKAchievement* achievement = GKAchievement::initWithIdentifier(identifier.c_str());
    achievement->setPercentComplete(progress);
    achievement->setShowsCompletionBanner(state.showsCompletionBanner);
    cache.emplace(achievement->identifier(), NSStrong<GKAchievement>(achievement));
    ReportSingleAchievement(achievement, std::move(completion));
    achievement->release();
}
} // namespace

namespace GcAchievement
{
void LoadAchievementDescriptions(ScriptingObjectPtr callback)
{
    if (!HasGKAchievementDescription())
        return;
    CallbackPin pin = PinCallback(callback);
    GKAchievementDescription::loadAchievementDescriptionsWithCompletionHandler([pin](const std::vector<GKAchievementDescription*>& loaded, NSError* error) {
        // The objects and the error text are kept here, before the step is handed on, because the
        // step may run after GameKit's own references are gone.
        auto descriptions = std::make_shared<Retained<GKAchievementDescription>>(loaded);
        const std::optional<std::string> failure = error != nullptr ? std::optional<std::string>(error->localizedDescription()) : std::nullopt;
        RunGameCenterStep([pin, descriptions, failure] {
            if (failure)
            {
                printf_console("Failed to load achievement descriptions %s\n", failure->c_str());
                // A failed load empties the script array and still answers the callback. Both
                // calls are queued, the clear ahead of the trigger.
                QueueGameCenterCallback("ClearAchievementDescriptions", 0);
                QueueGameCenterCallback("TriggerAchievementDescriptionCallback", pin);
                return;
            }
            const int32_t count = static_cast<int32_t>(descriptions->list.size());
            InvokeGameCenterPlatform("ClearAchievementDescriptions", count);
            // With no descriptions no image would ever finish, so the trigger that the last image
            // normally queues has to be queued here.
            if (count == 0)
            {
                QueueGameCenterCallback("TriggerAchievementDescriptionCallback", pin);
                return;
            }
            // This load's own count of finished images: another load in flight keeps its own.
            auto finished = std::make_shared<int32_t>(0);
            for (int32_t i = 0; i < count; ++i)
            {
                GKAchievementDescription* description = descriptions->list[static_cast<size_t>(i)];
                // The image starts as null and arrives later by index, so a description whose
                // image fails keeps null.
                AchievementDescriptionRecord record{Scripting::NewString(description->identifier().c_str()),
                                                    Scripting::NewString(description->title().c_str()),
                                                    nullptr,
                                                    Scripting::NewString(description->achievedDescription().c_str()),
                                                    Scripting::NewString(description->unachievedDescription().c_str()),
                                                    description->isHidden() ? 1 : 0,
                                                    static_cast<int32_t>(description->maximumPoints())};
                InvokeGameCenterPlatform("SetAchievementDescription", &record, i);
                description->loadImageWithCompletionHandler([pin, finished, count, i](UIImage* image, NSError* imageError) {
                    NSStrong<UIImage> loadedImage(imageError == nullptr ? image : nullptr);
                    RunGameCenterStep([pin, finished, count, i, loadedImage] {
                        // Failed images count too, or the trigger would never come. With three
                        // descriptions and the second image failing, the count still reaches 3.
                        // The texture is set before the count is checked, so the last image is in
                        // place when the trigger is queued.
                        ++*finished;
                        if (loadedImage.get() != nullptr)
                            InvokeGameCenterPlatform("SetAchievementDescriptionImage", TextureFromUIImage(loadedImage.get()), i);
                        if (*finished == count)
                            QueueGameCenterCallback("TriggerAchievementDescriptionCallback", pin);
                    });
                });
            }
        });
    });
}

void LoadAchievements(ScriptingObjectPtr callback)
{
    if (!HasGKAchievement())
        return;
    CallbackPin pin = PinCallback(callback);
    GKAchievement::loadAchievementsWithCompletionHandler([pin](const std::vector<GKAchievement*>& loaded, NSError* error) {
        auto achievements = std::make_shared<Retained<GKAchievement>>(loaded);
        const std::optional<std::string> failure = error != nullptr ? std::optional<std::string>(error->localizedDescription()) : std::nullopt;
        RunGameCenterStep([pin, achievements, failure] {
            ScriptingClassPtr recordClass = GameCenterScriptClass(GameCenterScriptingClassSlot::kGcAchievementData);
            if (recordClass == nullptr)
                return;
            // On failure the count is 0, so the callback receives an empty array and the cache
            // stays as it was.
            const int32_t count = failure ? 0 : static_cast<int32_t>(achievements->list.size());
            if (failure)
                printf_console("Failed to load achievements %s\n", failure->c_str());
            ScriptingArrayPtr records = Scripting::NewArray(recordClass, sizeof(AchievementRecord), count);
            if (!failure)
                GetState().cache = CacheOf(achievements->list);
            for (int32_t i = 0; i < count; ++i)
            {
                GKAchievement* achievement = achievements->list[static_cast<size_t>(i)];
                const bool completed = achievement->percentComplete() >= 100.0;
                printf_console("Nr %d: %s - %d - %s\n", i, achievement->identifier().c_str(), completed ? 1 : 0, "(null)");
                auto* record = static_cast<AchievementRecord*>(Scripting::GetArrayElementAddress(records, i, sizeof(AchievementRecord)));
                StoreScriptString(&record->identifier, Scripting::NewString(achievement->identifier().c_str()));
                record->percentComplete = achievement->percentComplete();
                record->completed = completed ? 1 : 0;
                record->hidden = 0;
                record->lastReportedDate = 0;
            }
            InvokeGameCenterPlatform("AchievementCallbackWrapper", pin->Get(), records);
        });
    });
}

void ReportProgress(const char* identifier, double progress, ScriptingObjectPtr callback)
{
    if (!HasGKAchievement())
        return;
    CallbackPin pin = PinCallback(callback);
    // Each outcome goes through this one lambda and so through the queue: a refusal decided from
    // the cache also reaches the script later, not inside this call.
    ProgressCompletion completion = [pin](int32_t success) { QueueGameCenterCallback("ProgressCallbackWrapper", pin, success); };
    // Copied because the load below completes after this call has returned, when the caller's text
    // may be gone.
    const std::string name = identifier != nullptr ? identifier : "";
    if (GetState().cache)
    {
        ReportProgressWithCache(progress, name, std::move(completion));
        return;
    }
    // The first report of a run loads the achievements first.
    GKAchievement::loadAchievementsWithCompletionHandler([progress, name, completion](const std::vector<GKAchievement*>& loaded, NSError* error) {
        auto achievements = std::make_shared<Retained<GKAchievement>>(loaded);
        const bool failed = error != nullptr;
        RunGameCenterStep([progress, name, completion, achievements, failed] {
            if (failed)
            {
                completion(0);
                return;
            }
            // Another load may have filled the cache while this one ran. Keeping that one
            // preserves progress raised since: if two first reports overlap, the second must be
            // compared with what the first has set.
            if (!GetState().cache)
                GetState().cache = CacheOf(achievements->list);
            ReportProgressWithCache(progress, name, completion);
        });
    });
}

void ResetAllAchievements()
{
    if (!HasGKAchievement())
        return;
    GKAchievement::resetAchievementsWithCompletionHandler(
        [](NSError* error) { QueueGameCenterCallback("TriggerResetAchievementCallback", error == nullptr ? 1 : 0); });
}

void ShowDefaultAchievementBanner(bool shows) { GetState().showsCompletionBanner = shows; }

void ShowAchievementsUI()
{
    if (!HasGKGameCenterViewController())
        return;
    std::unique_ptr<AchievementWrapper>& current = AchievementWrapper::Current();
    if (current == nullptr)
        current = std::make_unique<AchievementWrapper>();
    current->showAchievementsUI();
}

void HostReset()
{
    // Replacing the state drops the cached references and leaves the cache unset, so the next
    // report loads again.
    GetState() = State();
    AchievementWrapper::Current().reset();
}
} // namespace GcAchievement
} // namespace GameCenter
