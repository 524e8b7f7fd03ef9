# Helpers shared by every folder.

# vx7_program(target) puts an executable into the program folder of the build tree.
function(vx7_program target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VX7_PROGRAM_DIR})
endfunction()

# vx7_test(NAME name SOURCES ... LIBS ... [LABELS ...]) builds one GoogleTest binary and
# registers its cases with ctest.
function(vx7_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    VX7_SIM_BINARY="$<TARGET_FILE_DIR:vx7-sim>/vx7-sim"
    VX7_BUILD_DIR="${CMAKE_BINARY_DIR}"
    VX7_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # Tests that cross the device run the built emulator and command-line tool.
  add_dependencies(${T_NAME} vx7-sim vx7ctl)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # The ThreadSanitizer build makes only what its stage runs.
  if("threads" IN_LIST T_LABELS)
    add_dependencies(vx7_thread_tests ${T_NAME})
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${T_TIMEOUT})
  # Labels are set once the cases are known: the discovery's own PROPERTIES would split a list
  # of labels into separate properties.
  if(T_LABELS)
    set(label_file ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_labels.cmake)
    file(WRITE ${label_file}
      "if(DEFINED ${T_NAME}_TESTS)\n"
      "  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES LABELS \"${T_LABELS}\")\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_file})
  endif()
endfunction()

# vx7_fuzz(NAME name SOURCES ... LIBS ...) builds one libFuzzer target and registers a run
# bounded by VX7_FUZZ_SECONDS, seeded from fuzz/corpus/<name> when that folder exists.
set(VX7_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs under ctest")
function(vx7_fuzz)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  set(seeds ${CMAKE_SOURCE_DIR}/fuzz/corpus/${F_NAME})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/corpus/${F_NAME})
  add_test(NAME ${F_NAME}
    COMMAND sh -c "mkdir -p \"$1\" && if [ -d \"$2\" ]; then exec \"$0\" -max_total_time=${VX7_FUZZ_SECONDS} -rss_limit_mb=2048 \"$1\" \"$2\"; else exec \"$0\" -max_total_time=${VX7_FUZZ_SECONDS} -rss_limit_mb=2048 \"$1\"; fi"
            $<TARGET_FILE:${F_NAME}> ${work} ${seeds})
  set_tests_properties(${F_NAME} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()
