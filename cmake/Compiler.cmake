# Language level, warnings and the code-generation rules that every target shares.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# Programs and loadable libraries lie side by side, because each finds the next in its own folder.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

set(ZVX_WARNINGS -Wall -Wextra -Wshadow -Werror)
# GCC 12 reports overlaps inside std::string that cannot happen.
add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)

# Decisions compare doubles, so every target has to round them alike.
add_compile_options(-ffp-contract=off)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_compile_options(-msse2 -mfpmath=sse)
  add_compile_definitions(_FILE_OFFSET_BITS=64)
endif()

if(WIN32)
  add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN)
  # MinGW does not align AVX spills.
  add_compile_options(-Wa,-muse-unaligned-vector-move)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # A host's threads promise only 4-byte stack alignment.
    add_compile_options(-mstackrealign)
  endif()
  # The products import nothing but Windows' own libraries.
  add_link_options(-static)
endif()

set(ZVX_SANITIZERS "" CACHE STRING "Argument of -fsanitize=, or empty")
if(ZVX_SANITIZERS)
  add_compile_options(-fsanitize=${ZVX_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${ZVX_SANITIZERS})
endif()
if(ZVX_SANITIZERS MATCHES fuzzer)
  # Tracing the comparisons of the sample loops costs far more runs than it saves.
  add_compile_options(-fno-sanitize-coverage=trace-cmp)
endif()
