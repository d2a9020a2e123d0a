#pragma once

// VANTO_ADDRESS_SANITIZER is set in an address-sanitizer build, by gcc or by
// clang (which has no __SANITIZE_ADDRESS__). Such a build maps terabytes of
// shadow memory, so no address-space limit can be set on its processes.
#if defined(__SANITIZE_ADDRESS__)
#define VANTO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTO_ADDRESS_SANITIZER 1
#endif
#endif
