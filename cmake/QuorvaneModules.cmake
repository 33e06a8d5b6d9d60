# quorvane_test(NAME SOURCES a.cpp ... LIBS lib ... [LABELS unit|concurrency|session ...]
#               [WRAPPER cmd ...] [ENV VAR=value ...] [TIMEOUT seconds])
# One GoogleTest executable registered with CTest as one test.
# Label "concurrency" also runs under ThreadSanitizer; "session" needs Xvfb and a D-Bus session
# (the test is started through scripts/session-run).
function(quorvane_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;WRAPPER;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  set(cmd ${T_WRAPPER} $<TARGET_FILE:${name}>)
  if("session" IN_LIST T_LABELS)
    set(cmd ${CMAKE_SOURCE_DIR}/scripts/session-run ${cmd})
  endif()
  add_test(NAME ${name} COMMAND ${cmd})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QUORVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUORVANE_TESTDATA_DIR=${CMAKE_SOURCE_DIR}/tests/data;${T_ENV}")
endfunction()

# quorvane_platform_library(name sources...): a static library whose headers are included by
# their path from the repository root. Each module links its own dependencies.
function(quorvane_platform_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()
