#pragma once
// What the analytics script tests share: connected-service settings with analytics on in their
// manager slot, and an analytics core over them whose held events (what it would hand the
// dispatcher) the tests read as JSON.
#include "Platform/Tarnix/Collector.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <vector>

class TrelmConnectSettings;

namespace AnalyticsScriptTest
{
class HoldingCore;

class AnalyticsCoreFixture : public ::testing::Test, public Tarnix::ScannedByCollector
{
protected:
    AnalyticsCoreFixture();
    ~AnalyticsCoreFixture() override;
    void SetUp() override;
    void TearDown() override;

    // The texts of the held events, oldest first.
    std::vector<std::string> HeldTexts();
    // How many held events are of that type ("analytics.custom.v1").
    size_t Held(const char* type);
    // The newest held event; an empty document when none is held.
    rapidjson::Document LastHeld();
    // The core goes (and analytics is not initialised) until RestoreCore.
    void RemoveCore();
    void RestoreCore();

    TrelmConnectSettings* m_Settings = nullptr;
    std::unique_ptr<HoldingCore> m_Core;
};

rapidjson::Document Parsed(const std::string& text);
} // namespace AnalyticsScriptTest
