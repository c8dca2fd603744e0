#pragma once
// The common header of every analytics batch and configuration request. Written in this order:
// "appid", "userid", "sessionid", "platform", "platformid", "sdk_ver", then "session_count"
// (when not 0), "debug_device" (when true), "localprojectid", "build_guid", "deviceid" (each when
// not empty), "service_disabled" (when true).
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class JSONWrite;

namespace TrelmEngine::Analytics
{
    struct CommonHeader
    {
        core::string appid;
        core::string userid;
        uint64_t sessionid = 0;
        uint64_t session_count = 0;
        core::string sdk_ver;
        bool debug_device = false;
        core::string platform;
        uint32_t platformid = 0;
        core::string localprojectid;
        core::string build_guid;
        core::string deviceid;
        bool service_disabled = false;
    };

    // The header's members into the writer's current object.
    void WriteHeaderFields(JSONWrite& writer, const CommonHeader& header);
    // The header object alone: the dispatcher's session header.
    core::string SerializeHeader(const CommonHeader& header);
    // {"<commonKey>": {header..., "t_since_start"}}, the time only when not 0: the first line of
    // a configuration request.
    core::string SerializeCommonLine(const CommonHeader& header, uint64_t sinceStartUs, const char* commonKey);
}
