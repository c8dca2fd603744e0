/*
 * Walks the reader's current node depth first and reports each value to the visitor in document
 * order, with begin and end calls around arrays and objects.
 */
#include "Modules/JSONSerialize/Public/JSONValueVisitor.h"

#include "Modules/JSONSerialize/Public/JSONDocument.h"
#include "Modules/JSONSerialize/Public/JSONRead.h"

namespace
{
    // The reader refuses documents nested deeper than its limit, so the recursion is bounded.
    void Visit(const JSONValue& node, JSONValueVisitor& visitor)
    {
        // The order of the number checks matters, because a small integer passes several of them.
        // 5 arrives as Int32, 3000000000 as Int64, and only values above the signed 64-bit range
        // as UInt64; fractions fall through to Double.
        if (node.IsBool())
            visitor.Bool(node.GetBool());
        else if (node.IsInt())
            visitor.Int32(node.GetInt());
        else if (node.IsInt64())
            visitor.Int64(node.GetInt64());
        else if (node.IsUint64())
            visitor.UInt64(node.GetUint64());
        else if (node.IsNumber())
            visitor.Double(node.GetDouble());
        else if (node.IsString())
            visitor.String(node.GetString(), node.GetStringLength());
        else if (node.IsArray())
        {
            visitor.BeginArray();
            for (const JSONValue& element : node.GetArray())
                Visit(element, visitor);
            visitor.EndArray();
        }
        else if (node.IsObject())
        {
            visitor.BeginObject();
            for (const auto& member : node.GetObject())
            {
                // Each key is reported right before its value.
                visitor.Key(member.name.GetString(), member.name.GetStringLength());
                Visit(member.value, visitor);
            }
            visitor.EndObject();
        }
        else
            visitor.Null();
    }
}

// Returns false without a single visitor call after a parse error or when there is no current
// node.
bool VisitJSONValue(const JSONRead& reader, JSONValueVisitor& visitor)
{
    if (reader.HasParseError() || reader.GetCurrentNode() == nullptr)
        return false;
    Visit(*reader.GetCurrentNode(), visitor);
    return true;
}
