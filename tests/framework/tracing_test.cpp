// What the entry points trace. Only the POSIX writer's events can be read back.
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "host/encoder.h"
#include "tests/framework/support.h"
#include "tests/support/trace_rig.h"

namespace {

// The payloads of each label, which are the last two fields of a line.
std::map<std::string, std::vector<std::string>> ReadEvents(const std::string& file) {
  std::map<std::string, std::vector<std::string>> events;
  std::ifstream stream(file);
  for (std::string line; std::getline(stream, line);) {
    const size_t payload = line.rfind('\t');
    const size_t label = line.rfind('\t', payload - 1);
    events[line.substr(label + 1, payload - label - 1)].push_back(line.substr(payload + 1));
  }
  return events;
}

TEST(Tracing, EntryPointsWriteTheRecordsThatTheyWereGiven) {
  // The host's session opens before there are settings, so only the plug-in library traces.
  Host::Session session(Host::LibraryBesideProgram("zvxecho"));
  TraceRig rig;
  rig.SetText("ETW", rig.OutputFile());
  Host::Encoder encoder(session);
  zvxVideoConfig config = Config();
  EXPECT_EQ(encoder.Raw().Query(nullptr, &config), ZVX_OK);
  ASSERT_EQ(encoder.Init(config), ZVX_OK);
  EXPECT_EQ(encoder.Encode(0, [](const zvxSurfaceData&) {}), ZVX_OK);

  auto events = ReadEvents(rig.OutputFile());
  EXPECT_FALSE(events.contains("in") || events.contains("ctrl"));
  for (const char* label : {"ZVXInit", "ZVXVideoENCODE_Init", "ZVX_EncodeFrameAsync", "ZVX_SyncOperation",
                            "*syncp = ", "wait = ", "zvxRes = "}) {
    EXPECT_TRUE(events.contains(label)) << label;
  }
  EXPECT_TRUE(events["^ModuleHandle^libzvx="].at(0).ends_with("libzvxecho.so"));
  const std::pair<const char*, size_t> records[] = {{"out", sizeof(zvxVideoConfig)},
                                                    {"par", sizeof(zvxVideoConfig)},
                                                    {"request", sizeof(zvxFrameRequest)},
                                                    {"surface", sizeof(zvxSurface)},
                                                    {"bs", sizeof(zvxBitstreamBuffer)}};
  for (const auto& [label, size] : records) EXPECT_EQ(events[label].at(0).size(), 2 * size) << label;
  // The buffer is traced as it was handed in, empty.
  EXPECT_EQ(events["bs"].at(0).substr(2 * offsetof(zvxBitstreamBuffer, dataLength), 8), "00000000");
}

}  // namespace
