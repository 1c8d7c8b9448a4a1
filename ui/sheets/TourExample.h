#pragma once

#include "engine/ReferenceCurve.h"
#include "engine/SpectrumFrame.h"
#include "plugin/ExchangeRecords.h"
#include "plugin/ListenState.h"

#include <memory>

namespace quenlis
{

/** The example data the guided tour shows while the library is empty: an analysed reference
    named "The Best Track" with one region, a mix spectrum derived from it, a meter reading, a
    listening state and clouds of stereo scope points.

    The reference and the mix spectrum are built once per process (thread-safe static
    initialisation) and shared read-only by every window; the rest are small values made on
    demand. Message thread in practice; the functions themselves are free of shared state.
*/

/** Texts the main view shows beside the example. */
inline constexpr const char* tourExampleCaption = "Example: add a reference to compare your own mix";
inline constexpr const char* tourExampleRegionTooltip = "An example reference and mix, shown during the tour";
inline constexpr const char* tourExampleRegionText = "Example";

/** The example track's loudness envelope at a time in seconds (LUFS): piecewise linear over
    its fixed points, -24 after the last one. */
float tourEnvelopeLufs (double seconds) noexcept;

/** Builds the example reference afresh (about 150,000 band values; call it once). */
ReferenceCurve makeTourExampleReference();

/** The example reference of the process, built on the first call. */
std::shared_ptr<const ReferenceCurve> tourExampleReference();

/** Builds the example mix frame from the example reference's medians. */
SpectrumFrame makeTourMixSpectrum();

/** The example mix frame of the process, built on the first call; never moves. */
const SpectrumFrame& tourExampleFrame();

/** The meter reading shown while the example is on (both channels alike). */
MeterSnapshot makeTourMeterSnapshot() noexcept;

/** The listening state shown while the example is on: ready, host playing, 74 s in. */
ListenState makeTourListenState();

/** Fills a scope frame with 768 synthetic points from a seed; the same seed gives the same
    points. Allocates nothing. */
void fillTourScopeFrame (ScopeFrame& frame, int seed) noexcept;

} // namespace quenlis
