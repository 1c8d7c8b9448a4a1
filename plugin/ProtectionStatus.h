#pragma once

#include <cstdint>

namespace quenlis
{

/** The overload protection's state as the editor receives it (message thread). */
struct ProtectionStatus
{
    int state = 1;                      // 0 off, 1 armed, 2 tripped
    float limitDb = 0.0f;               // dB
    float peak = 0.0f;                  // linear
    double hostTimeSeconds = -1.0;      // -1 unknown
    std::int64_t tripTimeMs = 0;        // ms since 1970
    int lookaheadSamples = 0;
    bool lookaheadOn = true;
};

} // namespace quenlis
