/*
 * Passes received bytes between two threads through a circular buffer. Append copies first and
 * then publishes its index; Read drains up to the write index it saw on entry.
 */
#include "comm/ReceiveRing.h"

#include <algorithm>
#include <cstring>

void ReceiveRing::Append(const std::uint8_t* data, std::uint32_t n) {
    n = std::min(n, kSize);
    std::uint32_t write = m_nWrite.load(std::memory_order_relaxed);
    const std::uint32_t free = kSize - write; // positions before the end
    // With write at 4090 and n = 10, free is 6: six bytes fill the end, four go to the start and
    // write becomes 4.
    if (n > free) {
        std::memcpy(m_buffer.data() + write, data, free);
        std::memcpy(m_buffer.data(), data + free, n - free);
        write = n - free;
    } else {
        std::memcpy(m_buffer.data() + write, data, n);
        write += n;
        // An exact fit must wrap too: Read's index never takes the value 4096, so it would never
        // meet it.
        if (write == kSize) {
            write = 0;
        }
    }
    m_nWrite.store(write, std::memory_order_release);
}

std::uint32_t ReceiveRing::Read(std::uint8_t* destination, std::uint32_t n) {
    const std::uint32_t write = m_nWrite.load(std::memory_order_acquire);
    std::uint32_t read = m_nRead.load(std::memory_order_relaxed);
    std::uint32_t copied = 0;
    while (copied < n && read != write) {
        destination[copied++] = m_buffer[read];
        if (++read == kSize) {
            read = 0;
        }
    }
    m_nRead.store(read, std::memory_order_release);
    return copied;
}

bool ReceiveRing::IsEmpty() const {
    return m_nRead.load(std::memory_order_acquire) == m_nWrite.load(std::memory_order_acquire);
}
