#pragma once

#include <cstddef>

namespace platform {

// A cap on what the calling thread may allocate with operator new while the object lives, for
// third-party decoders that trust the sizes a hostile file claims: once the running total of
// allocations would pass the cap, operator new throws std::bad_alloc, which the caller catches
// where it calls the library. Frees do not give bytes back, so the cap bounds the total work of
// allocating, not only the peak. Budgets do not nest. Sanitizer builds keep their own allocator
// and do not enforce the cap (Enforced() says which).
class AllocationBudget {
public:
    explicit AllocationBudget(std::size_t bytes);
    ~AllocationBudget();
    AllocationBudget(const AllocationBudget&) = delete;
    AllocationBudget& operator=(const AllocationBudget&) = delete;

    // Whether an allocation was refused since the budget began.
    bool Exceeded() const;
    // What has been allocated under the budget so far.
    std::size_t Used() const;
    static bool Enforced();
};

}  // namespace platform
