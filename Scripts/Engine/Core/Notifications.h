#pragma once
// Script handles of the platform's local notifications and received remote ones. Each owns the
// native record the platform layer made for it until its finaliser hands the record back,
// zero included (the native side ignores a zero record).
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Image;
}

namespace TrelmEngine::iOS
{
class NotificationHelper : public Tarnix::Object
{
    TARNIX_CLASS(NotificationHelper, Tarnix::Object)
public:
    static void DestroyLocal(void* target);
    static void DestroyRemote(void* target);
};

class LocalNotification : public Tarnix::Object
{
    TARNIX_CLASS(LocalNotification, Tarnix::Object)
public:
    static void InitializeType();
    void Finalize() { NotificationHelper::DestroyLocal(m_Ptr); }

    void* m_Ptr;
    // The platform's reference date, 2001-01-01 00:00:00 UTC, as the class library's ticks.
    static int64_t s_ReferenceDateTicks;
};

class RemoteNotification : public Tarnix::Object
{
    TARNIX_CLASS(RemoteNotification, Tarnix::Object)
public:
    void Finalize() { NotificationHelper::DestroyRemote(m_Ptr); }

    void* m_Ptr;
};

void RegisterNotifications(Tarnix::Image* coreModule);
} // namespace TrelmEngine::iOS
