#pragma once
// The driver's 4096-byte receive ring: the reader/writer thread appends, the GUI thread reads.
// Single producer, single consumer, no lock: only the producer moves the write index and only
// the consumer moves the read index (release on store, acquire on load, so the bytes are seen
// before the index that covers them). Equal indices mean empty, so at most 4095 unread bytes
// fit; the producer does not look at the read index, and a consumer that falls further behind
// loses data (instrument replies are a few hundred bytes at most).

#include <array>
#include <atomic>
#include <cstdint>

class ReceiveRing {
public:
    static constexpr std::uint32_t kSize = 4096;

    // Producer: copies n bytes (at most kSize) at the write index, wrapping to the start.
    void Append(const std::uint8_t* data, std::uint32_t n);

    // Consumer: copies up to n bytes, oldest first, and returns how many.
    std::uint32_t Read(std::uint8_t* destination, std::uint32_t n);

    bool IsEmpty() const;
    std::uint32_t WriteIndex() const { return m_nWrite.load(std::memory_order_acquire); }
    std::uint32_t ReadIndex() const { return m_nRead.load(std::memory_order_acquire); }

private:
    std::array<std::uint8_t, kSize> m_buffer{};
    std::atomic<std::uint32_t> m_nWrite{0};
    std::atomic<std::uint32_t> m_nRead{0};
};
