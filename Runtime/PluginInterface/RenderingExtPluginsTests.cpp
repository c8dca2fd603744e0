// The rendering-extension queries by kind, on the empty list and on two test entries.
#include "Runtime/PluginInterface/RenderingExtPlugins.h"

#include <gtest/gtest.h>

#include <string>

namespace RenderingExtTesting
{
// Logs who was asked, in order: "n3y3" means that No got query 3 first and then Yes.
std::string s_Asked;
bool Yes(int query)
{
    s_Asked += "y" + std::to_string(query);
    return true;
}
bool No(int query)
{
    s_Asked += "n" + std::to_string(query);
    return false;
}
std::string s_Events;
void Event(int event, void* data)
{
    // The data is read as text, so event 5 with "d" adds "5:d ".
    s_Events += std::to_string(event) + ":" + static_cast<const char*>(data) + " ";
}

// Fills the global list for one scope. The destructor empties it rather than restoring earlier
// entries, so the next row or test starts from an empty list.
struct ListScope
{
    explicit ListScope(std::vector<RenderingExtPluginEntry> entries) { GetRenderingExtPlugins() = std::move(entries); }
    ~ListScope() { GetRenderingExtPlugins().clear(); }
};

TEST(RenderingExtPluginsTests, QueriesAnswerByKind)
{
    struct Row
    {
        const char* what;
        std::vector<RenderingExtPluginEntry> entries;
        int kind;
        bool answer;
        // The expected log; empty means that no query function may have been called.
        const char* asked;
    };
    const Row rows[] = {
        {"empty, none answered true", {}, kRenderingExtQueryNone, true, ""},
        {"empty, any", {}, kRenderingExtQueryAny, false, ""},
        {"empty, all", {}, kRenderingExtQueryAll, false, ""},
        {"no then yes, none", {{"a", nullptr, &No}, {"b", nullptr, &Yes}}, kRenderingExtQueryNone, false, "n3y3"},
        {"no then yes, any", {{"a", nullptr, &No}, {"b", nullptr, &Yes}}, kRenderingExtQueryAny, true, "n3y3"},
        {"yes then no, all asks both and answers false", {{"a", nullptr, &Yes}, {"b", nullptr, &No}}, kRenderingExtQueryAll, false, "y3n3"},
        {"two no, none", {{"a", nullptr, &No}, {"b", nullptr, &No}}, kRenderingExtQueryNone, true, "n3n3"},
        {"an entry without a query is skipped", {{"a", nullptr, nullptr}, {"b", nullptr, &Yes}}, kRenderingExtQueryAny, true, "y3"},
        {"an unknown kind", {{"a", nullptr, &Yes}}, 7, false, ""},
    };
    for (const Row& row : rows)
    {
        ListScope list(row.entries);
        // The log only grows, so each row has to start it afresh.
        s_Asked.clear();
        EXPECT_EQ(row.answer, QueryRenderingExt(3, row.kind)) << row.what;
        EXPECT_EQ(row.asked, s_Asked) << row.what;
    }
}

TEST(RenderingExtPluginsTests, EventsReachEveryEntryWithAnEventFunctionInOrder)
{
    // The middle entry has a query but no event function and must be skipped without stopping the
    // walk, so the event is logged twice, not three times.
    ListScope list({{"a", &Event, nullptr}, {"b", nullptr, &Yes}, {"c", &Event, nullptr}});
    s_Events.clear();
    char data[] = "d";
    SendRenderingExtEvent(5, data);
    EXPECT_EQ("5:d 5:d ", s_Events);
}
} // namespace RenderingExtTesting
