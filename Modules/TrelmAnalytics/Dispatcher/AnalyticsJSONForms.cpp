/*
 * Writes maps and sets as JSON arrays by first copying them into temporary arrays, and reads a map
 * back through the reader's keyed transfer. The containers are already sorted by name, so the
 * copies need no sort of their own.
 */
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsJSONForms.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
    struct CountPair
    {
        // The member names given here are the keys in the stored JSON; renaming one would leave
        // files already written unreadable as pairs.
        core::string first;
        int32_t second = 0;

        static const char* GetTypeString() { return "pair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(first, "first");
            transfer.Transfer(second, "second");
        }
    };
}

void ReadCountMap(JSONRead& reader, AnalyticsCountMap& map, const char* name)
{
    reader.TransferKeyedMap(map, name, false);
}

void WriteCountMap(JSONWrite& writer, const AnalyticsCountMap& map, const char* name)
{
    dynamic_array<CountPair> pairs(kMemTempAlloc);
    pairs.reserve(map.size());
    for (const auto& [key, value] : map)
    {
        // The map {"a": 2, "b": 1} becomes [{"first":"a","second":2},{"first":"b","second":1}].
        CountPair& pair = pairs.emplace_back();
        pair.first = key;
        pair.second = value;
    }
    writer.Transfer(pairs, name);
}

void WriteNameSet(JSONWrite& writer, const AnalyticsNameSet& set, const char* name)
{
    dynamic_array<core::string> names(kMemTempAlloc);
    names.reserve(set.size());
    for (const core::string& entry : set)
        names.push_back(entry);
    writer.Transfer(names, name);
}

void WriteReceiptRecord(const TransactionReceipt& receipt, JSONWrite& writer)
{
    if (!receipt.data.empty())
    {
        // The receipt is const, so the writer gets a local copy.
        core::string data = receipt.data;
        writer.Transfer(data, "data");
    }
    if (!receipt.signature.empty())
    {
        core::string signature = receipt.signature;
        writer.Transfer(signature, "signature");
    }
}
