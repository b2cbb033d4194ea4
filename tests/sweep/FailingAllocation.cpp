/*
 * Replaces the global allocation operators with malloc and free, plus one process-wide size at
 * which Allocate returns null. The throwing forms turn that null into std::bad_alloc, while the
 * nothrow forms hand it to the caller.
 */
#include "FailingAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialized, so allocations made while other statics are being constructed already read
// 0.
std::atomic<std::size_t> g_failingSize{0};

void* Allocate(std::size_t size) {
    const std::size_t failing = g_failingSize.load(std::memory_order_relaxed);
    if (failing != 0 && size == failing) {
        return nullptr;
    }
    // malloc(0) may return null, which the throwing forms would report as out of memory, so 0
    // bytes become 1.
    return std::malloc(size == 0 ? 1 : size);
}

} // namespace

void FailAllocationsOfSize(std::size_t size) {
    g_failingSize.store(size);
}

// Every plain form is replaced, so that new and delete always pair with malloc and free.
void* operator new(std::size_t size) {
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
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
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
