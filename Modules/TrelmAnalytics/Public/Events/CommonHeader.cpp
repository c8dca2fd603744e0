#include "Modules/TrelmAnalytics/Public/Events/CommonHeader.h"

#include "Modules/JSONSerialize/Public/JSONWrite.h"

namespace TrelmEngine::Analytics
{
    namespace
    {
        void WriteText(JSONWrite& writer, const core::string& value, const char* key)
        {
            core::string copy(value);
            writer.Transfer(copy, key);
        }
    }

    void WriteHeaderFields(JSONWrite& writer, const CommonHeader& header)
    {
        CommonHeader h = header; // the writer takes its values by reference
        writer.Transfer(h.appid, "appid");
        writer.Transfer(h.userid, "userid");
        writer.Transfer(h.sessionid, "sessionid");
        writer.Transfer(h.platform, "platform");
        writer.Transfer(h.platformid, "platformid");
        writer.Transfer(h.sdk_ver, "sdk_ver");
        if (h.session_count != 0)
            writer.Transfer(h.session_count, "session_count");
        if (h.debug_device)
            writer.Transfer(h.debug_device, "debug_device");
        if (!h.localprojectid.empty())
            WriteText(writer, h.localprojectid, "localprojectid");
        if (!h.build_guid.empty())
            WriteText(writer, h.build_guid, "build_guid");
        if (!h.deviceid.empty())
            WriteText(writer, h.deviceid, "deviceid");
        if (h.service_disabled)
            writer.Transfer(h.service_disabled, "service_disabled");
    }

    core::string SerializeHeader(const CommonHeader& header)
    {
        JSONWrite writer(0);
        WriteHeaderFields(writer, header);
        core::string text(kMemCloudService);
        writer.OutputToString(text, false);
        return text;
    }

    core::string SerializeCommonLine(const CommonHeader& header, uint64_t sinceStartUs, const char* commonKey)
    {
        JSONWrite writer(0);
        writer.BeginNode(commonKey);
        WriteHeaderFields(writer, header);
        if (sinceStartUs != 0)
            writer.Transfer(sinceStartUs, "t_since_start");
        writer.EndNode();
        core::string text(kMemCloudService);
        writer.OutputToString(text, false);
        return text;
    }
}
