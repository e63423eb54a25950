# vantrel_add_qtest(NAME SOURCES a.cpp b.cpp LIBS x y [TIMEOUT s])
# One QtTest executable is one ctest test, run headless.
function(vantrel_add_qtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # Each test gets its own configuration and cache folders, so tests that
  # run in parallel never share a key file, dialog history or lock.
  set(home ${CMAKE_BINARY_DIR}/testhome/${name})
  set(env "QT_QPA_PLATFORM=offscreen" "VANTREL_BIN_DIR=${CMAKE_BINARY_DIR}/bin"
          "VANTREL_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
          "XDG_CONFIG_HOME=${home}/config" "XDG_CACHE_HOME=${home}/cache" "XDG_DATA_HOME=${home}/data")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
  add_dependencies(${name} vantrel-service)
  # Suites of the service run once more against the test run's own
  # PostgreSQL server (tests/CMakeLists.txt starts and stops it).
  if(name IN_LIST VANTREL_PG_SUITES)
    add_test(NAME ${name}_pg COMMAND ${name})
    set(pghome ${CMAKE_BINARY_DIR}/testhome/${name}_pg)
    set(pgenv "QT_QPA_PLATFORM=offscreen" "VANTREL_BIN_DIR=${CMAKE_BINARY_DIR}/bin"
              "VANTREL_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
              "XDG_CONFIG_HOME=${pghome}/config" "XDG_CACHE_HOME=${pghome}/cache" "XDG_DATA_HOME=${pghome}/data"
              "VANTREL_TEST_PG_URL_FILE=${VANTREL_PG_STATE}/url")
    set_tests_properties(${name}_pg PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${pgenv}"
                         FIXTURES_REQUIRED postgresql LABELS postgresql)
  endif()
endfunction()
