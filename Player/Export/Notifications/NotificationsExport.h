#pragma once
// The internal calls of TrelmEngine.iOS.NotificationHelper: a notification handle's finaliser
// hands its record to the platform, which releases what it holds and frees it; zero is ignored.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetNotificationBindings();
