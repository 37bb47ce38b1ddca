# Project conventions shared by every folder.
#   furnish_library(NAME SOURCES ... [DEPS ...])   one static library a folder
#   furnish_executable(NAME SOURCES ... [DEPS ...])
#   furnish_test(NAME SOURCES ... [DEPS ...])      a GoogleTest binary, each case its own CTest test
#   furnish_bench(NAME SOURCES ... [DEPS ...])     a Google Benchmark binary (not run by CTest)

function(furnish_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(FURNISH_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PUBLIC GL_GLEXT_PROTOTYPES)
endfunction()

function(furnish_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  furnish_warnings(${name})
endfunction()

function(furnish_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  furnish_warnings(${name})
endfunction()

function(furnish_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  furnish_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       PROPERTIES ENVIRONMENT "FURNISH_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

function(furnish_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  furnish_warnings(${name})
endfunction()
