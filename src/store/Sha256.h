#pragma once
// SHA-256 of a byte string, as 64 lower-case hex digits: the identity of a results file's
// contents in the results database.

#include <string>
#include <string_view>

std::string Sha256Hex(std::string_view bytes);
