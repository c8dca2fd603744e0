#pragma once
// TrelmEngine.Networking.ScriptChannelTable: network script class name -> the channel it sends
// on, one table per process. With the check on, the server sends its table to each connection
// it accepts (kind 14) and the client compares it with its own and with its channel count; a
// mismatch shows in the log only. Main thread only.
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/Object.h"

#include <cstdint>
#include <vector>

namespace Tarnix
{
class Class;
class Image;
class String;
template<class T> class ArrayOf;
}

namespace TrelmEngine
{
namespace Networking
{
struct ScriptChannelEntry;

class ScriptChannelTable : public Tarnix::Object
{
    TARNIX_CLASS(ScriptChannelTable, Tarnix::Object)
public:
    typedef Tarnix::Dictionary<Tarnix::String*, int32_t> Channels;
    // A script class and the function that registers its channel: the registration list stands
    // in for a walk over a code module's classes.
    struct Registration
    {
        Tarnix::Class* scriptClass;
        void (*registerChannel)();
    };

    void Ctor();
    static ScriptChannelTable* Instance();
    static bool GetCheckEnabled() { return Instance()->checkEnabled; }
    static void SetCheckEnabled(bool value) { Instance()->checkEnabled = value; }
    // Empties the table, then runs the function of every listed class whose direct base is
    // NetworkScript, in list order.
    static void RebuildFromModule(const std::vector<Registration>& module);
    // Adds the name or replaces its channel.
    static void RegisterScript(Tarnix::String* name, int32_t channel);
    static bool CompareWithServer(Tarnix::ArrayOf<ScriptChannelEntry>* entries, int32_t channelCount);
    bool CompareEntries(Tarnix::ArrayOf<ScriptChannelEntry>* entries, int32_t channelCount);
    // Both tables, always.
    void LogBothTables(Tarnix::ArrayOf<ScriptChannelEntry>* entries);

    Channels* scriptChannels;
    bool checkEnabled;

    static inline ScriptChannelTable* s_Instance = nullptr;
};

void RegisterScriptChannelTableClass(Tarnix::Image* image);
void RegisterScriptChannelTable(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
