# Warnings and floating-point rules shared by every target.
# -ffp-contract=off: no fused multiply-add, so that debug, release and
# sanitizer builds evaluate every formula alike and runs stay bit-identical.
add_compile_options(-Wall -Wextra -Wconversion -Wshadow -ffp-contract=off -fno-fast-math)

if(TARNEK_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(TARNEK_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# The fuzz build (tests/fuzz): every library with coverage for libFuzzer and
# ASan/UBSan, so that the fuzzers link the project's own libraries.
option(TARNEK_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(TARNEK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TARNEK_FUZZ needs clang (CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# A static library per subsystem folder.
function(tarnek_library name)
  set(sources ${ARGN})
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)  # a folder not yet populated
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
