/*
 * Hands the whole stream to libde265 in one piece, then decodes step by step and compares each
 * picture as soon as it comes out. The dump is a span that shrinks from the front with every
 * matching row, so it begins at the next expected sample throughout. The running picture count
 * only tells the messages where the trouble is.
 */
#include "tests/support/decoder.h"

#include <libde265/de265.h>

#include <algorithm>
#include <memory>

#include "tests/support/fault.h"

namespace {

constexpr const char* kPlaneNames[] = {"Y", "Cb", "Cr"};

void RequireOk(de265_error status, int frame) {
  Require(status == DE265_OK, "the decoder says after ", frame, " frames: ", de265_get_error_text(status));
}

// Takes the picture off the front of the dump.
void ComparePicture(const de265_image& image, int frame, std::span<const uint8_t>& dump) {
  for (int plane = 0; plane < std::ssize(kPlaneNames); ++plane) {
    const int width = de265_get_image_width(&image, plane), height = de265_get_image_height(&image, plane);
    Require(std::ssize(dump) >= width * height, "the dump ends in frame ", frame);
    int pitch = 0;
    const uint8_t* row = de265_get_image_plane(&image, plane, &pitch);
    // The decoder's rows lie `pitch` bytes apart, the dump's without gaps: a 64x64 4:2:0 picture
    // takes 4096 + 1024 + 1024 bytes off it.
    for (int y = 0; y < height; ++y, row += pitch, dump = dump.subspan(width)) {
      const auto x = std::mismatch(row, row + width, dump.begin()).first - row;
      if (x == width) continue;
      // The plus signs widen the samples to int, which would otherwise print as characters.
      ThrowFault("frame ", frame, ", plane ", kPlaneNames[plane], ", x ", x, ", y ", y, ": the decoder has ", +row[x],
                 ", the dump ", +dump[x]);
    }
  }
}

}  // namespace

int CheckAgainstDecoder(std::span<const uint8_t> stream, std::span<const uint8_t> dump) {
  const std::unique_ptr<de265_decoder_context, decltype(&de265_free_decoder)> decoder(de265_new_decoder(),
                                                                                      de265_free_decoder);
  int frames = 0;
  RequireOk(de265_push_data(decoder.get(), stream.data(), static_cast<int>(stream.size()), 0, nullptr), frames);
  // Tells the decoder that no more data follows, so that it also releases the last pictures.
  RequireOk(de265_flush_data(decoder.get()), frames);
  for (int more = 1; more;) {
    RequireOk(de265_decode(decoder.get(), &more), frames);
    RequireOk(de265_get_warning(decoder.get()), frames);
    while (const de265_image* image = de265_get_next_picture(decoder.get())) ComparePicture(*image, frames++, dump);
  }
  Require(dump.empty(), "the dump goes on after the ", frames, " decoded frames");
  return frames;
}
