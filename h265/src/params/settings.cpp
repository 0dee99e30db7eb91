#include "h265/src/params/settings.h"

#include "h265/src/params/check_config.h"
#include "h265/src/params/config_fields.h"
#include "h265/src/params/defaults.h"
#include "h265/src/params/inheritance.h"
#include "h265/src/params/levels.h"
#include "h265/src/params/query.h"
#include "shared/src/config_checks.h"

namespace H265Enc {
namespace {

bool IsUsableIoPattern(uint16_t pattern, const HostEnvironment& environment) {
  const bool videoMemory = pattern & (kIoVideoMemoryInput | kIoVideoMemoryOutput);
  return IsKnownIoPattern(pattern) && (environment.externalAllocator || !videoMemory);
}

// The framework's own check, and the codec that it leaves open.
bool IsHevcConfig(const zvxVideoConfig& config, const HostEnvironment& environment) {
  return CheckEncoderVideoConfig(&config, environment.externalAllocator, /*protectionAllowed=*/false) == ZVX_OK &&
         config.codec.codecId == kCodecHevc;
}

// Init tells these refusals, as an invalid configuration, from those of a setting that is merely unsupported.
bool RefusedAnEssentialField(const zvxVideoConfig& asked, const zvxVideoConfig& checked) {
  const auto zeroed = [](const auto& before, const auto& after, auto... fields) {
    return ((before.*fields != 0 && after.*fields == 0) || ...);
  };
  using Format = zvxFrameFormat;
  using Codec = zvxCodecConfig;
  return zeroed(asked, checked, &zvxVideoConfig::ioPattern) ||
         zeroed(asked.codec, checked.codec, &Codec::encodedOrder, &Codec::sliceCount, &Codec::rateControlMethod) ||
         zeroed(asked.codec.format, checked.codec.format, &Format::pictureStructure, &Format::frameRateNumerator,
                &Format::frameRateDenominator, &Format::fourCC, &Format::chromaFormat);
}

bool HasUsableOpaqueSurfaces(const SettingsRequest& checked) {
  if (!checked.opaqueSurfaces) return false;
  const uint16_t type = checked.opaqueSurfaces->memoryType;
  const bool inSystemMemory = type & kMemorySystem;
  const bool inVideoMemory = type & kMemoryVideo;
  return inSystemMemory != inVideoMemory && !(inVideoMemory && (type & kMemoryForEncoder)) &&
         checked.opaqueSurfaces->surfaceCount >= checked.config.codec.gopRefDistance;
}

// Both as Init puts them in force. Of the I/O pattern only the input decides what the host set aside.
bool FitsRunningEncoder(const zvxVideoConfig& next, const zvxVideoConfig& current) {
  const zvxCodecConfig& now = current.codec;
  return next.codec.format.width <= now.format.width && next.codec.format.height <= now.format.height &&
         next.codec.gopRefDistance >= now.gopRefDistance && next.codec.sliceCount == now.sliceCount &&
         next.codec.refFrameCount == now.refFrameCount && next.asyncDepth == current.asyncDepth &&
         (next.ioPattern & kIoInputBits) == (current.ioPattern & kIoInputBits);
}

}  // namespace

zvxStatusCode SettleSettings(const SettingsRequest& request, const HostEnvironment& environment,
                             EncoderSettings& settings) {
  if (!IsHevcConfig(request.config, environment)) return ZVX_E_INVALID_CONFIG;
  SettingsRequest settled = request;
  const zvxStatusCode checkStatus = CheckRequest(settled);
  if (checkStatus < ZVX_OK) {
    return RefusedAnEssentialField(request.config, settled.config) ? ZVX_E_INVALID_CONFIG : checkStatus;
  }

  const uint16_t ioPattern = request.config.ioPattern;
  const bool opaque = ioPattern & kIoOpaqueInput;
  if (!IsUsableIoPattern(ioPattern, environment) || (opaque && !HasUsableOpaqueSurfaces(settled))) {
    return ZVX_E_INVALID_CONFIG;
  }
  if (const zvxStatusCode status = CompleteRequest(settled, environment.processorCount); status != ZVX_OK) {
    return status;
  }

  const uint16_t level = SelectLevelTier(settled.config.codec, settled.options->Log2MaxCuSize);
  if (level == 0) return ZVX_E_INVALID_CONFIG;
  const bool levelChanged = settled.config.codec.level != 0 && settled.config.codec.level != level;
  settled.config.codec.level = level;
  settled.config.ioPattern = ioPattern;

  settings = {settled.config, *settled.options, opaque ? settled.opaqueSurfaces : std::nullopt,
              settled.dumpNames ? settled.dumpNames->reconstructionName : u""};
  return levelChanged ? ZVX_W_CONFIG_CORRECTED : checkStatus;
}

zvxStatusCode ReadResetRequest(const zvxVideoConfig& host, const EncoderSettings& current,
                               const HostEnvironment& environment, SettingsRequest& request) {
  if (const zvxStatusCode status = ReadRequest(host, request); status != ZVX_OK) return status;
  const Rates asked = Inherit(request.config, current.config);
  if (request.options) Inherit(*request.options, current.options);
  SettingsRequest checked = request;
  if (!IsUsableIoPattern(host.ioPattern, environment) || !IsHevcConfig(request.config, environment) ||
      CheckRequest(checked) < ZVX_OK) {
    return ZVX_E_INVALID_CONFIG;
  }
  // Init keeps the host's I/O pattern and completes what the check leaves, so the request is judged by what Init
  // would put in force: the record that Init was given, and the parameters in force, fit.
  EncoderSettings next;
  if (const zvxStatusCode status = SettleSettings(request, environment, next); status < ZVX_OK) return status;
  if (!FitsRunningEncoder(next.config, current.config)) return ZVX_E_INCOMPATIBLE_CONFIG;
  // The rates that were given in one multiplier and those inherited in another share the steps of a third.
  return KeepsRates(asked, next.config.codec) ? ZVX_OK : ZVX_W_CONFIG_CORRECTED;
}

zvxStatusCode ReportSettings(const EncoderSettings& settings, zvxVideoConfig& out) {
  if (auto* options = FindExtBuffer<zvxExtHevcEncOptions>(out.ext, kExtHevcEncOptions)) {
    if (IsUndersized(options->header, sizeof *options)) return ZVX_E_UNSUPPORTED;
    *options = settings.options;
  }
  out.codec = settings.config.codec;
  out.asyncDepth = settings.config.asyncDepth;
  out.protection = 0;
  out.ioPattern = settings.config.ioPattern;
  return ZVX_OK;
}

}  // namespace H265Enc
