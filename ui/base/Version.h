#pragma once

namespace quenlis
{

/** The version the window shows and the update check compares; the build passes the project's. */
inline constexpr const char* quenlisVersionText = QUENLIS_VERSION_TEXT;

} // namespace quenlis
