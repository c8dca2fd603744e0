#pragma once
// The JSON forms the analytics records store maps, sets and receipts in:
//   a name -> int32 map: an array of {"first": name, "second": value} in ascending name order
//   (read back from that array, the first occurrence of a name winning, or from null, which
//   empties it; another kind logs "Unexpected node type." and keeps the map);
//   a set of strings: an array of its strings in the set's order;
//   a transaction receipt: {"data", "signature"}, each only when not empty.
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsNameLess.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <map>
#include <set>

class JSONRead;
class JSONWrite;

using AnalyticsCountMap = std::map<core::string, int32_t, AnalyticsNameLess>;
using AnalyticsNameSet = std::set<core::string, AnalyticsNameLess>;

struct TransactionReceipt
{
    core::string data;
    core::string signature;
};

void ReadCountMap(JSONRead& reader, AnalyticsCountMap& map, const char* name);
void WriteCountMap(JSONWrite& writer, const AnalyticsCountMap& map, const char* name);
void WriteNameSet(JSONWrite& writer, const AnalyticsNameSet& set, const char* name);
void WriteReceiptRecord(const TransactionReceipt& receipt, JSONWrite& writer);
