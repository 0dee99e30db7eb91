#include "h265/src/params/query.h"

#include <algorithm>
#include <bit>
#include <iterator>

#include "h265/src/params/check_config.h"
#include "h265/src/params/check_options.h"
#include "h265/src/params/config_fields.h"
#include "h265/src/params/encoder_params.h"
#include "h265/src/params/option_table.h"
#include "h265/src/params/presets.h"
#include "shared/src/config_checks.h"

namespace H265Enc {
namespace {

constexpr uint16_t kConfigurable = 1;

// Calls `visit` with each setting that a host may choose, of all the records side by side.
template <typename Visit, typename... Config>
void ForEachSetting(Visit visit, Config&... config) {
  using Format = zvxFrameFormat;
  using Codec = zvxCodecConfig;
  for (auto field : {&Format::fourCC, &Format::frameRateNumerator, &Format::frameRateDenominator}) {
    visit(config.codec.format.*field...);
  }
  for (auto field :
       {&Format::width, &Format::height, &Format::cropX, &Format::cropY, &Format::cropWidth, &Format::cropHeight,
        &Format::aspectRatioWidth, &Format::aspectRatioHeight, &Format::pictureStructure, &Format::chromaFormat}) {
    visit(config.codec.format.*field...);
  }
  for (auto field : {&Codec::profile, &Codec::level, &Codec::threadCount, &Codec::targetUsage, &Codec::gopSize,
                     &Codec::gopRefDistance, &Codec::gopFlags, &Codec::idrInterval, &Codec::rateControlMethod,
                     &Codec::initialDelayKB, &Codec::bufferSizeKB, &Codec::targetKbps, &Codec::maxKbps,
                     &Codec::sliceCount, &Codec::refFrameCount}) {
    visit(config.codec.*field...);
  }
  visit(config.asyncDepth...);
  visit(config.ioPattern...);
}

// Leaves the reserved bytes and the extended buffers of `to` alone.
void CopySettings(const zvxVideoConfig& from, zvxVideoConfig& to) {
  ForEachSetting([](auto source, auto& target) { target = source; }, from, to);
  to.codec.rateMultiplier = from.codec.rateMultiplier;
  to.codec.codecId = from.codec.codecId;
  to.codec.encodedOrder = from.codec.encodedOrder;
  to.protection = from.protection;
}

void CopySettings(const zvxExtHevcEncOptions& from, zvxExtHevcEncOptions& to) {
  for (const OptionInfo& option : kOptions) std::ranges::copy(option.Read(from), option.values(to).begin());
}

void CopySettings(const zvxExtDumpFileNames& from, zvxExtDumpFileNames& to) {
  const char16_t* name = from.reconstructionName;
  const char16_t* end = std::find(name, std::end(from.reconstructionName) - 1, u'\0');
  *std::copy(name, end, to.reconstructionName) = u'\0';
}

// Replaces `record` by one that holds nothing but its settings.
template <typename Record>
void DropReservedBytes(Record& record, Record blank) {
  CopySettings(record, blank);
  record = blank;
}

template <typename Buffer>
void ClearKeepingHeader(Buffer& buffer) {
  const zvxExtBufferHeader header = buffer.header;
  buffer = {};
  buffer.header = header;
}

zvxStatusCode MarkConfigurable(zvxVideoConfig& out) {
  out.codec = {};
  out.codec.codecId = kCodecHevc;
  out.protection = 0;
  ForEachSetting([](auto& field) { field = kConfigurable; }, out);

  if (const zvxStatusCode status = CheckExtBuffers(out.ext); status != ZVX_OK) return status;
  if (auto* options = FindExtBuffer<zvxExtHevcEncOptions>(out.ext, kExtHevcEncOptions)) {
    ClearKeepingHeader(*options);
    for (const OptionInfo& option : kOptions) {
      if (option.onReset == OptionInfo::OnReset::kInherit) std::ranges::fill(option.values(*options), kConfigurable);
    }
  }
  if (auto* names = FindExtBuffer<zvxExtDumpFileNames>(out.ext, kExtDumpFileNames)) {
    ClearKeepingHeader(*names);
    names->reconstructionName[0] = kConfigurable;
  }
  return ZVX_OK;
}

// Each buffer that is checked needs its counterpart in the output.
zvxStatusCode CheckBufferPairs(const zvxExtBufferList& in, const zvxExtBufferList& out) {
  for (const zvxExtBufferList& list : {in, out}) {
    if (const zvxStatusCode status = CheckExtBuffers(list); status != ZVX_OK) return status;
  }
  if (!HasExactBufferSizes(in) || !HasExactBufferSizes(out)) return ZVX_E_UNSUPPORTED;
  for (const uint32_t id : {kExtHevcEncOptions, kExtDumpFileNames}) {
    if (!FindExtBuffer<zvxExtBufferHeader>(in, id) != !FindExtBuffer<zvxExtBufferHeader>(out, id)) {
      return ZVX_E_INCONSISTENT;
    }
  }
  return ZVX_OK;
}

uint16_t InputMemoryType(uint16_t ioPattern) {
  if (ioPattern & kIoVideoMemoryInput) return kMemoryForEncoder | kMemoryVideo | kMemoryExternal;
  return kMemoryForEncoder | kMemorySystem | (ioPattern & kIoOpaqueInput ? kMemoryOpaque : kMemoryExternal);
}

}  // namespace

zvxStatusCode CheckRequest(SettingsRequest& request) {
  Findings findings;
  zvxCodecConfig& codec = request.config.codec;
  const int slicesAskedFor = codec.sliceCount;
  DropReservedBytes(request.config, {});
  CheckConfig(request.config, request.options ? request.options->Log2MaxCuSize : kOptionUnset, findings);
  if (auto& options = request.options) {
    DropReservedBytes(*options, UnsetOptions());
    CheckOptions(*options, codec, slicesAskedFor, findings);
    if (options->Log2MaxCuSize != kOptionUnset) CheckSliceCount(codec, options->Log2MaxCuSize, findings);
  }
  if (auto& names = request.dumpNames) DropReservedBytes(*names, {names->header, {}, {}});
  return findings.Status();
}

zvxStatusCode QueryConfig(const zvxVideoConfig* in, zvxVideoConfig* out) {
  if (!out) return ZVX_E_NULL_POINTER;
  if (!in) return MarkConfigurable(*out);
  if (in->codec.codecId != kCodecHevc) return ZVX_E_UNSUPPORTED;
  if (const zvxStatusCode status = CheckBufferPairs(in->ext, out->ext); status != ZVX_OK) return status;

  SettingsRequest request;
  if (ReadRequest(*in, request) != ZVX_OK) return ZVX_E_UNSUPPORTED;
  const zvxStatusCode status = CheckRequest(request);
  CopySettings(request.config, *out);
  if (request.options) {
    CopySettings(*request.options, *FindExtBuffer<zvxExtHevcEncOptions>(out->ext, kExtHevcEncOptions));
  }
  if (request.dumpNames) {
    CopySettings(*request.dumpNames, *FindExtBuffer<zvxExtDumpFileNames>(out->ext, kExtDumpFileNames));
  }
  return status;
}

zvxStatusCode QuerySurfaces(const zvxVideoConfig* config, zvxFrameRequest* request) {
  if (!config || !request) return ZVX_E_NULL_POINTER;
  const uint16_t pattern = config->ioPattern;
  if (!IsKnownIoPattern(pattern) || !std::has_single_bit<unsigned>(pattern & kIoInputBits) || config->protection != 0) {
    return ZVX_E_INVALID_CONFIG;
  }

  // The encoder gathers up to one reference distance of frames before it codes.
  const zvxCodecConfig& codec = config->codec;
  const int usage = codec.targetUsage > kMaxTargetUsage ? 0 : codec.targetUsage;
  request->minimumCount = codec.gopRefDistance == 0 ? DefaultGopRefDistance(usage)
                                                    : std::min<uint16_t>(codec.gopRefDistance, kMaxGopRefDist);
  request->suggestedCount = std::max(request->minimumCount, config->asyncDepth);
  request->format = codec.format;
  request->type = InputMemoryType(pattern);
  return ZVX_OK;
}

}  // namespace H265Enc
