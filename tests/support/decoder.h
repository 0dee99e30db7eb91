// libde265 as the judge of what a stream decodes to.
#pragma once

#include <cstdint>
#include <span>

// Answers the number of pictures. Throws Fault when the decoder complains, or its output is not exactly the dump.
int CheckAgainstDecoder(std::span<const uint8_t> stream, std::span<const uint8_t> dump);
