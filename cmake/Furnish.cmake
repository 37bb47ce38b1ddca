# Project conventions shared by every folder.
#   furnish_library(NAME [SOURCES ...] [DEPS ...]) one library a folder (header-only without SOURCES)
#   furnish_executable(NAME SOURCES ... [DEPS ...])
#   furnish_test(NAME SOURCES ... [DEPS ...])      a GoogleTest binary, each case its own CTest test
#   furnish_bench(NAME SOURCES ... [DEPS ...])     a Google Benchmark binary (not run by CTest)
#   furnish_fuzzer(NAME SOURCES ... [DEPS ...])    a libFuzzer target (fuzz preset) whose seed corpus,
#                                                  corpus/NAME beside it, every other build replays
#                                                  as the CTest test NAME.Corpus

function(furnish_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(FURNISH_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PUBLIC GL_GLEXT_PROTOTYPES)
endfunction()

function(furnish_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    target_compile_definitions(${name} INTERFACE GL_GLEXT_PROTOTYPES)
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  furnish_warnings(${name})
  furnish_layering_target(${name})
endfunction()

function(furnish_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  furnish_warnings(${name})
  furnish_layering_target(${name})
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

function(furnish_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  if(FURNISH_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize=function
                        -fno-sanitize-recover=undefined)
    furnish_warnings(${name})
  elseif(FURNISH_TESTS)
    add_executable(${name}_replay ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/support/CorpusReplay.cpp)
    target_link_libraries(${name}_replay PRIVATE ${ARG_DEPS})
    furnish_warnings(${name}_replay)
    add_test(NAME ${name}.Corpus COMMAND ${name}_replay ${corpus})
  endif()
endfunction()
