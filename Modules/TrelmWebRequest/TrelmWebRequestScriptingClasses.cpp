#include "Modules/TrelmWebRequest/TrelmWebRequestScriptingClasses.h"

#include "Runtime/Scripting/ScriptingClassTable.h"

namespace
{
    const char* const kNetworking = "TrelmEngine.Networking";
    typedef ScriptingClassTableEntry E;
    const E kEntries[TrelmWebRequestScriptingClasses::kEntryCount] = {
        { E::kClass, false, kNetworking, "TrelmWebRequestAsyncOperation", nullptr },
        { E::kMethod, false, "TrelmEngineInternal", "WebRequestUtils", "RedirectTo" },
        { E::kMethod, false, kNetworking, "CertificateHandler", "ValidateCertificateNative" },
    };

    void BuildTable();
    void FreeTable();

    ScriptingClassTable s_Table("TrelmEngine.TrelmWebRequestModule.dll", "Modules/TrelmWebRequest/TrelmWebRequestScriptingClasses", kEntries,
                                TrelmWebRequestScriptingClasses::kEntryCount, &BuildTable, &FreeTable);

    void BuildTable()
    {
        s_Table.Build();
    }

    void FreeTable()
    {
        s_Table.Free();
    }
}

namespace TrelmWebRequestScriptingClasses
{
    ScriptingClassPtr GetClass(Entry entry)
    {
        return s_Table.Get() != nullptr ? s_Table.GetClass(entry) : nullptr;
    }

    ScriptingMethodPtr GetMethod(Entry entry)
    {
        return s_Table.Get() != nullptr ? s_Table.GetMethod(entry) : nullptr;
    }
}
