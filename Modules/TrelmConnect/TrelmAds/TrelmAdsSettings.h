#pragma once
// The advertising record scripts read: its switch, start-up and test-mode choices and the game
// id, which serves every runtime platform.

#include "Modules/TrelmConnect/BaseConnectSettings.h"
#include "Runtime/Core/Containers/String.h"

class TrelmAdsSettings : public BaseConnectSettings
{
public:
    TrelmAdsSettings();
    // The defaults, the game id emptied.
    void ResetToDefaults() override;

    // platform: a runtime platform number; the same id for every one.
    const core::string& GetGameId(int32_t platform) const;

    static const char* GetTypeString() { return "TrelmAdsSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool m_InitializeOnStartup = true;
    bool m_TestMode = false;
    core::string m_GameId;
};

// The loaded settings' advertising record; null before the settings are loaded.
TrelmAdsSettings* GetTrelmAdsSettings();
