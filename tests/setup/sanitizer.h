// Whether this build runs under AddressSanitizer, which changes how a
// program of the build can be run: not under valgrind, and with the
// sanitizer's own handler of crash signals.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool built_with_address_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool built_with_address_sanitizer = true;
#else
inline constexpr bool built_with_address_sanitizer = false;
#endif
#else
inline constexpr bool built_with_address_sanitizer = false;
#endif
