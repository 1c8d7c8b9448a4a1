#pragma once

#include <cstdint>

namespace quenlis
{

/** The overload protection's state as the editor receives it (message thread). */
struct ProtectionStatus
{
    enum State { off = 0, armed = 1, tripped = 2 };

    int state = armed;
    float limitDb = 0.0f;               // dB
    float peak = 0.0f;                  // linear
    double hostTimeSeconds = -1.0;      // -1 unknown
    std::int64_t tripTimeMs = 0;        // ms since 1970
    int lookaheadSamples = 0;
    bool lookaheadOn = true;
};

} // namespace quenlis
