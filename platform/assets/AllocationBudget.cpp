/*
 * Keeps a running total per thread of the bytes asked of operator new and refuses a request that
 * would pass the cap. The constructor and destructor switch a thread_local record on and off, and
 * the replaced global operators consult it through Allocate. A budget must therefore be destroyed
 * on the thread that made it.
 */
#include "platform/assets/AllocationBudget.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define FURNISH_OWN_OPERATOR_NEW 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define FURNISH_OWN_OPERATOR_NEW 0
#endif
#endif
#ifndef FURNISH_OWN_OPERATOR_NEW
#define FURNISH_OWN_OPERATOR_NEW 1
#endif

namespace platform {
namespace {

struct ThreadBudget {
    bool active = false;
    bool exceeded = false;
    std::size_t cap = 0;
    std::size_t used = 0;
};
thread_local ThreadBudget budget;

}  // namespace

AllocationBudget::AllocationBudget(std::size_t bytes) {
    budget = {true, false, bytes, 0};
}

AllocationBudget::~AllocationBudget() {
    budget.active = false;
}

bool AllocationBudget::Exceeded() const {
    return budget.exceeded;
}

std::size_t AllocationBudget::Used() const {
    return budget.used;
}

bool AllocationBudget::Enforced() {
    return FURNISH_OWN_OPERATOR_NEW != 0;
}

}  // namespace platform

#if FURNISH_OWN_OPERATOR_NEW
namespace {

void* Allocate(std::size_t size) {
    platform::ThreadBudget& b = platform::budget;
    if (b.active) {
        // Subtracts instead of adding because used + size could wrap around, while used never
        // exceeds cap. With cap 100 and used 90, a request for 10 passes; one for 11 throws and
        // leaves used at 90.
        if (size > b.cap - b.used) {
            b.exceeded = true;
            throw std::bad_alloc();
        }
        b.used += size;
    }
    // malloc(0) may return null, which would look like running out of memory.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

// The replaceable global allocation functions; the aligned and no-throw forms of the standard
// library call these or free() in turn.
void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#endif
