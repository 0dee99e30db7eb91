// A generated clip for tests that code whole frames: a textured background that pans, a square that moves against it,
// and some noise. A frame depends on its index alone.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "zvx/frame.h"

struct Clip {
  int width = 64;
  int height = 64;
  int noise = 4;        // the noise's amplitude, from 1 for none to 256 for nothing else
  int speed = 1;        // 0 stands still
  int sceneLength = 0;  // the frames from one cut to the next, or 0 for no cuts
  int contrast = 100;   // percent; 0 is flat grey, and from about 200 much is black or white
  int noisyEvery = 0;   // every n-th frame, counting from 1, is noise alone; 0 for none

  // Component 0 is luma; 1 and 2 are chroma, with coordinates in chroma samples.
  uint8_t Sample(int frame, int component, int x, int y) const {
    const int scale = component == 0 ? 1 : 2;
    const int shade = 128 + (Scene(frame, x * scale, y * scale, component) - 128) * contrast / 100;
    const int amplitude = noisyEvery != 0 && (frame + 1) % noisyEvery == 0 ? 256 : noise;
    const int value = std::clamp(shade, 0, 255) + Hash(x, y, frame * 3 + component) % amplitude;
    return static_cast<uint8_t>(value);
  }

  // Into mapped NV12 planes.
  void Write(int frame, const zvxSurfaceData& planes) const {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        planes.y[y * planes.Pitch() + x] = Sample(frame, 0, x, y);
        if (y % 2 == 0) planes.uv[y / 2 * planes.Pitch() + x] = Sample(frame, 1 + x % 2, x / 2, y / 2);
      }
    }
  }

 private:
  static int Hash(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t hash = a * 0x9E3779B1u ^ b * 0x85EBCA77u ^ c * 0xC2B2AE3Du;
    hash = (hash ^ hash >> 15) * 0x2C1B3C6Du;
    return static_cast<int>(hash >> 24);
  }

  static int Triangle(int phase, int period) { return std::abs(phase % (2 * period) - period); }

  int Scene(int frame, int x, int y, int component) const {
    const int scene = sceneLength == 0 ? 0 : frame / sceneLength;
    const int time = frame * speed + 1000 * scene;
    const int left = x - Triangle(3 * time, width), top = y - Triangle(height / 2 + 2 * time, height);
    if (left >= 0 && left < 20 && top >= 0 && top < 20) return 60 + 40 * component + 8 * Triangle(left + 2 * top, 7);
    // In quarter samples, so that the best vectors are fractional.
    const int u = 4 * x + 5 * time, v = 4 * y + 3 * time;
    return 40 + Triangle(u + 60 * component, 90) + Triangle(u / 2 + v * (1 + scene % 3), 50) +
           Hash(u / 48, v / 48, component) / 5;
  }
};
