/*
 * Turns a settings string into encoder parameters, and those into all that is needed to code
 * single CTUs: parameter sets, a source, a reconstruction, one reference per list, a slice and a
 * site at CTU 0. The constructor paints nothing, so a test first fills the frames through
 * painters, which map a component and a position to a sample. Coding then leaves its result in the
 * scene's reconstruction, where the records can be looked up by position.
 */
#include "tests/ctu/scene.h"

#include <cmath>
#include <memory>

#include "h265/kernels/kernel_table.h"
#include "h265/src/ctu/ctu_coder.h"
#include "h265/src/picture/slice_setup.h"
#include "tests/params/host_settings.h"
#include "tests/support/stream_case.h"

namespace H265Enc {

void PrintTo(const Motion& motion, std::ostream* out) {
  for (int list = 0; list < kNumRefLists; ++list) {
    if (motion.Uses(list)) {
      *out << " list " << list << " ref " << int{motion.refIdx[list]} << ": " << motion.mv[list].x << ","
           << motion.mv[list].y;
    }
  }
}

void PrintTo(MotionVector mv, std::ostream* out) { *out << mv.x << "," << mv.y; }

// A rejected setting is reported with EXPECT, as ASSERT cannot be used in a function that returns
// a value, so the parameters are returned even then.
H265EncoderParams ParamsOf(const std::string& settings) {
  const StreamCase streamCase(settings);
  Host host;
  host.codec = streamCase.config.codec;
  host.options = streamCase.options;
  const Initialised initialised(host);
  EXPECT_EQ(initialised.status, ZVX_OK) << settings;
  InitKernelTable();
  return initialised.params;
}

// Values outside 0 to 255 wrap in the cast. The borders are padded last, from the finished
// samples.
void Paint(H265Frame& frame, const Painter& painter) {
  for (const int component : {kLuma, kCb, kCr}) {
    const int scale = component == kLuma ? 1 : 2;
    for (int y = 0; y < frame.height / scale; ++y) {
      for (int x = 0; x < frame.width / scale; ++x) {
        SampleOf(frame, component, x, y) = static_cast<uint8_t>(painter(component, x, y));
      }
    }
  }
  frame.PadBorders();
}

int Grey(int /*component*/, int /*x*/, int /*y*/) { return 128; }

int Noise(int component, int x, int y) { return Clip{.noise = 256}.Sample(0, component, x, y); }

// The two waves keep the value between 8 and 248, so it never wraps in Paint.
int Hills(int component, int x, int y) {
  return static_cast<int>(128 + 60 * std::sin(x / 13.0 + component) + 60 * std::sin(y / 12.0));
}

Scene::Scene(const std::string& settings, SliceType type, int qp)
    : params(ParamsOf(settings)),
      sps(SetSPS(params, SetVPS(params))),
      pps(SetPPS(params, sps, qp)),
      ctuQp(params.ctuCount, static_cast<int8_t>(qp)),
      splitStats(params.ctuCount),
      picture{&source, &reconstruction, ctuQp, splitStats} {
  for (H265Frame* frame : {&source, &reconstruction, &references[0], &references[1]}) {
    frame->Create(params);
    frame->ExchangeCodingData(MakeCodingData(params));
    // Intra records everywhere offer no motion to neighbours.
    std::fill_n(frame->CuData(), params.ctuCount * params.numPartsInCtu,
                CuPartData{.predMode = PredMode::kIntra, .qp = ctuQp[0]});
  }
  for (int list = 0; list < kNumRefLists; ++list) {
    source.refLists.list[list] = {.frames = {&references[list]}, .pocDelta = {static_cast<int8_t>(list == 0 ? 1 : -1)}};
  }
  source.refLists.list1ToList0.fill(-1);
  source.refLists.noBackwardRefs = type != SliceType::kB;

  slice.type = type;
  slice.lastCtuAddr = params.ctuCount - 1;
  // Gives 0 and 0 for I, 1 and 0 for P, 1 and 1 for B. StartContexts adds the two up to get the
  // initialisation type 0, 1 or 2.
  slice.numRefIdx = {type != SliceType::kI, type == SliceType::kB};
  SetSliceQp(params, source, qp, slice);
  site.InitCtu(picture, slice, 0);
}

void Scene::PaintAll(const Painter& painter) {
  for (H265Frame* frame : {&source, &reconstruction, &references[0], &references[1]}) Paint(*frame, painter);
}

CabacContexts Scene::StartContexts() const {
  CabacContexts contexts;
  InitCabacContexts(contexts, slice.numRefIdx[0] + slice.numRefIdx[1], slice.qp);
  return contexts;
}

// Each call uses a new coder and fresh contexts, so only what lies in the scene carries over from
// one CTU to the next.
void Scene::CodeCtu(int address) {
  std::make_unique<H265CtuCoder>(params, sps, pps)->CodeCtu(picture, slice, address, StartContexts());
}

// Takes luma positions. With 64x64 CTUs, two columns and 4x4 partitions, (72, 20) lies in CTU 1,
// at partition column 2 and row 5.
CuPartData& Scene::RecordAt(int x, int y) const {
  const int size = params.ctuSize, address = y / size * params.ctuColumns + x / size;
  const int part = PartIndex(x % size / params.partSize, y % size / params.partSize);
  return picture.reconstruction->CuData()[address * params.numPartsInCtu + part];
}

}  // namespace H265Enc
