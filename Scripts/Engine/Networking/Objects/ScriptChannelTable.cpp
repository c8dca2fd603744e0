/*
 * Keeps the process's one table of script names and channels and checks a server's list against
 * it. RebuildFromModule empties the table and runs the registration functions, and RegisterScript
 * is the way an entry gets in. CompareWithServer hands the server's entries to CompareEntries,
 * which stops at the first mismatch, logs the reason and both tables, and returns false. The
 * static methods reach the table through Instance, which makes it on first use.
 */
#include "Scripts/Engine/Networking/Objects/ScriptChannelTable.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Objects/NetworkScript.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/Wire/PeerMessages.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

namespace TrelmEngine
{
namespace Networking
{
namespace
{
constexpr const char* kCountsDiffer = "The server's network scripts differ in number from this client's";
constexpr const char* kEntry = "Server script ";
constexpr const char* kOnChannel = " channel ";
// Opens both channel errors: "Network script ProbeScript sends on channel 1 here, on the server on
// channel 0" and "Network script ProbeScript uses a channel this client lacks: 5".
constexpr const char* kChannelDiffers = "Network script ";
constexpr const char* kLocalChannel = " sends on channel ";
constexpr const char* kServerChannel = " here, on the server on channel ";
constexpr const char* kChannelOutOfRange = " uses a channel this client lacks: ";
constexpr const char* kLocalLine = "Client script ";
constexpr const char* kServerLine = "Server script ";
} // namespace

void ScriptChannelTable::Ctor()
{
    // The methods below use this map without a null test, so Ctor has to run before any of them.
    Tarnix::Collector::Store(&scriptChannels, NetLog::Made(Channels::New()));
}

ScriptChannelTable* ScriptChannelTable::Instance()
{
    // No lock guards this test; the main-thread rule is what keeps it to one table.
    if (s_Instance == nullptr)
    {
        ScriptChannelTable* table = WireObjects::NewOf<ScriptChannelTable>();
        table->Ctor();
        // Stored only after Ctor has run, so s_Instance does not point to a table without its map.
        Tarnix::Collector::Store(&s_Instance, table);
    }
    return s_Instance;
}

void ScriptChannelTable::RebuildFromModule(const std::vector<Registration>& module)
{
    // Entries left from an earlier module would throw off the count that CompareEntries tests
    // first.
    Instance()->scriptChannels->Clear();
    // The parent has to be NetworkScript itself: a class derived from another script class is
    // skipped, as is an entry without a class or a function.
    for (const Registration& entry : module)
        if (entry.scriptClass != nullptr && entry.scriptClass->GetParent() == NetworkScript::StaticClass() && entry.registerChannel != nullptr)
            entry.registerChannel();
}

void ScriptChannelTable::RegisterScript(Tarnix::String* name, int32_t channel)
{
    // Registering a name with channel 0 and then 1 leaves one entry, on channel 1, so the count
    // does not grow.
    Instance()->scriptChannels->Set(name, channel);
}

bool ScriptChannelTable::CompareWithServer(Tarnix::ArrayOf<ScriptChannelEntry>* entries, int32_t channelCount)
{
    return Instance()->CompareEntries(entries, channelCount);
}

bool ScriptChannelTable::CompareEntries(Tarnix::ArrayOf<ScriptChannelEntry>* entries, int32_t channelCount)
{
    // A null array counts as an empty one and so matches an empty local table.
    const int32_t received = entries != nullptr ? entries->GetLength() : 0;
    // The loop below walks the server's entries only, so a script that just this client has would
    // go unnoticed without the count test.
    if (scriptChannels->Count() != received)
    {
        NetLog::Warning(kCountsDiffer);
        LogBothTables(entries);
        return false;
    }
    // Also keeps a null array from being dereferenced by the loop.
    if (received == 0)
        return true;
    for (const ScriptChannelEntry& entry : *entries)
    {
        const int32_t channel = entry.channel;
        const std::string name = Tarnix::Utf8Of(entry.scriptName);
        // The level is tested first so that the text is not built when debug lines are off.
        if (LogFilter::ShowsDebug())
            TRELM_NETLOG_DEBUG(kEntry + name + kOnChannel + std::to_string(channel));
        int32_t local = 0;
        // The null test comes before the lookup. An entry with no name, or one not in the local
        // table, goes on to the range test.
        if (entry.scriptName != nullptr && scriptChannels->TryGetValue(entry.scriptName, local) && local != channel)
        {
            NetLog::Error(kChannelDiffers + name + kLocalChannel + std::to_string(local) + kServerChannel + std::to_string(channel));
            LogBothTables(entries);
            return false;
        }
        // Channels count from 0: with channelCount 2, channel 1 passes and channel 2 fails, even
        // when both sides agree on it.
        if (channel >= channelCount)
        {
            NetLog::Error(kChannelDiffers + name + kChannelOutOfRange + std::to_string(channel));
            LogBothTables(entries);
            return false;
        }
    }
    return true;
}

void ScriptChannelTable::LogBothTables(Tarnix::ArrayOf<ScriptChannelEntry>* entries)
{
    for (Channels::Entry& entry : *scriptChannels)
        Debug::Log(Tarnix::String::New((kLocalLine + Tarnix::Utf8Of(entry.m_Key) + kOnChannel + std::to_string(entry.m_Value)).c_str()));
    // The client's lines are already out by now, so a null array still gets the local table
    // logged.
    if (entries == nullptr)
        return;
    for (const ScriptChannelEntry& entry : *entries)
        Debug::Log(Tarnix::String::New((kServerLine + Tarnix::Utf8Of(entry.scriptName) + kOnChannel + std::to_string(entry.channel)).c_str()));
}

void RegisterScriptChannelTableClass(Tarnix::Image* image)
{
    // Sets up the class that RegisterScriptChannelTable then extends with its members, so this one
    // comes first.
    Tarnix::ClassBuilder<ScriptChannelTable>(image, WireObjects::kNamespace, "ScriptChannelTable");
}

void RegisterScriptChannelTable(Tarnix::Image* /*image*/)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef ScriptChannelTable T;
    ClassBuilder<T>::Extend(T::StaticClass())
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("scriptChannels", &T::scriptChannels, FieldAttributes::Private)
        .Field("checkEnabled", &T::checkEnabled, FieldAttributes::Private)
        .StaticField("instance", &T::s_Instance, kPrivateStatic)
        .Constructor<&T::Ctor>()
        .Method("get_checkEnabled", &T::GetCheckEnabled, kAccessor)
        .Method("set_checkEnabled", &T::SetCheckEnabled, kAccessor)
        .Method("RegisterScript", &T::RegisterScript)
        .Method("CompareEntries", &T::CompareEntries)
        .Method("LogBothTables", &T::LogBothTables);
}
} // namespace Networking
} // namespace TrelmEngine
