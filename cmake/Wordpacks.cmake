# Shared compile settings and helpers for every module.

set(WP_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
# GCC 12 at -O2 and above warns -Wrestrict inside the standard library's own string concatenation
# ("text" + std::string), a known false warning of that release; it stays a warning there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND WP_WARNINGS -Wno-error=restrict)
endif()
if(WP_WERROR)
  list(APPEND WP_WARNINGS -Werror)
endif()

if(WP_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer, for the tests that run threads (scripts/tsan.sh builds them apart). It cannot be
# combined with AddressSanitizer; -O1 keeps those runs short.
if(WP_TSAN)
  if(WP_SANITIZE)
    message(FATAL_ERROR "WP_TSAN and WP_SANITIZE exclude each other: use a build folder for each")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1)
  add_link_options(-fsanitize=thread)
endif()

# Fuzzing instruments every module for libFuzzer's coverage; tests/fuzz links its targets with
# libFuzzer itself. Only clang has it.
if(WP_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "WP_FUZZ needs clang: -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14")
  endif()
  # clang 14 cannot emit the function-type check in coroutine frames ("cannot represent a
  # difference across sections"); the other undefined-behaviour checks stay on.
  add_compile_options(-fsanitize=fuzzer-no-link -fno-sanitize=function)
endif()

# wp_library(<target> SOURCES <files...> [DEPS <targets...>])
# A static library whose headers are included from the repository root ("engine/core/GameObject.h").
function(wp_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${WP_WARNINGS})
  if(ARG_DEPS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# wp_test(<target> SOURCES <files...> [DEPS <targets...>] [LABEL <label>])
# A GoogleTest executable registered with CTest; tests run with the tests folder's fixtures at hand.
# LABEL marks its tests for `ctest -L <label>`: "threads" for the tests that run worker threads
# (the ThreadSanitizer job runs those).
function(wp_test target)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${WP_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    WP_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    WP_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    WP_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets")
  if(ARG_LABEL)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 LABELS ${ARG_LABEL})
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
  endif()
endfunction()

include(GoogleTest)
