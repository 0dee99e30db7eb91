# The functions that declare the project's libraries and programs.

# A source file named LEVEL.cpp or *_LEVEL.cpp is compiled for that instruction level, and no other file is.
set(ZVX_LEVEL_FILE "(^|[/_])(sse2|ssse3|sse4|movbe|avx|avx2)\\.cpp$")
set(ZVX_LEVEL_FLAGS_sse2 -msse2)
set(ZVX_LEVEL_FLAGS_ssse3 -mssse3)
set(ZVX_LEVEL_FLAGS_sse4 -msse4.2 -mno-popcnt)
set(ZVX_LEVEL_FLAGS_movbe -msse4.2 -mno-popcnt)
set(ZVX_LEVEL_FLAGS_avx -mavx)
set(ZVX_LEVEL_FLAGS_avx2 -mavx2 -mfma -mbmi -mbmi2)

# Gives `target` its sources, its dependencies and the project's warnings.
function(zvx_configure_target target)
  cmake_parse_arguments(arg "" "" "SOURCES;DEPENDS" ${ARGN})
  target_sources(${target} PRIVATE ${arg_SOURCES})
  target_link_libraries(${target} PUBLIC ${arg_DEPENDS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
  target_compile_options(${target} PRIVATE ${ZVX_WARNINGS})
  foreach(source ${arg_SOURCES})
    if(source MATCHES "${ZVX_LEVEL_FILE}")
      set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS ${ZVX_LEVEL_FLAGS_${CMAKE_MATCH_2}})
    endif()
  endforeach()
endfunction()

# zvx_add_library(name SOURCES ... DEPENDS ...): one layer of the project.
function(zvx_add_library name)
  add_library(${name} STATIC)
  zvx_configure_target(${name} ${ARGN})
endfunction()

# zvx_add_module(name SOURCES ... DEPENDS ...): a library that is loaded at run time.
function(zvx_add_module name)
  add_library(${name} MODULE)
  zvx_configure_target(${name} ${ARGN})
  if(WIN32)
    set_target_properties(${name} PROPERTIES PREFIX "")
  endif()
endfunction()

# zvx_add_program(name SOURCES ... DEPENDS ...)
function(zvx_add_program name)
  add_executable(${name})
  zvx_configure_target(${name} ${ARGN})
endfunction()

# Link-time optimisation for a library whose inner loops call from file to file. Every program that links it compiles
# it again, so it is for few libraries. Files of an instruction level stay out: their code must not reach other files.
function(zvx_optimise_across_files target)
  # With it, the 32-bit MinGW linker takes the copies of an inline variable for multiple definitions.
  if(WIN32 OR NOT CMAKE_BUILD_TYPE STREQUAL Release OR NOT CMAKE_CXX_COMPILER_ID STREQUAL GNU)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources EXCLUDE REGEX "${ZVX_LEVEL_FILE}")
  set_property(SOURCE ${sources} APPEND PROPERTY COMPILE_OPTIONS -flto=auto)
endfunction()
