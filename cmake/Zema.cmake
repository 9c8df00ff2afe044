# Shared build rules: one place for warnings, test executables and fuzz targets.

# Warnings are errors on our own code.
function(zema_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # g++ 12 at -O3 reports overlapping copies inside the standard library's own string code
  # (std::u16string appends) that cannot happen; keep the warning but not as an error there.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-error=restrict)
  endif()
  # Sources are compiled eight at a time as one file: most of a file's compile time goes to the
  # headers it reads and the templates it instantiates, which a batch does once (12 test files took
  # 46.8 s of processor time one by one and 21.1 s in two batches). A file's own helpers therefore
  # live in a namespace named for the file wherever two files of a target would name one thing
  # alike.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  zema_use_sanitizer_options(${target})
endfunction()

# An executable of an address-sanitizer build takes the build's sanitizer defaults.
function(zema_use_sanitizer_options target)
  get_target_property(type ${target} TYPE)
  if(TARGET zema_sanitizer_options AND type STREQUAL "EXECUTABLE")
    target_link_libraries(${target} PRIVATE zema_sanitizer_options)
  endif()
endfunction()

# The build's source and bin folders for the code that needs them at run time (tests, fuzz
# targets, the seed maker): ZEMA_SOURCE_DIR_PATH and ZEMA_BIN_DIR_PATH, from one object of the
# tree rather than a definition in every compile command, which would name the clone's folders and
# keep the compiler cache from serving another clone. The tests read the header through their
# precompiled header (zema_use_test_header); the others have it put in front of each file.
function(zema_link_build_paths target)
  if(NOT TARGET zema_build_paths)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/build_paths/zema_build_paths.cpp.in
                   ${CMAKE_BINARY_DIR}/generated/zema_build_paths.cpp @ONLY)
    add_library(zema_build_paths STATIC ${CMAKE_BINARY_DIR}/generated/zema_build_paths.cpp)
  endif()
  target_link_libraries(${target} PRIVATE zema_build_paths)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/build_paths)
endfunction()
function(zema_use_build_paths target)
  zema_link_build_paths(${target})
  target_compile_options(${target} PRIVATE "SHELL:-include zema_build_paths.h")
endfunction()

# The test framework and the standard headers the tests use, read once per tree instead of once
# per test file (about a fifth of a test file's compile time). Every test executable takes the
# one header made for zema_test_header, compiled with the tests' own flags (-O0, position-
# independent for an executable, the warnings, the sanitizers); -Winvalid-pch with -Werror fails
# a test file whose flags the header does not fit. Its last entry is the build's folders (a
# precompiled header must come first, so it holds them), the only header of the clone it reads,
# found through an include folder so that its compile command is the same in every clone and the
# compiler cache hands a second clone the first one's header (its bytes differ between compiles).
set(ZEMA_TEST_HEADERS <gtest/gtest.h> <algorithm> <array> <atomic> <chrono> <cstdint> <cstdlib>
    <cstring> <filesystem> <fstream> <functional> <map> <memory> <set> <sstream> <string>
    <string_view> <thread> <utility> <vector> <zema_build_paths.h>)
function(zema_use_test_header target)
  if(NOT TARGET zema_test_header)
    file(WRITE ${CMAKE_BINARY_DIR}/generated/zema_test_header.cpp "")
    add_library(zema_test_header OBJECT ${CMAKE_BINARY_DIR}/generated/zema_test_header.cpp)
    zema_target_defaults(zema_test_header)
    set_target_properties(zema_test_header PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(zema_test_header PRIVATE -O0 -fPIE)
    target_link_libraries(zema_test_header PRIVATE GTest::gtest)
    target_include_directories(zema_test_header PRIVATE ${PROJECT_SOURCE_DIR}/cmake/build_paths)
    target_precompile_headers(zema_test_header PRIVATE ${ZEMA_TEST_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM zema_test_header)
  zema_link_build_paths(${target})
endfunction()

# The suites whose tests each take seconds (they print whole jobs, start processes or walk every
# control of a sheet): ctest runs their tests one by one, side by side. Every other suite is one
# ctest entry, its tests sharing one process (cmake/ZemaTestEntries.cmake). A suite whose run
# takes a minute or more belongs here.
set(ZEMA_TESTS_ONE_BY_ONE
    EverySetting Zemahost ZemahostSettings ProfileLongLine BandPaths SheetScriptTest SettingPaths
    LayoutFinishingJob PresetSheets ProfileProcesses SettingsFileSaveTest ProfileWriteFile
    WatermarkPropertiesToPrinter ProfileLongValueWrite PresetTest UserListTest DocumentButtons SheetChanges)

# The ctest entries of test executable TARGET, written when it is linked: one per suite, or one
# per test for the suites of ZEMA_TESTS_ONE_BY_ONE. Until the executable is built, one entry says
# that it is not.
function(zema_register_tests target)
  set(entries ${CMAKE_CURRENT_BINARY_DIR}/${target}_entries.cmake)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  list(JOIN ZEMA_TESTS_ONE_BY_ONE "," one_by_one)
  add_custom_command(
    TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${target}> -D OUT=${entries}
            -D WORKDIR=${CMAKE_CURRENT_BINARY_DIR} -D BIN_DIR=${ZEMA_BIN_DIR}
            -D ONE_BY_ONE=${one_by_one} -P ${PROJECT_SOURCE_DIR}/cmake/ZemaTestEntries.cmake
    BYPRODUCTS ${entries}
    VERBATIM)
  file(WRITE ${include}
       "if(EXISTS [==[${entries}]==])\n  include([==[${entries}]==])\nelse()\n"
       "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# One test executable per folder: every *_test.cpp below DIR, linked with LIBS.
function(zema_add_test_dir name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  # The thread-sanitizer tree builds only the files of the tests it runs: an executable that
  # holds threaded tests is made of those files alone there, the others are not built at all.
  if(ZEMA_TSAN)
    zema_concurrent_sources(concurrent ${sources})
    if(concurrent)
      set(sources ${concurrent})
    endif()
  endif()
  add_executable(${name} ${sources})
  zema_target_defaults(${name})
  # The test code is calls and checks: it compiles without optimisation, which makes the test
  # executables, most of the build, several times faster to build. The code under test keeps
  # the build's own optimisation.
  target_compile_options(${name} PRIVATE -O0)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Where the tests find the built package and the source tree's data, with the test header.
  zema_use_test_header(${name})
  zema_register_tests(${name})
  zema_note_concurrent_tests(${name} ${sources})
endfunction()

# The tests that run threads or other processes, which the thread-sanitizer build runs: the
# suites of every test file that starts a thread or a process (itself or through the helpers
# that do), and the executables that hold them. zema_write_concurrent_tests puts them in
# <build>/concurrent_tests.txt (a ctest name pattern) and makes the target concurrent_tests.
# The killed-writer loops (RunKillLoop) are left out: each process of theirs runs one thread,
# which gives the sanitizer nothing to watch, and under its instrumentation their rounds of
# megabyte stores take minutes.
set(ZEMA_CONCURRENCY_MARKS "std::thread|std::jthread|std::async|fork\\(|CreateThread|StartChild|RunUnprivileged")
# The files among ARGN that start a thread or a process, in OUT.
function(zema_concurrent_sources out)
  set(found)
  foreach(source ${ARGN})
    file(STRINGS ${source} marks REGEX "${ZEMA_CONCURRENCY_MARKS}")
    if(marks)
      list(APPEND found ${source})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(zema_note_concurrent_tests target)
  foreach(source ${ARGN})
    file(STRINGS ${source} marks REGEX "${ZEMA_CONCURRENCY_MARKS}")
    if(NOT marks)
      continue()
    endif()
    set_property(GLOBAL APPEND PROPERTY ZEMA_CONCURRENT_TARGETS ${target})
    file(STRINGS ${source} cases REGEX "^TEST(_F|_P)?\\([A-Za-z0-9_]+,")
    foreach(line ${cases})
      string(REGEX REPLACE "^TEST(_F|_P)?\\(([A-Za-z0-9_]+),.*" "\\2" suite "${line}")
      set_property(GLOBAL APPEND PROPERTY ZEMA_CONCURRENT_SUITES ${suite})
    endforeach()
  endforeach()
endfunction()

function(zema_write_concurrent_tests)
  get_property(targets GLOBAL PROPERTY ZEMA_CONCURRENT_TARGETS)
  get_property(suites GLOBAL PROPERTY ZEMA_CONCURRENT_SUITES)
  list(REMOVE_DUPLICATES targets)
  list(REMOVE_DUPLICATES suites)
  # An entry is named "Suite" or "Prefix/Suite" (a whole suite), or "Suite.Case" and
  # "Prefix/Suite.Case/N" (a test of a suite run one by one).
  list(JOIN suites "|" alternatives)
  file(WRITE ${CMAKE_BINARY_DIR}/concurrent_tests.txt "(^|/)(${alternatives})(/[0-9]+)?(\\.|$)\n")
  add_custom_target(concurrent_tests DEPENDS ${targets})
endfunction()

# A test folder per room: tests/<prefix>/<room>/ becomes <prefix>_<room>_tests.
function(zema_add_test_rooms prefix)
  file(GLOB rooms LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(room ${rooms})
    if(IS_DIRECTORY ${room})
      get_filename_component(room_name ${room} NAME)
      zema_add_test_dir(${prefix}_${room_name}_tests ${room} ${ARGN})
    endif()
  endforeach()
endfunction()

# A libFuzzer target from one source file.
function(zema_add_fuzzer name source)
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARGN})
  zema_use_sanitizer_options(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set_property(GLOBAL APPEND PROPERTY ZEMA_FUZZ_TARGETS ${name})
endfunction()

# The target fuzz_targets: every fuzz target, the seed maker and the resource libraries whose
# tables it reads, and nothing else of the tree (no driver library, tool or stand-in the
# targets do not link), which is what the fuzz preset builds.
function(zema_write_fuzz_targets)
  get_property(targets GLOBAL PROPERTY ZEMA_FUZZ_TARGETS)
  foreach(extra make_seeds zemaresus zemarescom)
    if(TARGET ${extra})
      list(APPEND targets ${extra})
    endif()
  endforeach()
  add_custom_target(fuzz_targets DEPENDS ${targets})
endfunction()

# A resource library: a shared object under its Windows file name (in the bin folder, beside
# the driver) whose resource table is compiled from SCRIPT at build time (several scripts make one
# table, the first named in the generated file). SOURCES adds code.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ZEMA_RESCOMP ${PROJECT_SOURCE_DIR}/src/tools/rescomp/rescomp.py)
function(zema_add_resource_library name windows_file_name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SCRIPT;SOURCES")
  if(NOT arg_SCRIPT)
    message(FATAL_ERROR "zema_add_resource_library(${name}): SCRIPT is missing")
  endif()
  list(POP_FRONT arg_SCRIPT first_script)
  set(more_scripts)
  foreach(script ${arg_SCRIPT})
    list(APPEND more_scripts --also ${script})
  endforeach()
  set(table ${CMAKE_CURRENT_BINARY_DIR}/${name}_resources.cpp)
  add_custom_command(
    OUTPUT ${table}
    COMMAND Python3::Interpreter ${ZEMA_RESCOMP} ${first_script} ${table} --depfile ${table}.d ${more_scripts}
    DEPENDS ${first_script} ${arg_SCRIPT} ${ZEMA_RESCOMP} ${PROJECT_SOURCE_DIR}/src/tools/rescomp/pictures.py
    DEPFILE ${table}.d
    COMMENT "Compiling the resources of ${windows_file_name}"
    VERBATIM)
  add_library(${name} SHARED ${table} ${arg_SOURCES})
  zema_target_defaults(${name})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${windows_file_name} SUFFIX "")
  if(NOT arg_SOURCES)
    # A library of data alone: no start-up or shut-down code, not even the sanitizers' own, so
    # winsim may keep it mapped between loads.
    set_source_files_properties(${table} TARGET_DIRECTORY ${name} PROPERTIES COMPILE_OPTIONS "-fno-sanitize=all")
    target_link_options(${name} PRIVATE -nostartfiles)
  endif()
endfunction()
