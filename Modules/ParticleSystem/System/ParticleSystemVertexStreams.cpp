#include "Modules/ParticleSystem/System/ParticleSystemVertexStreams.h"

#include "Runtime/Logging/LogTiers.h"

#define TRELM_LOG_SOURCE "Modules/ParticleSystem/ParticleSystemRenderer"

namespace
{
    // Record bytes by id, 0 to 45.
    constexpr uint8_t kRecordBytes[kParticleStreamEndOfStreams] = {
        0, 0, 0, 0,          // position, normal, tangent, colour: per vertex
        8, 8, 8, 8,          // texture coordinates 0-3
        4, 4,                // frame blend, frame number
        12, 4,               // centre, corner index
        4, 8, 12,            // sizes
        4, 12, 4, 12,        // rotations, angular velocities
        12, 4, 4, 4,         // velocity, speed, normalised age, inverse lifetime
        4, 8, 12, 16,        // fixed random
        4, 8, 12, 16,        // age random
        4, 8, 12, 16,        // custom data A
        4, 8, 12, 16,        // custom data B
        4, 8, 12,            // noise total
        4, 8, 12,            // noise impulse
        4,                   // mesh index
    };
}

uint32_t ParticleVertexStreamRecordBytes(uint32_t id)
{
    return id < kParticleStreamEndOfStreams ? kRecordBytes[id] : 0;
}

void ReportUnexpectedParticleVertexStream(uint32_t id)
{
    TRELM_ERROR("Unexpected Particle System vertex stream (%d)", int(id));
}

uint32_t ParticleVertexStreamRecordSize(const uint8_t* list)
{
    uint32_t size = 0;
    ForEachParticleVertexStream(list, [&size](ParticleSystemVertexStream id) { size += ParticleVertexStreamRecordBytes(id); });
    return size;
}
