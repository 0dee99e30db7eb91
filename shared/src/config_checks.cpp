#include "shared/src/config_checks.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace {

// Protection modes 1 and 2 take their settings from an extended buffer; mode 3 has none.
constexpr uint16_t kProtectionWithoutBuffer = 3;

struct SurfaceRule {
  uint32_t fourCC;
  int planeCount;
  uint32_t largestPitch;
};

constexpr SurfaceRule kSurfaceRules[] = {
    {kFourCCNv12, 2, 0xFFFF},  {kFourCCYv12, 3, 0xFFFF},  {kFourCCYuy2, 3, 0x1FFFF},
    {kFourCCRgb3, 3, 0x2FFFF}, {kFourCCRgb4, 4, 0x3FFFF}, {kFourCCFourPlane, 4, 0x3FFFF},
};

bool IsOneOf(uint32_t value, std::initializer_list<uint32_t> values) {
  return std::ranges::find(values, value) != values.end();
}

zvxStatusCode ValidIf(bool valid) { return valid ? ZVX_OK : ZVX_E_INVALID_CONFIG; }

bool IsFrameSize(uint16_t size) { return size != 0 && size % kFrameSizeAlignment == 0; }

bool CodecTakes(uint32_t codecId, const zvxFrameFormat& format) {
  if (codecId == kCodecJpeg) return IsOneOf(format.fourCC, {kFourCCNv12, kFourCCFourPlane, kFourCCRgb4, kFourCCYuy2});
  if (format.chromaFormat > kChromaFormat420) return false;
  return format.fourCC == kFourCCNv12 || (codecId == kCodecHevc && format.fourCC == kFourCCP010) ||
         (codecId == kCodecVp8 && format.fourCC == kFourCCYv12);
}

bool IsProtectionWellFormed(const zvxVideoConfig& config) {
  const zvxExtBufferHeader* buffer = FindProtectionExtBuffer(config.ext.buffers, config.ext.count);
  if (config.protection == kProtectionWithoutBuffer) return !buffer;
  return config.protection < kProtectionWithoutBuffer && buffer && buffer->size == kExtProtectionSize;
}

}  // namespace

zvxExtBufferHeader* FindExtBuffer(zvxExtBufferHeader* const* buffers, uint32_t count, uint32_t id) {
  if (!buffers) return nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    if (buffers[i] && buffers[i]->id == id) return buffers[i];
  }
  return nullptr;
}

zvxExtBufferHeader* FindProtectionExtBuffer(zvxExtBufferHeader* const* buffers, uint16_t count) {
  return FindExtBuffer(buffers, count, kExtProtection);
}

zvxStatusCode CheckFrameFormat(const zvxFrameFormat& format) {
  return ValidIf(IsFrameSize(format.width) && IsFrameSize(format.height) && format.chromaFormat <= kChromaFormat444 &&
                 IsOneOf(format.fourCC, {kFourCCNv12, kFourCCYv12, kFourCCYuy2, kFourCCRgb3, kFourCCRgb4, kFourCCP010,
                                         kFourCCFourPlane}));
}

zvxStatusCode CheckCropsAndRates(const zvxFrameFormat& format) {
  return ValidIf(
      format.cropX + format.cropWidth <= format.width && format.cropY + format.cropHeight <= format.height &&
      IsOneOf(format.pictureStructure, {kPictureStructureUnknown, kPictureStructureProgressive,
                                        kPictureStructureTopFieldFirst, kPictureStructureBottomFieldFirst}) &&
      IsWholeOrUnset(format.aspectRatioWidth, format.aspectRatioHeight) &&
      IsWholeOrUnset(format.frameRateNumerator, format.frameRateDenominator));
}

zvxStatusCode CheckFourCCForCodec(const zvxFrameFormat* format, uint32_t codecId) {
  if (!format) return ZVX_E_NULL_POINTER;
  if (zvxStatusCode status = CheckFrameFormat(*format)) return status;
  return ValidIf(CodecTakes(codecId, *format));
}

zvxStatusCode CheckCodecConfig(const zvxVideoConfig* config, bool protectionAllowed) {
  if (!config) return ZVX_E_NULL_POINTER;
  if (zvxStatusCode status = CheckFourCCForCodec(&config->codec.format, config->codec.codecId)) return status;
  if (config->protection && !(protectionAllowed && IsProtectionWellFormed(*config))) return ZVX_E_INVALID_CONFIG;
  return ValidIf(config->ioPattern != 0 && IsOneOf(config->codec.codecId, {kCodecAvc, kCodecVc1, kCodecVp8, kCodecVp9,
                                                                           kCodecMpeg2, kCodecHevc, kCodecJpeg}));
}

zvxStatusCode CheckEncoderVideoConfig(const zvxVideoConfig* config, bool externalAllocator, bool protectionAllowed) {
  if (!config) return ZVX_E_NULL_POINTER;
  if (zvxStatusCode status = CheckCropsAndRates(config->codec.format)) return status;
  if (zvxStatusCode status = CheckCodecConfig(config, protectionAllowed)) return status;
  // Only the host's allocator can reach video memory, and only video memory can be protected.
  return ValidIf(config->ioPattern & kIoVideoMemoryInput ? externalAllocator : !config->protection);
}

zvxStatusCode CheckSurfaceData(const zvxSurface* surface) {
  if (!surface) return ZVX_E_NULL_POINTER;
  const zvxSurfaceData& data = surface->data;
  const auto* rule = std::ranges::find(kSurfaceRules, surface->format.fourCC, &SurfaceRule::fourCC);
  if (data.memoryId || rule == std::end(kSurfaceRules)) return ZVX_OK;

  const uint8_t* const planes[] = {data.y, data.uv, data.v, data.a};
  const bool planesSet = std::count(planes, planes + rule->planeCount, nullptr) == 0;
  return planesSet && data.Pitch() <= rule->largestPitch ? ZVX_OK : ZVX_E_INCONSISTENT;
}
