// A source frame and its reconstruction, for the in-loop filters to work on.
#pragma once

#include <random>
#include <vector>

#include "h265/kernels/kernel_table.h"
#include "h265/src/filter/filter_site.h"
#include "primitives/rounding.h"

namespace H265Enc {

// The frames are created only after the sizes in `params` are complete. `sliceIndex` starts with
// zeros, so the picture is one slice until a test says otherwise.
struct TestPicture {
  TestPicture(int width, int height, int ctuSize, int log2PartSize = 2) {
    InitKernelTable();
    params.width = width;
    params.height = height;
    params.ctuSize = ctuSize;
    // Rounding up counts the CTUs that the border cuts: 80 samples in CTUs of 64 make two columns.
    params.ctuColumns = DivideUp(width, ctuSize);
    params.ctuRows = DivideUp(height, ctuSize);
    params.ctuCount = params.ctuColumns * params.ctuRows;
    params.log2MinTuSize = log2PartSize;
    // The shift binds last: 64 * 64 >> 4 is 256 parts of 4x4 samples.
    params.numPartsInCtu = ctuSize * ctuSize >> 2 * log2PartSize;
    source.Create(params);
    reconstruction.Create(params);
    reconstruction.ExchangeCodingData(MakeCodingData(params));
    sliceIndex.resize(params.ctuCount);
  }

  FilterSite Site(int ctu) {
    return {params, source, reconstruction, sliceIndex, slice, ctu / params.ctuColumns, ctu % params.ctuColumns};
  }
  int CtuAt(int x, int y) const { return y / params.ctuSize * params.ctuColumns + x / params.ctuSize; }

  // The chroma plane's rows follow those of the luma plane.
  int Rows() const { return params.height * 3 / 2; }
  // Rows from `params.height` on are chroma, so one y runs through both planes.
  auto* Row(auto& frame, int y) const {
    return y < params.height ? frame.Luma().Row(y) : frame.Chroma().Row(y - params.height);
  }
  void Paint(H265Frame& frame, auto sample) const {
    for (int y = 0; y < Rows(); ++y) {
      for (int x = 0; x < params.width; ++x) Row(frame, y)[x] = static_cast<uint8_t>(sample(x, y));
    }
  }
  // Packs the rows without the frame's padding, so a sample is at y * width + x.
  std::vector<uint8_t> Reconstruction() const {
    std::vector<uint8_t> samples;
    for (int y = 0; y < Rows(); ++y) {
      samples.insert(samples.end(), Row(reconstruction, y), Row(reconstruction, y) + params.width);
    }
    return samples;
  }

  // Both ends are included. A plain remainder gives the same values with every standard library,
  // which the library's distributions do not promise.
  int Random(int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); }

  H265EncoderParams params;
  H265Frame source;
  H265Frame reconstruction;
  H265Slice slice;
  std::vector<uint16_t> sliceIndex;
  std::mt19937 random{1};
};

}  // namespace H265Enc
