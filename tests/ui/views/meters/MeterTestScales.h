#pragma once

#include "ui/views/meters/ScaleOption.h"
#include "support/TestValues.h"

namespace quenlis::test
{

/** The plain dBFS scale: no zero, target or true-peak line. */
inline ScaleOption dbfsScale()     { return { "dBFS", "", "", nanF, nanF, nanF }; }

} // namespace quenlis::test
