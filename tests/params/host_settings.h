// A host's records for the tests of the settings, and the steps of Init over them.
#pragma once

#include <gtest/gtest.h>

#include "h265/src/params/derive_params.h"
#include "h265/src/params/option_table.h"
#include "h265/src/params/settings.h"

namespace H265Enc {

inline constexpr HostEnvironment kEightProcessors{.externalAllocator = false, .processorCount = 8};

// 1920x1088 at 30 frames a second and constant QP, with empty options attached. Everything else is unset.
struct Host {
  Host() {
    config.ioPattern = kIoSystemMemoryInput;
    codec.codecId = kCodecHevc;
    codec.rateControlMethod = kRateControlConstantQp;
    format.fourCC = kFourCCNv12;
    format.chromaFormat = kChromaFormat420;
    SetSize(1920, 1088);
    SetFrameRate(30, 1);
    config.ext.buffers = buffers;
    Attach(options.header);
  }
  Host(const Host&) = delete;

  void Attach(zvxExtBufferHeader& header) { buffers[config.ext.count++] = &header; }
  void DetachOptions() { config.ext.count = 0; }
  void SetSize(uint16_t width, uint16_t height) {
    format.width = width;
    format.height = height;
  }
  void SetFrameRate(uint32_t numerator, uint32_t denominator) {
    format.frameRateNumerator = numerator;
    format.frameRateDenominator = denominator;
  }
  void SetRate(uint16_t method, uint16_t kbps) {
    codec.rateControlMethod = method;
    codec.targetKbps = kbps;
  }
  void UseOpaqueInput(uint16_t memoryType, uint16_t surfaceCount) {
    config.ioPattern = kIoOpaqueInput;
    opaque.header.id = kExtOpaqueSurfaces;
    opaque.memoryType = memoryType;
    opaque.surfaceCount = surfaceCount;
    Attach(opaque.header);
  }

  zvxVideoConfig config{};
  zvxCodecConfig& codec = config.codec;
  zvxFrameFormat& format = codec.format;
  zvxExtHevcEncOptions options = UnsetOptions();
  zvxExtOpaqueSurfaces opaque{};
  zvxExtDumpFileNames dump{{kExtDumpFileNames, sizeof dump}, {}, {}};
  zvxExtBufferHeader* buffers[4]{};
};

// What Init makes of a host's records.
struct Initialised {
  explicit Initialised(const Host& host, const HostEnvironment& environment = kEightProcessors) {
    SettingsRequest request;
    status = ReadRequest(host.config, request);
    if (status == ZVX_OK) status = SettleSettings(request, environment, settings);
    if (status < ZVX_OK) return;
    if (const zvxStatusCode derived = DeriveParams(settings.config, settings.options, params); derived != ZVX_OK) {
      status = derived;
    }
  }

  zvxStatusCode status;
  EncoderSettings settings;
  H265EncoderParams params;
};

}  // namespace H265Enc

// A column of a table of cases: what the host does to its records `h`.
#define HOST(...) []([[maybe_unused]] H265Enc::Host& h) { __VA_ARGS__; }
