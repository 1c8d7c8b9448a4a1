#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace quenlis
{

/** A VU needle of one channel (second-order, 99 % of a step in 0.3 s) with its 3 s long-term
    average, a VU peak follower and their maxima. Real-time safe after design(). Used by one
    meter on that meter's thread. */
class VuBallistics
{
public:
    static constexpr int ringLength = 300;  // 3 s of 10 ms sub-blocks
    static constexpr double damping = 0.8007485777191357;
    static constexpr double sineRmsScale = 1.1107207345395915;  // pi / (2 sqrt 2)
    static constexpr double riseTimeSeconds = 0.3;

    VuBallistics() noexcept;

    /** Sets the needle for the rate and clears every state, maximum and reading. */
    void design (double sampleRate) noexcept;

    /** Moves the needle over n finite samples; readings change every 10 ms. */
    void process (const float* samples, int n) noexcept;

    /** The same as left.process, then right.process, with both needles moved in one loop so
        their sample-to-sample dependency chains overlap. */
    static void processStereo (VuBallistics& left, VuBallistics& right, const float* l, const float* r, int n) noexcept;

    /** Clears the VU and VU-peak maxima. */
    void clearMaxima() noexcept;

    /** Time at which the unit-step response of the needle at natural frequency 1 reaches 99 %. */
    static double unitStepTime99() noexcept;

    double dt = 1.0 / 48000.0, omega = 0.0;
    double needle = 0.0, velocity = 0.0;
    double peakEnvelope = 0.0, vuPeakLevel = 0.0;
    double peakAttack = 0.0, peakDecay = 0.0;
    int subBlockLength = 480, sampleCounter = 0;
    std::array<double, ringLength> needleRing {};
    double needleRingSum = 0.0;
    int needleRingIndex = 0;
    double vuMaxLinear = 0.0, vuPeakMaxLinear = 0.0;
    bool measuring = true;

    //  Readings in dB (-inf below meterFloorDb).
    float vu, vuLongTerm, vuMax, vuPeak, vuPeakMax;

    /** The needle's per-sample state, held in registers while a run of samples is processed. */
    struct RunState
    {
        double needle, velocity, peakEnvelope, vuPeakLevel;
        double peakDecay, peakAttack;

        // One explicit-Euler step of the needle written as a linear map of (velocity, needle, |x|):
        // both new values depend on the old ones through a single multiply and add, which halves
        // the sample-to-sample dependency chain.
        double vv, vr, vn, nn, nv, nr;

        explicit RunState (const VuBallistics& v) noexcept
            : needle (v.needle), velocity (v.velocity), peakEnvelope (v.peakEnvelope), vuPeakLevel (v.vuPeakLevel),
              peakDecay (v.peakDecay), peakAttack (v.peakAttack)
        {
            const double stiffness = v.omega * v.omega;
            vv = 1.0 - v.dt * 2.0 * damping * v.omega;
            vr = v.dt * stiffness * sineRmsScale;
            vn = v.dt * stiffness;
            nn = 1.0 - v.dt * vn;
            nv = v.dt * vv;
            nr = v.dt * vr;
        }

        void storeTo (VuBallistics& v) const noexcept
        {
            v.needle = needle;
            v.velocity = velocity;
            v.peakEnvelope = peakEnvelope;
            v.vuPeakLevel = vuPeakLevel;
        }

        inline void advance (float x) noexcept
        {
            const double r = std::abs ((double) x);
            const double newVelocity = vv * velocity + vr * r - vn * needle;
            needle = nn * needle + nv * velocity + nr * r;
            velocity = newVelocity;
            peakEnvelope = std::max (peakEnvelope * peakDecay, r);

            if (peakEnvelope > vuPeakLevel)
                vuPeakLevel += (peakEnvelope - vuPeakLevel) * peakAttack;
            else
                vuPeakLevel = peakEnvelope;
        }
    };

private:
    friend class LoudnessMeter;   // its one-pass loop steps the needles and closes their sub-blocks

    void closeSubBlock() noexcept;
    void clearNonFiniteState() noexcept;
    bool isAtRest() const noexcept { return needle == 0.0 && velocity == 0.0 && peakEnvelope == 0.0 && vuPeakLevel == 0.0; }
};

} // namespace quenlis
