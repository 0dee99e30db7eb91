// Turns the arguments into the plug-in's settings, and tells the user what the plug-in made of them.
#pragma once

#include <string>
#include <vector>

#include "host/cli/arguments.h"
#include "host/encoder.h"

namespace Host {

// Initialises the encoder, which writes no file yet. Returns one sentence for each setting that it corrected or that
// zvxenc rounded, and one for a delay above the buffer. Throws Refusal, naming the settings at fault, and Error.
std::vector<std::string> StartEncoder(Encoder& encoder, const Arguments& arguments, const VideoFormat& format);

}  // namespace Host
