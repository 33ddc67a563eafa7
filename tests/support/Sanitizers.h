#pragma once

// Under AddressSanitizer every allocation carries red zones and freed memory is held back for a
// while, so a bound on resident memory measures the tool, not the code: such checks are left to
// the normal build.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool residentMemoryIsMeaningful = false;
#else
inline constexpr bool residentMemoryIsMeaningful = true;
#endif
