/*
 * Gives each test an analytics core over connected-service settings that have analytics switched
 * on, and turns the events that core holds into JSON documents. SetUp puts the settings in their
 * manager slot before the core is built, and TearDown undoes this in reverse. Reading always goes
 * through m_Core, while reports reach whichever core SetTrelmAnalytics was last given.
 */
#include "Scripts/Engine/Analytics/AnalyticsScriptTestSupport.h"

#include "Modules/TrelmAnalytics/CoreStats/TrelmAnalytics.h"
#include "Modules/TrelmAnalytics/Dispatcher/DispatchEventData.h"
#include "Modules/TrelmConnect/TrelmConnectSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"

#include <mutex>

namespace AnalyticsScriptTest
{
// The core with what it holds for the dispatcher readable.
class HoldingCore : public TrelmEngine::Analytics::TrelmAnalytics
{
public:
    // Copies the texts while the core's mutex is held, so the result stays valid after the lock is
    // released.
    std::vector<std::string> HeldTexts()
    {
        std::vector<std::string> texts;
        std::lock_guard hold(m_Mutex);
        for (const DispatchEventData* event : m_PendingEvents)
            texts.emplace_back(event->text.c_str());
        return texts;
    }
};

rapidjson::Document Parsed(const std::string& text)
{
    rapidjson::Document document;
    document.Parse(text.c_str());
    return document;
}

AnalyticsCoreFixture::AnalyticsCoreFixture() = default;
AnalyticsCoreFixture::~AnalyticsCoreFixture() = default;

void AnalyticsCoreFixture::SetUp()
{
    m_Settings = CreateObjectFromCode<TrelmConnectSettings>();
    SetManagerBySlot(ManagerContext::kTrelmConnectSettings, m_Settings);
    m_Settings->m_Enabled = true;
    m_Settings->m_TrelmAnalyticsSettings.m_Enabled = true;
    m_Core = std::make_unique<HoldingCore>();
    RestoreCore();
}

void AnalyticsCoreFixture::TearDown()
{
    // The global pointer is cleared before the core is destroyed, so it never points at a dead
    // core; the settings go last.
    RemoveCore();
    m_Core.reset();
    SetManagerBySlot(ManagerContext::kTrelmConnectSettings, nullptr);
    Object::DestroyObject(m_Settings);
    m_Settings = nullptr;
}

std::vector<std::string> AnalyticsCoreFixture::HeldTexts()
{
    return m_Core->HeldTexts();
}

size_t AnalyticsCoreFixture::Held(const char* type)
{
    size_t n = 0;
    for (const std::string& text : HeldTexts())
    {
        // A text that does not parse to an object, or has no type, counts as no match.
        const rapidjson::Document event = Parsed(text);
        n += event.IsObject() && event.HasMember("type") && event["type"].GetString() == std::string(type);
    }
    return n;
}

rapidjson::Document AnalyticsCoreFixture::LastHeld()
{
    const std::vector<std::string> texts = HeldTexts();
    return texts.empty() ? rapidjson::Document() : Parsed(texts.back());
}

void AnalyticsCoreFixture::RemoveCore()
{
    // Clears only the global pointer: m_Core keeps the core and its held events.
    TrelmEngine::Analytics::SetTrelmAnalytics(nullptr);
}

void AnalyticsCoreFixture::RestoreCore()
{
    TrelmEngine::Analytics::SetTrelmAnalytics(m_Core.get());
}
} // namespace AnalyticsScriptTest
