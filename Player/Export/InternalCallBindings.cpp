/*
 * Binds a table's rows in order, each under its signature cut at the first parenthesis.
 */
#include "Player/Export/InternalCallBindings.h"

#include "Runtime/ScriptingBackend/RegisterInternalCalls.h"

#include <cstring>
#include <string>

size_t GetInternalCallNameLength(const char* signature)
{
    const char* parenthesis = std::strchr(signature, '(');
    return parenthesis != nullptr ? size_t(parenthesis - signature) : std::strlen(signature);
}

bool BindInternalCallTable(const InternalCallBindingTable& table)
{
    bool allBound = true;
    for (size_t i = 0; i < table.count; ++i)
    {
        const InternalCallBinding& row = table.bindings[i];
        const std::string name(row.signature, GetInternalCallNameLength(row.signature));
        bool sharedWithEarlierRow = false;
        // Overloads may share one function: a row is skipped only when an earlier one has both the
        // same name and the same function. The same name with another function still goes to
        // BindInternalCall.
        for (size_t j = 0; j < i && !sharedWithEarlierRow; ++j)
            sharedWithEarlierRow = table.bindings[j].function == row.function &&
                                   name.compare(0, std::string::npos, table.bindings[j].signature, GetInternalCallNameLength(table.bindings[j].signature)) == 0;
        // A refused row does not end the loop, so the remaining rows are still bound.
        if (!sharedWithEarlierRow && !BindInternalCall(name.c_str(), row.function))
            allBound = false;
    }
    return allBound;
}
