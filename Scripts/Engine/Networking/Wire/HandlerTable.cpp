#include "Scripts/Engine/Networking/Wire/HandlerTable.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Transport/LogFilter.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <string>

namespace TrelmEngine
{
namespace Networking
{

namespace
{
Tarnix::String* KindText(const char* before, int16_t kind)
{
    return Tarnix::String::New((before + std::to_string(kind)).c_str());
}

void LogRegistered(int16_t kind, NetMessageHandler* handler)
{
    if (LogFilter::ShowsDebug())
        Debug::Log(Tarnix::String::New((WireTexts::kRegisteredHandler + std::to_string(kind) + WireTexts::kRegisteredHandlerTail + handler->MethodName()).c_str()));
}
} // namespace

void HandlerTable::Ctor()
{
    Map* created = Map::New();
    if (created == nullptr)
        throw std::bad_alloc();
    Tarnix::Collector::Store(&map, created);
}

HandlerTable* HandlerTable::New()
{
    HandlerTable* table = WireObjects::NewOf<HandlerTable>();
    table->Ctor();
    return table;
}

void HandlerTable::RegisterIfAbsent(int16_t kind, NetMessageHandler* handler)
{
    if (handler == nullptr)
    {
        if (LogFilter::ShowsErrors())
            Debug::LogError(KindText(WireTexts::kNullHandler, kind));
        return;
    }
    LogRegistered(kind, handler);
    if (!map->ContainsKey(kind))
        map->Add(kind, handler);
}

void HandlerTable::Register(int16_t kind, NetMessageHandler* handler)
{
    if (handler == nullptr)
    {
        if (LogFilter::ShowsErrors())
            Debug::LogError(KindText(WireTexts::kNullHandler, kind));
        return;
    }
    if (kind < 32)
    {
        if (LogFilter::ShowsErrors())
            Debug::LogError(KindText(WireTexts::kReservedKind, kind));
        return;
    }
    if (map->ContainsKey(kind))
    {
        if (LogFilter::ShowsDebug())
            Debug::Log(KindText(WireTexts::kReplacingHandler, kind));
        map->Remove(kind);
    }
    LogRegistered(kind, handler);
    map->Add(kind, handler);
}

void HandlerTable::Unregister(int16_t kind)
{
    map->Remove(kind);
}

void HandlerTable::Clear()
{
    map->Clear();
}

NetMessageHandler* HandlerTable::Lookup(int16_t kind)
{
    NetMessageHandler* handler = nullptr;
    map->TryGetValue(kind, handler);
    return handler;
}

void RegisterHandlerTable(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef HandlerTable T;
    ClassBuilder<T>(image, WireObjects::kNamespace, "HandlerTable")
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("map", &T::map, FieldAttributes::Private)
        .Method(".ctor", &T::Ctor, kConstructor)
        .Method("RegisterIfAbsent", &T::RegisterIfAbsent)
        .Method("Register", &T::Register)
        .Method("Unregister", &T::Unregister)
        .Method("Clear", &T::Clear)
        .Method("Lookup", &T::Lookup)
        .Method("get_map", &T::GetMap, kAccessor);
}
} // namespace Networking
} // namespace TrelmEngine
