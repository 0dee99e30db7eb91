// Marks a function that a library exports under its plain name.
#pragma once

#ifdef _WIN32
#define ZVX_EXPORT extern "C" __declspec(dllexport)
#else
#define ZVX_EXPORT extern "C" __attribute__((visibility("default")))
#endif
