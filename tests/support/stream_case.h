// A clip and the settings to code it with, written as one line of text, so that a table's row, a failure message and a
// command line all say it the same way:
//
//   size=80x48 frames=9 noise=256 usage=1 qp=0 gop=8 dist=4 Sao=off IntraCandidatesStage2=8,8,4,4,4
//
// Capitalised names are the "R265" options; stream_case.cpp lists the others. Of two values for a name the later holds.
#pragma once

#include <string_view>

#include "tests/support/clip.h"
#include "zvx/hevc_options.h"
#include "zvx/video_config.h"

struct StreamCase {
  // What the text leaves out is "size=80x48 frames=6 fps=30/1 qp=27,28,28 ThreadCount=1 hostThreads=2", or unset.
  // Throws std::invalid_argument.
  explicit StreamCase(std::string_view text);

  Clip clip;
  int frames = 0;
  int hostThreads = 0;        // of the host's scheduler
  bool demandedRoom = false;  // whether the output buffers have only the room that the encoder demands
  zvxVideoConfig config{};    // without extended buffers
  zvxExtHevcEncOptions options{};
};
