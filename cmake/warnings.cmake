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

# A static library per subsystem folder.
function(tarnek_library name)
  set(sources ${ARGN})
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)  # a folder not yet populated
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
