#pragma once
// Makes the test binary's operator new fail for one block size, so that a document's point
// storage can be made unable to grow. Off unless armed.

#include <cstddef>

// Allocations of exactly `size` bytes throw std::bad_alloc while armed; 0 disarms.
void FailAllocationsOfSize(std::size_t size);

class ScopedFailingAllocation {
public:
    explicit ScopedFailingAllocation(std::size_t size) { FailAllocationsOfSize(size); }
    ~ScopedFailingAllocation() { FailAllocationsOfSize(0); }
    ScopedFailingAllocation(const ScopedFailingAllocation&) = delete;
    ScopedFailingAllocation& operator=(const ScopedFailingAllocation&) = delete;
};
