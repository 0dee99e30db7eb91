// Codes a case as an application would, through the plug-in library beside the program, with the dump on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "host/encoder.h"
#include "tests/support/stream_case.h"

using Bytes = std::vector<uint8_t>;

struct EncodedStream {
  bool Accepted() const { return initStatus >= ZVX_OK; }

  zvxStatusCode initStatus = ZVX_OK;
  zvxStatusCode failure = ZVX_OK;  // what ended the coding early; a dropped frame does not
  zvxCodecConfig codec{};          // the settings in force
  // In coding order. A frame that the encoder dropped is one without bytes.
  std::vector<Host::Packet> packets;
  Bytes bytes;  // of all packets
  Bytes dump;
};

EncodedStream Encode(const StreamCase& streamCase, const std::filesystem::path& library = Host::LibraryBesideProgram());
// On a session that others may share, with whatever threads it has.
EncodedStream Encode(const StreamCase& streamCase, Host::Session& session);

// The extended buffer that turns the dump on.
zvxExtDumpFileNames DumpBuffer(const std::filesystem::path& file);

// The time stamp with which a frame is submitted.
uint64_t TimeStampOf(const zvxFrameFormat& format, int frame);

// Empty when there is no such file.
Bytes ReadBytes(const std::filesystem::path& file);
