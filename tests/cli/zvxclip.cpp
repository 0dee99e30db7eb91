// Writes two seconds of the generated clip as Y4M, as something to try zvxenc on.
#include <fstream>
#include <iostream>

#include "tests/cli/clip_file.h"

int main(int count, char** words) {
  if (count != 2) {
    std::cerr << "usage: zvxclip FILE\n";
    return 2;
  }
  std::ofstream file(words[1], std::ios::binary);
  if (file << Y4mFile({.width = 640, .height = 360}, 60) << std::flush) return 0;
  std::cerr << "zvxclip: cannot write " << words[1] << '\n';
  return 1;
}
