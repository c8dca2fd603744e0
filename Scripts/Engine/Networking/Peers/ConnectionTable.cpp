/*
 * Keeps peer connections in two lists behind one signed index: remote connections at 0 and up,
 * local ones from -1 downwards. Position p in the local list answers to index -p - 1, so the two
 * ranges never meet. Slots are emptied but not removed, which keeps the other indices stable.
 * FindPlayerOwner walks the whole range, from GetLowestIndex to just below GetRemoteCount, and
 * skips the empty slots.
 */
#include "Scripts/Engine/Networking/Peers/ConnectionTable.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/PeerTexts.h"
#include "Scripts/Engine/Networking/Transport/LogFilter.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <string>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
void WarnIndex(const char* text, int32_t index)
{
    if (LogFilter::ShowsWarnings())
        Debug::LogWarning(Tarnix::String::New((text + std::to_string(index)).c_str()));
}
} // namespace

void ConnectionTable::Ctor()
{
    Tarnix::Collector::Store(&localList, Tarnix::List<PeerConnection*>::New());
    Tarnix::Collector::Store(&remoteList, Tarnix::List<PeerConnection*>::New());
}

ConnectionTable* ConnectionTable::New()
{
    ConnectionTable* table = WireObjects::NewOf<ConnectionTable>();
    table->Ctor();
    return table;
}

int32_t ConnectionTable::GetRemoteCount()
{
    return remoteList->Count();
}

// With no local connections this is 0, so a walk that starts here covers the remote slots alone.
int32_t ConnectionTable::GetLowestIndex()
{
    return -localList->Count();
}

// Files a connection at a free remote index and returns that index, or returns -1 with the table
// unchanged when the index is negative or taken. Unlike AppendLocal, it leaves
// transportConnectionId alone.
int32_t ConnectionTable::PutAt(int32_t index, PeerConnection* connection)
{
    if (index < 0)
    {
        WarnIndex(PeerTexts::kTableNegative, index);
        return -1;
    }
    if (index < remoteList->Count() && (*remoteList)[index] != nullptr)
    {
        WarnIndex(PeerTexts::kTableTaken, index);
        return -1;
    }
    // The slot must exist before it is written: index 3 on an empty list adds four nulls, then
    // slot 3 is filled.
    while (remoteList->Count() <= index)
        remoteList->Add(nullptr);
    Tarnix::Collector::Store(&(*remoteList)[index], connection);
    return index;
}

PeerConnection* ConnectionTable::At(int32_t index)
{
    if (index < 0)
        return (*localList)[-index - 1];
    if (index >= remoteList->Count())
    {
        WarnIndex(PeerTexts::kTableOutside, index);
        return nullptr;
    }
    return (*remoteList)[index];
}

// Looks up remote indices only and logs nothing; a negative index gives null even where a local
// connection is filed.
PeerConnection* ConnectionTable::AtQuiet(int32_t index)
{
    if (index < 0 || index >= remoteList->Count())
        return nullptr;
    return (*remoteList)[index];
}

void ConnectionTable::ClearAt(int32_t index)
{
    if (index < 0)
    {
        (*localList)[-index - 1] = nullptr;
        return;
    }
    if (index >= remoteList->Count())
    {
        WarnIndex(PeerTexts::kTableOutside, index);
        return;
    }
    (*remoteList)[index] = nullptr;
}

int32_t ConnectionTable::AppendLocal(PeerConnection* connection)
{
    localList->Add(connection);
    // Counted after the Add, so the first local connection gets -1 and the second -2. Counting
    // before it would give 0, a remote index.
    const int32_t index = -localList->Count();
    connection->transportConnectionId = index;
    return index;
}

bool ConnectionTable::FindPlayerOwner(GameObject* gameObject, PeerConnection*& connection)
{
    // Cleared first, so every return of false leaves the caller with null.
    connection = nullptr;
    if (TrelmEngine::Object::CompareEngineObjects(gameObject, nullptr))
        return false;
    // With two local and four remote slots this runs from -2 to 3, so At stays within both lists
    // and logs no warning.
    for (int32_t index = GetLowestIndex(); index < GetRemoteCount(); ++index)
    {
        PeerConnection* candidate = At(index);
        if (candidate == nullptr)
            continue;
        for (int32_t i = 0; i < candidate->playerSlots->Count(); ++i)
        {
            const PlayerSlot& slot = (*candidate->playerSlots)[i];
            if (PlayerSlot::IsValid(slot) && TrelmEngine::Object::CompareEngineObjects(slot.gameObject, gameObject))
            {
                connection = candidate;
                return true;
            }
        }
    }
    return false;
}

void RegisterConnectionTable(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    // The registered names are strings, so renaming a C++ member does not change them.
    typedef ConnectionTable T;
    ClassBuilder<T>(image, WireObjects::kNamespace, "ConnectionTable")
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("localList", &T::localList, FieldAttributes::Private)
        .Field("remoteList", &T::remoteList, FieldAttributes::Private)
        .Constructor<&T::Ctor>()
        .Method("get_remoteCount", &T::GetRemoteCount, kAccessor)
        .Method("get_lowestIndex", &T::GetLowestIndex, kAccessor)
        .Method("PutAt", &T::PutAt)
        .Method("At", &T::At)
        .Method("AtQuiet", &T::AtQuiet)
        .Method("ClearAt", &T::ClearAt)
        .Method("AppendLocal", &T::AppendLocal);
}
} // namespace Networking
} // namespace TrelmEngine
