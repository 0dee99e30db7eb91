// Draws the cases of the sweep.
#pragma once

#include <cstdint>
#include <string>

// The text of a StreamCase, which depends on the seed alone. Most are accepted, and cost some tens of milliseconds.
std::string RandomCase(uint32_t seed);
