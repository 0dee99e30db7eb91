// Settings that start out sound and that the fuzzer changes word by word. It never reaches a pointer or the dump's file
// name, and a buffer is as large as its header says: a library cannot defend itself against those lies.
#pragma once

#include <filesystem>
#include <vector>

#include "tests/fuzz/choices.h"
#include "tests/support/encoded_stream.h"

// The records of one call, each in a heap block of its own, so that the address sanitizer sees a use beyond a record's
// end or after the call.
class CallRecords {
 public:
  explicit CallRecords(const zvxVideoConfig& config) : config_(std::make_unique<zvxVideoConfig>(config)) {}

  // An empty buffer stands for a null entry.
  void Attach(Bytes buffer);
  zvxVideoConfig* Config() { return config_.get(); }

 private:
  std::unique_ptr<zvxVideoConfig> config_;
  std::vector<Bytes> buffers_;
  std::vector<zvxExtBufferHeader*> list_;
};

class HostileSettings {
 public:
  HostileSettings(Choices& choices, const std::filesystem::path& dumpFile);

  void ChangeParameter();
  void ChangeOption();
  // Brings a larger picture down to a size that is quickly coded, and leaves it as misaligned as it was.
  void KeepSmall();

  const zvxVideoConfig& Config() const { return case_.config; }

  // `opaque` is attached when the I/O pattern asks for it. Now and then the list is malformed.
  CallRecords MakeRecords(const zvxExtOpaqueSurfaces& opaque);

 private:
  template <typename Buffer>
  void Attach(CallRecords& records, Buffer buffer, bool malformed);

  Choices& choices_;
  StreamCase case_;
  const zvxExtDumpFileNames dump_;
};
