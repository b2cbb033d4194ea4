#pragma once
// Every harness defines the libFuzzer entry point; the mutation driver (MutationDriver.cpp) or
// libFuzzer itself calls it with arbitrary bytes. It must never crash or raise a sanitizer
// report, whatever the bytes.

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
