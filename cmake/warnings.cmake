# Warnings, sanitizers and floating-point rules shared by every target.
# -ffp-contract=off: no fused multiply-add, so that debug, release and
# sanitizer builds evaluate every formula alike and runs stay bit-identical.
add_compile_options(-Wall -Wextra -Wconversion -Wsign-conversion -Wshadow -ffp-contract=off
                    -fno-fast-math)

# gcc 12 at -O3 reports a false -Wrestrict inside libstdc++ for
# "literal" + std::string (gcc bug 105329); later releases do not.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()

# CI (scripts/test.sh) builds with warnings as errors.
option(TARNEK_WERROR "Treat compiler warnings as errors" OFF)
if(TARNEK_WERROR)
  add_compile_options(-Werror)
endif()

set(TARNEK_SANITIZE "" CACHE STRING
    "Sanitizer build: address (ASan and UBSan), thread (TSan), or empty for none")
set_property(CACHE TARNEK_SANITIZE PROPERTY STRINGS "" address thread)
if(TARNEK_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(TARNEK_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(TARNEK_SANITIZE)  # empty, or OFF from an older cache: none
  message(FATAL_ERROR "TARNEK_SANITIZE is address, thread or empty, not \"${TARNEK_SANITIZE}\"")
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
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
