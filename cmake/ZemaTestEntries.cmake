# Run after a test executable is linked (cmake -P): lists its tests and writes the ctest entries
# for them to OUT. Each suite is one entry, whose tests share one process: starting a test
# executable under the sanitizers costs more than most of its tests. The suites named in
# ONE_BY_ONE take one entry per test, so that their long tests run side by side.
#
# Variables: EXE (the executable), OUT (the file to write), WORKDIR, BIN_DIR (ZEMA_BIN_DIR of the
# tests), ONE_BY_ONE (suite names separated by commas).

cmake_minimum_required(VERSION 3.25)

foreach(var EXE OUT WORKDIR BIN_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ZemaTestEntries: ${var} is not set")
  endif()
endforeach()

execute_process(COMMAND "${EXE}" --gtest_list_tests
                OUTPUT_VARIABLE listing
                RESULT_VARIABLE result
                ERROR_VARIABLE errors
                TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${result}): ${errors}")
endif()

string(REPLACE "," ";" ONE_BY_ONE "${ONE_BY_ONE}")

# The listing: "Suite." (or "Prefix/Suite." or "Suite/0.", a comment may follow) on a line of its
# own, then each test of it indented by two spaces ("  Case" or "  Case/3  # GetParam() = ...").
# The comments go first: a parameter's value may hold characters a list of CMake would not split.
string(REGEX REPLACE " *#[^\n]*" "" listing "${listing}")
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(entries "")
set(suite "")
set(one_by_one OFF)
function(zema_entry name filter)
  string(APPEND entries
         "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
         "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==] "
         "ENVIRONMENT [==[ZEMA_BIN_DIR=${BIN_DIR}]==])\n")
  set(entries "${entries}" PARENT_SCOPE)
endfunction()
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    # The suite's own name, without the prefix of an instantiation or the number of a type.
    string(REGEX REPLACE "/[0-9]+$" "" bare "${suite}")
    string(REGEX REPLACE "^[^/]*/" "" bare "${bare}")
    if(bare IN_LIST ONE_BY_ONE OR suite IN_LIST ONE_BY_ONE)
      set(one_by_one ON)
    else()
      set(one_by_one OFF)
      zema_entry("${suite}" "${suite}.*")
    endif()
  elseif(line MATCHES "^  ([^ ]+)$" AND one_by_one)
    zema_entry("${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}")
  endif()
endforeach()

file(WRITE "${OUT}" "${entries}")
