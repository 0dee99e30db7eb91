// The MD5 digest of RFC 1321, in hexadecimal: how the golden table names a stream, and what `md5sum` prints for its
// file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

std::string Md5Hex(std::span<const uint8_t> bytes);
