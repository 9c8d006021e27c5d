# Shared build rules: warnings, sanitizers, and helpers that declare the
# project's libraries, programs, tests, fuzz targets and benchmarks.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Widgets PrintSupport Test)
pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(FREEXL IMPORTED_TARGET freexl)
pkg_check_modules(LIBMODBUS IMPORTED_TARGET libmodbus)
pkg_check_modules(HTTPLIB IMPORTED_TARGET cpp-httplib)
if(VELMORA_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(VELMORA_BENCH)
  find_package(benchmark REQUIRED)
endif()

set(VELMORA_DATA_DIR ${CMAKE_BINARY_DIR}/bin/Data)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# VELMORA_LINKER names the linker the compiler driver uses (-fuse-ld=):
# lld links the large sanitized test programs several times faster than the
# default linker.
set(VELMORA_LINKER "" CACHE STRING "Linker for -fuse-ld= (empty: the compiler's default)")
if(VELMORA_LINKER)
  add_link_options(-fuse-ld=${VELMORA_LINKER})
endif()

set(VELMORA_SANITIZER_FLAGS "")
if(VELMORA_SANITIZE)
  set(VELMORA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${VELMORA_SANITIZER_FLAGS})
  add_link_options(${VELMORA_SANITIZER_FLAGS})
endif()
if(VELMORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VELMORA_FUZZ needs clang")
  endif()
endif()
# The libFuzzer coverage instrumentation goes into the code the fuzz targets
# exercise (the libraries) and the targets themselves, not into the tests.
function(velmora_fuzz_instrument target)
  if(VELMORA_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# VELMORA_PCH: the libraries and test programs reuse three precompiled
# headers (cmake/pch: the core set below the views, the widget set of views
# and test libraries, the test set with GoogleTest) instead of parsing Qt and
# the standard library again in every file. Every target that reuses one is
# compiled with the same options as its host. The g++ build leaves it off,
# and scripts/check-includes compiles each file of its unity batches on its
# own, so a file that leans on the precompiled header or on the files before
# it in its batch instead of its own includes fails there.
# VELMORA_UNITY: each library, program and test program compiles its files a
# few at a time as one unit, so Qt's, the standard library's and the test
# framework's headers are parsed and their templates compiled once a unit
# rather than once a file. So the files of one target share a unit: the
# names a file keeps to itself (its anonymous namespace) differ between the
# files of its target, a descriptor file's tables sit in a namespace named
# after its page, and helpers that several files need are declared once in a
# header. Helpers that several test files need live in tests/support.
option(VELMORA_PCH "Reuse precompiled headers across targets" OFF)
# Options for the test programs' own files only (scripts/test compiles them
# unoptimised: the code under test keeps the build's optimisation, the tests'
# long bodies of assertions compile much faster without it).
set(VELMORA_TEST_COMPILE_OPTIONS "" CACHE STRING "Extra compile options of the test programs' own files")
# The test programs' own files carry line tables in every build type (the
# types with debug information have them already): a failure, and a finding
# of the check for exchanges with the drive on the UI thread, names the
# test's file and line.
set(VELMORA_TEST_LINE_TABLES $<$<CONFIG:Release,MinSizeRel>:-g1>)
option(VELMORA_UNITY "Unity builds of the libraries, programs and test programs" OFF)
# Sixteen files a unit rather than eight took a ninth off the test programs'
# compile (each unit compiles the test framework's templates again) and a
# sixth off the g++ build's (each unit parses Qt's headers again).
set(VELMORA_UNITY_BATCH 16 CACHE STRING "Files compiled together as one unit")

function(velmora_unity target)
  if(VELMORA_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELMORA_UNITY_BATCH})
  endif()
endfunction()
set(VELMORA_TEST_SHARDS 0 CACHE STRING "Processes per test program in ctest (0: one per test)")

# Warnings g++ gives wrongly in test code. Test code only: the product
# code's compile commands are also replayed by clang (scripts/check-includes),
# which knows no -Wsubobject-linkage, and the product code gets none of these.
# - g++ takes a file that a unity unit includes for a header, and then warns
#   of every class deriving from a type of that file's anonymous namespace (a
#   test fixture): each file of the unit is a source file of its own.
# - g++ 12 at -O2 and -O3 inlines libstdc++'s copies and then reports
#   accesses that cannot happen, with sizes near 2^63: an overlap in
#   "text" + std::string (-Wrestrict, GCC bugs 105329 and 105651), a memmove
#   past the end in vector::resize (-Warray-bounds) and a memcmp over the
#   largest object in the ordering of byte vectors (-Wstringop-overread).
#   The tests' string and byte building meets them in the Release build,
#   which inlines more; the Debug build does not run these checks.
function(velmora_test_gcc_warnings target)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  if(VELMORA_UNITY)
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  target_compile_options(${target} PRIVATE
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Wno-restrict;-Wno-array-bounds;-Wno-stringop-overread>")
endfunction()

function(velmora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(VELMORA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The shared headers are precompiled once with their hosts' options, and
# targets with other definitions reuse them: clang takes that as long as no
# macro of the header's is missing from the target, which holds in the Debug
# build only (elsewhere Qt defines QT_NO_DEBUG for its users alone, and some
# targets do not use Qt); g++ takes a header only when compiled with the same
# definitions. So the option is for clang's Debug build, where it saves time.
if(VELMORA_PCH AND (NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT CMAKE_BUILD_TYPE STREQUAL "Debug"))
  message(FATAL_ERROR "VELMORA_PCH=ON needs clang and CMAKE_BUILD_TYPE=Debug "
    "(here: ${CMAKE_CXX_COMPILER_ID}, build type '${CMAKE_BUILD_TYPE}'); configure with -DVELMORA_PCH=OFF")
endif()
if(VELMORA_PCH)
  set(_pch ${CMAKE_SOURCE_DIR}/cmake/pch)
  add_library(velmora_pch_core OBJECT ${_pch}/PchHost.cpp)
  target_link_libraries(velmora_pch_core PRIVATE Qt6::Core PkgConfig::JSONCPP)
  target_precompile_headers(velmora_pch_core PRIVATE ${_pch}/Core.h)
  add_library(velmora_pch_widgets OBJECT ${_pch}/PchHost.cpp)
  target_link_libraries(velmora_pch_widgets PRIVATE Qt6::Widgets PkgConfig::JSONCPP)
  target_precompile_headers(velmora_pch_widgets PRIVATE ${_pch}/Widgets.h)
  foreach(_t velmora_pch_core velmora_pch_widgets)
    set_target_properties(${_t} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    velmora_warnings(${_t})
    velmora_fuzz_instrument(${_t})
  endforeach()
  if(VELMORA_TESTS)
    add_library(velmora_pch_test OBJECT ${_pch}/PchHost.cpp)
    target_link_libraries(velmora_pch_test PRIVATE Qt6::Widgets GTest::gtest GTest::gmock)
    target_precompile_headers(velmora_pch_test PRIVATE ${_pch}/Test.h)
    target_compile_options(velmora_pch_test PRIVATE ${VELMORA_TEST_COMPILE_OPTIONS} ${VELMORA_TEST_LINE_TABLES})
    set_target_properties(velmora_pch_test PROPERTIES POSITION_INDEPENDENT_CODE ON)
    velmora_warnings(velmora_pch_test)
  endif()
endif()

# velmora_library(name LAYER layer SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# Headers are included as "folder/File.h" from src/ (tools/ for the stand-ins,
# tests/ for test support), so every library has the whole src/ as its include
# root; which of those headers a file may include is held by
# scripts/check-layers instead: only headers of its own target's libraries
# and their dependencies, in either include form. LAYER is one of
# VELMORA_LAYERS: a library may depend only on libraries of its own layer or
# below, and only views may use QtWidgets.
set(VELMORA_LAYERS platform core project service model view stand-in test)
function(velmora_library name)
  cmake_parse_arguments(A "" "LAYER" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT A_LAYER OR NOT A_LAYER IN_LIST VELMORA_LAYERS)
    message(FATAL_ERROR "velmora_library(${name}): LAYER must be one of ${VELMORA_LAYERS}")
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  velmora_warnings(${name})
  if(A_LAYER STREQUAL "test")
    velmora_test_gcc_warnings(${name})
  endif()
  velmora_fuzz_instrument(${name})
  velmora_unity(${name})
  if(VELMORA_PCH)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    if(A_LAYER STREQUAL "view" OR A_LAYER STREQUAL "test")
      target_precompile_headers(${name} REUSE_FROM velmora_pch_widgets)
    else()
      target_precompile_headers(${name} REUSE_FROM velmora_pch_core)
    endif()
  endif()
  # The row: name, layer, then the libraries it names as dependencies.
  set(_row ${name} ${A_LAYER} ${A_PUBLIC_DEPS} ${A_PRIVATE_DEPS})
  list(JOIN _row " " _row)
  set_property(GLOBAL APPEND PROPERTY VELMORA_LAYER_TABLE "${_row}")
endfunction()

# Written once every folder was added: the layer of each library and the
# libraries it names as dependencies, read by scripts/check-layers.
function(velmora_write_layer_table)
  get_property(_rows GLOBAL PROPERTY VELMORA_LAYER_TABLE)
  list(JOIN _rows "\n" _text)
  file(WRITE ${CMAKE_BINARY_DIR}/velmora-layers.txt "${_text}\n")
endfunction()

# velmora_program(name SOURCES ... DEPS ...)
function(velmora_program name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  velmora_warnings(${name})
  velmora_unity(${name})
endfunction()

set(VELMORA_TEST_SLOTS 1 CACHE STRING "ctest -j slots taken by a test that keeps a processor busy (a whole-program test takes one)")

# velmora_test(name SOURCES ... DEPS ... [LABELS ...] [QT] [SEPARATE] [TIMEOUT s] [COST n] [PROCESSORS n])
# One GoogleTest executable; each test case becomes one ctest entry (or the
# program runs in shards, below). A test
# folder builds one program (two where some of its tests open widgets), so the
# sanitized build links a few dozen programs rather than one per file; names
# a test file defines beside its tests belong in an anonymous namespace.
# QT marks tests that open widgets: they run on the offscreen platform.
# COST orders the entries: ctest starts the costly ones first, so a parallel
# run does not end waiting on one long test (a COST overrides the times ctest
# keeps of earlier runs; without it the entries are ordered by those, or by
# tests/ctest-cost.txt in a new build folder). PROCESSORS is how many of
# ctest's -j slots one entry takes: VELMORA_TEST_SLOTS unless given, and one
# for a SEPARATE program's tests. A whole-program test runs the program, the
# cloud stand-in and an X server, which mostly wait on each other and on the
# drive's timing (about half a core each, four at a time on two cores), while
# the other tests keep their processor busy. A run given VELMORA_TEST_SLOTS
# slots per processor (ctest -j N*slots) thus has up to N tests that compute
# going at once, or that many times as many whole-program tests.
function(velmora_test name)
  if(NOT VELMORA_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "QT;SEPARATE" "TIMEOUT;COST;PROCESSORS" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  if(A_QT)
    set(_main velmora_test_main_qt)
  else()
    set(_main velmora_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock ${_main})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  velmora_warnings(${name})
  velmora_test_gcc_warnings(${name})
  target_compile_options(${name} PRIVATE ${VELMORA_TEST_COMPILE_OPTIONS} ${VELMORA_TEST_LINE_TABLES})
  if(VELMORA_PCH)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_precompile_headers(${name} REUSE_FROM velmora_pch_test)
  endif()
  velmora_unity(${name})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  # Slower builds (the thread checker's) stretch every test's time limit.
  if(VELMORA_TEST_TIMEOUT_SCALE)
    math(EXPR A_TIMEOUT "${A_TIMEOUT} * ${VELMORA_TEST_TIMEOUT_SCALE}")
  endif()
  # The test mains put VELMORA_SOURCE_DIR, VELMORA_BIN_DIR and
  # QT_QPA_PLATFORM=offscreen into the environment unless already set.
  set(_props TIMEOUT ${A_TIMEOUT})
  if(A_COST)
    list(APPEND _props COST ${A_COST})
  endif()
  if(NOT A_PROCESSORS)
    if(A_SEPARATE)
      set(A_PROCESSORS 1)
    else()
      set(A_PROCESSORS ${VELMORA_TEST_SLOTS})
    endif()
  endif()
  list(APPEND _props PROCESSORS ${A_PROCESSORS})
  if(A_LABELS)
    list(APPEND _props LABELS "${A_LABELS}")
  endif()
  # A test in a process of its own costs a process start (with the
  # sanitizers, Qt and fonts: up to half a CPU-second) per test; CI runs each
  # program in VELMORA_TEST_SHARDS shards of one process each instead
  # (GoogleTest's sharding; the shards take every test once). SEPARATE
  # programs (the whole-program tests) keep a process per test.
  # A sanitized program's leak check can fail by a crash of the checker
  # itself; tests/leak-check-once-more then runs the program again (ctest
  # and the test discovery run a program through its emulator).
  if(VELMORA_SANITIZE)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tests/leak-check-once-more)
  endif()
  if(VELMORA_TEST_SHARDS GREATER 0 AND NOT A_SEPARATE)
    # The time limit was a test's; a shard holds many.
    math(EXPR _limit "${A_TIMEOUT} * 15")
    list(TRANSFORM _props REPLACE "^${A_TIMEOUT}$" "${_limit}")
    math(EXPR _last "${VELMORA_TEST_SHARDS} - 1")
    foreach(_i RANGE ${_last})
      add_test(NAME ${name}.shard${_i} COMMAND ${name})
      set_tests_properties(${name}.shard${_i} PROPERTIES ${_props}
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${VELMORA_TEST_SHARDS};GTEST_SHARD_INDEX=${_i}")
    endforeach()
  else()
    # Listing a program's tests is a start of the sanitized program: on a
    # loaded machine it may take long, and a listing that times out loses
    # every test of the program, so the bound is there only for a hang.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 600 TEST_PREFIX "${name}." PROPERTIES ${_props})
  endif()
  # Every program also runs once whole, in an order of its own each run, so
  # that a test that leans on what another left behind fails somewhere. The
  # program prints the seed first ("Randomizing tests' orders with a seed of
  # N"); --gtest_shuffle --gtest_random_seed=N runs that order again. A
  # program with one test per process (SEPARATE) has no order to shuffle.
  if(NOT A_SEPARATE)
    # The limit was a test's; the program holds many.
    math(EXPR _limit "${A_TIMEOUT} * 40")
    add_test(NAME ${name}.shuffled COMMAND ${name} --gtest_shuffle --gtest_random_seed=0)
    set_tests_properties(${name}.shuffled PROPERTIES TIMEOUT ${_limit} PROCESSORS ${A_PROCESSORS}
      LABELS "${A_LABELS};shuffled")
  endif()
endfunction()

# velmora_fuzz(name SOURCES ... DEPS ... [RUNS n])
# A libFuzzer target (clang builds with VELMORA_FUZZ) that ctest runs briefly
# over its seed corpus tests/fuzz/corpus/<name>.
function(velmora_fuzz name)
  if(NOT VELMORA_TESTS OR NOT VELMORA_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "RUNS" "SOURCES;DEPS" ${ARGN})
  if(NOT A_RUNS)
    set(A_RUNS 20000)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  # Compiled as the instrumented libraries are (so it can reuse their
  # precompiled header); the link adds libFuzzer's main.
  velmora_fuzz_instrument(${name})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  velmora_warnings(${name})
  if(VELMORA_PCH)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_precompile_headers(${name} REUSE_FROM velmora_pch_core)
  endif()
  set(_corpus ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
  set(_work ${CMAKE_BINARY_DIR}/fuzz-work/${name})
  add_test(NAME fuzz.${name}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            ${CMAKE_SOURCE_DIR}/scripts/run-fuzz $<TARGET_FILE:${name}> ${_corpus} ${_work} ${A_RUNS})
  set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 300 LABELS fuzz PROCESSORS ${VELMORA_TEST_SLOTS})
endfunction()

# velmora_bench(name SOURCES ... DEPS ...)
function(velmora_bench name)
  if(NOT VELMORA_BENCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench ${CMAKE_SOURCE_DIR}/tests)
  velmora_warnings(${name})
endfunction()
