# Run after a test executable is linked: lists its GoogleTest suites and writes the CTest file
# that makes each suite one test.
#   cmake -D TEST_EXECUTABLE=<path> -D TEST_WORKING_DIR=<dir> -D CTEST_FILE=<out> -P this
# A test process of a sanitized build spends most of a short test's time loading its libraries
# and checking for leaks at exit, so one process runs a whole suite; the tests of a suite
# share their fixture and must not lean on one another anyway.
cmake_minimum_required(VERSION 3.25)

execute_process(
    COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${TEST_WORKING_DIR}"
    TIMEOUT 60
    RESULT_VARIABLE result
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${errors}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
set(suites "")
foreach(line IN LISTS lines)
    # A suite's line starts in the first column and ends its name with a dot, perhaps
    # followed by the type of a typed suite; test lines are indented.
    if(line MATCHES "^([A-Za-z0-9_/]+)\\.( .*)?$")
        set(suite "${CMAKE_MATCH_1}")
        if(suite IN_LIST suites)
            continue()
        endif()
        list(APPEND suites "${suite}")
        string(APPEND content
            "add_test([=[${suite}]=] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
            "set_tests_properties([=[${suite}]=] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
            " ENVIRONMENT QT_QPA_PLATFORM=offscreen SKIP_RETURN_CODE 77)\n")
    endif()
endforeach()
if(NOT suites)
    message(FATAL_ERROR "${TEST_EXECUTABLE} lists no tests")
endif()
file(WRITE "${CTEST_FILE}.new" "${content}")
file(COPY_FILE "${CTEST_FILE}.new" "${CTEST_FILE}" ONLY_IF_DIFFERENT)
file(REMOVE "${CTEST_FILE}.new")
