#include "h265/src/encoder/codec.h"

#include <new>
#include <utility>

#include "h265/src/analysis/kr_objects.h"
#include "h265/src/params/query.h"
#include "primitives/cpu.h"
#include "shared/os/thread.h"
#include "shared/src/hevc_codec.h"

namespace H265Enc {
namespace {

zvxStatusCode NoteSoftwareFallback(VideoCORE* core, zvxStatusCode status) {
  return status == ZVX_OK && core && core->IsHardwareCore() ? ZVX_W_SOFTWARE_FALLBACK : status;
}

// Query cannot know the host's allocators, which the host may yet provide.
constexpr HostEnvironment kHostWithAllocators{.externalAllocator = true, .processorCount = 1};

// What Init answers for the record, short of allocating.
zvxStatusCode JudgeAsInit(const zvxVideoConfig& config) {
  SettingsRequest request;
  EncoderSettings settings;
  zvxStatusCode status = ReadRequest(config, request);
  if (status == ZVX_OK) status = SettleSettings(request, kHostWithAllocators, settings);
  return status < ZVX_OK ? status : H265Encoder::CheckSettings(settings);
}

// Init would find the runtime missing only once Reset had closed the running stream.
bool LacksGpuRuntime(const SettingsRequest& request, const HostEnvironment& environment) {
  EncoderSettings settings;
  return SettleSettings(request, environment, settings) >= ZVX_OK && H265Encoder::RunsGpuPreAnalysis(settings) &&
         !KrRuntimeLoads();
}

}  // namespace

// A record that Init would refuse is refused, also where no field is at fault by itself: an essential field is unset,
// or the settings do not agree with each other or with the presets.
zvxStatusCode ZVXVideoENCODEH265::Query(VideoCORE* core, const zvxVideoConfig* in, zvxVideoConfig* out) {
  // Before the answer, which may be written over the question.
  const zvxStatusCode judged = in && out ? JudgeAsInit(*in) : ZVX_OK;
  const zvxStatusCode status = QueryConfig(in, out);
  return NoteSoftwareFallback(core, status >= ZVX_OK && judged < ZVX_OK ? judged : status);
}

zvxStatusCode ZVXVideoENCODEH265::QueryIOSurf(VideoCORE* core, const zvxVideoConfig* config, zvxFrameRequest* request) {
  return NoteSoftwareFallback(core, QuerySurfaces(config, request));
}

ZVXVideoENCODEH265::Stream::Stream(VideoCORE& core, const void* taskOwner, EncoderSettings settled)
    : settings(std::move(settled)), input(core), region(core, taskOwner) {}

ZVXVideoENCODEH265::ZVXVideoENCODEH265(VideoCORE& core) : core_(core) { opxInit(); }

zvxStatusCode ZVXVideoENCODEH265::Init(zvxVideoConfig* config) {
  if (stream_) return ZVX_E_INCONSISTENT;
  if (!config) return ZVX_E_NULL_POINTER;
  SettingsRequest request;
  if (const zvxStatusCode status = ReadRequest(*config, request)) return status;
  return Open(request);
}

zvxStatusCode ZVXVideoENCODEH265::Reset(zvxVideoConfig* config) {
  if (!config) return ZVX_E_NULL_POINTER;
  if (!stream_) return ZVX_E_NOT_INITIALIZED;
  SettingsRequest request;
  const zvxStatusCode status = ReadResetRequest(*config, stream_->settings, Environment(), request);
  if (status < ZVX_OK) return status;
  if (LacksGpuRuntime(request, Environment())) return ZVX_E_FAILED;
  // The frames already coded keep their reconstruction.
  const std::u16string startedDump = stream_->encoder->DumpStarted() ? stream_->settings.dumpFileName : u"";
  Close();
  const zvxStatusCode opened = Open(request, startedDump);
  return opened == ZVX_OK ? status : opened;
}

zvxStatusCode ZVXVideoENCODEH265::Close() {
  if (!stream_) return ZVX_E_NOT_INITIALIZED;
  stream_.reset();
  return ZVX_OK;
}

zvxStatusCode ZVXVideoENCODEH265::GetVideoParams(zvxVideoConfig* config) {
  if (!stream_) return ZVX_E_NOT_INITIALIZED;
  return config ? ReportSettings(stream_->settings, *config) : ZVX_E_NULL_POINTER;
}

zvxStatusCode ZVXVideoENCODEH265::GetEncodeStats(zvxEncodeStats* stats) {
  if (!stream_) return ZVX_E_NOT_INITIALIZED;
  if (!stats) return ZVX_E_NULL_POINTER;
  *stats = {};
  stats->framesOutput = framesOutput_;
  stats->bitsWritten = bitsWritten_;
  stats->framesBuffered = stream_->holding->Buffered();
  return ZVX_OK;
}

HostEnvironment ZVXVideoENCODEH265::Environment() const {
  return {core_.IsExternalFrameAllocator(), static_cast<int>(kelp_get_cpu_count())};
}

zvxStatusCode ZVXVideoENCODEH265::Open(const SettingsRequest& request, const std::u16string& startedDump) try {
  EncoderSettings settings;
  const zvxStatusCode settled = SettleSettings(request, Environment(), settings);
  if (settled < ZVX_OK) return settled;

  // The framework names its tasks' owner by the interface.
  auto stream = std::make_unique<Stream>(core_, static_cast<VideoENCODE*>(this), std::move(settings));
  if (const zvxStatusCode status = stream->input.Allocate(stream->settings)) return status;
  if (const zvxStatusCode status = stream->region.Init()) return status;
  const bool continuesDump = !startedDump.empty() && startedDump == stream->settings.dumpFileName;
  if (const zvxStatusCode status =
          H265Encoder::Create(stream->settings, stream->region, continuesDump, stream->encoder)) {
    return status;
  }
  stream->holding.emplace(stream->settings.config.codec.gopRefDistance, stream->encoder->LooksAhead());
  stream_ = std::move(stream);
  return settled;
} catch (const std::bad_alloc&) {
  return ZVX_E_OUT_OF_MEMORY;
} catch (const KrRuntimeError&) {
  return ZVX_E_FAILED;
}

}  // namespace H265Enc

std::unique_ptr<VideoENCODE> NewHevcCodec(VideoCORE* core, zvxStatusCode* status) {
  *status = core ? ZVX_OK : ZVX_E_NULL_POINTER;
  return core ? std::make_unique<H265Enc::ZVXVideoENCODEH265>(*core) : nullptr;
}

zvxStatusCode QueryHevcCodec(VideoCORE* core, zvxVideoConfig* in, zvxVideoConfig* out) {
  return H265Enc::ZVXVideoENCODEH265::Query(core, in, out);
}

zvxStatusCode QueryHevcCodecIOSurf(VideoCORE* core, zvxVideoConfig* config, zvxFrameRequest* request) {
  return H265Enc::ZVXVideoENCODEH265::QueryIOSurf(core, config, request);
}
