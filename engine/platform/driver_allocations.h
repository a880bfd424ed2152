#pragma once
// In builds with the address sanitizer: while one of these lives, the leak checker ignores new allocations.
// It wraps calls into the window system and the OpenGL driver, which keep memory of their own (generated
// shader code among it) to the end of the process; our own allocations there are owned and freed as usual.

// gcc defines __SANITIZE_ADDRESS__ under the address sanitizer; clang tells it through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define FORMHAND_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FORMHAND_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(FORMHAND_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif

namespace engine::gfx {

class DriverAllocations {
public:
#if defined(FORMHAND_ADDRESS_SANITIZER)
    DriverAllocations() {
        __lsan_disable();
    }
    ~DriverAllocations() {
        __lsan_enable();
    }
#else
    DriverAllocations() {} // user-provided, so that a guard that does nothing is not an unused variable
    ~DriverAllocations() {}
#endif
    DriverAllocations(const DriverAllocations&) = delete;
    DriverAllocations& operator=(const DriverAllocations&) = delete;
};

} // namespace engine::gfx
