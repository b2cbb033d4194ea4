# Strict warnings for every target of ours. -Wdouble-promotion is on purpose: the instrument
# values are single-precision and the file formats depend on where rounding to float happens,
# so every widening to double is written out.
function(vorlane_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wdouble-promotion -Wsign-compare -Wnon-virtual-dtor
    -Woverloaded-virtual -Wformat=2)
  if(VORLANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # GCC 12's -Wrestrict misreads std::string's inlined copies at -O2/-O3 (a known false
  # positive of that compiler); later compilers keep the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# Test binaries: the same warnings, tests are code too.
function(vorlane_test target)
  vorlane_warnings(${target})
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main)
  # Test binaries stay out of the install-like bin/ directory.
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# Test binaries that need a QApplication: the toolkit's one main() (tests/toolkit/QtTestMain.cpp)
# in place of GoogleTest's.
function(vorlane_qt_test target)
  vorlane_warnings(${target})
  target_link_libraries(${target} PRIVATE qt_test_main GTest::gtest)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 ${ARGN} PROPERTIES TIMEOUT 300)
endfunction()

# Benchmark programs: our warnings, and kept out of the install-like bin/ directory.
function(vorlane_bench target)
  vorlane_warnings(${target})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-bin)
endfunction()
