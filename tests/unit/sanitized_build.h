#pragma once

namespace yagi {

// Tests with large random samples run a tenth of them in the sanitizer builds, which look for
// memory and thread faults and run many times slower; the plain build runs the full count.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr int kSampleDivisor = 10;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr int kSampleDivisor = 10;
#else
inline constexpr int kSampleDivisor = 1;
#endif
#else
inline constexpr int kSampleDivisor = 1;
#endif

}  // namespace yagi
