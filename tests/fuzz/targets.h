// The functions that libFuzzer drives. Each takes any bytes, throws Fault when a promise is broken, and answers how
// many frames it got through.
#pragma once

#include <cstdint>
#include <span>

// Reads the bytes as a host's settings and its calls of the plug-in.
int FuzzCalls(std::span<const uint8_t> input);

// Reads the bytes as a Y4M file.
int FuzzY4m(std::span<const uint8_t> input);
