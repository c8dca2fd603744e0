#pragma once
// The internal calls of the analytics script classes (TrelmEngine.Analytics.Analytics and
// CustomEventData), of TrelmEngine.RemoteConfigSettings and of
// TrelmEngine.Advertisements.TrelmAdsSettings: custom events built parameter by parameter, sent
// with transactions to the analytics core, and the advertising record of the connected-service
// settings read back. The send calls answer 1 while the core does not exist. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetAnalyticsBindings();
