# Adds each direct subfolder of dir that has a CMakeLists.txt, so a new module needs no edit here.
function(quorvane_add_children dir)
  file(GLOB children LIST_DIRECTORIES true ${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# quorvane_test(NAME SOURCES a.cpp ... LIBS lib ... [LABELS unit|concurrency|integration ...]
#               [WRAPPER cmd ...] [ENV VAR=value ...])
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
    ENVIRONMENT "QUORVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUORVANE_TESTDATA_DIR=${CMAKE_SOURCE_DIR}/../shared/testdata;${T_ENV}")
endfunction()

# quorvane_platform_library(name sources...): a platform module, linked into every program library.
function(quorvane_platform_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY QUORVANE_PLATFORM_LIBS ${name})
endfunction()

# In a test folder: every *_test.cpp directly in it becomes one unit test linked to LIBS, and each
# subfolder with a CMakeLists.txt is added (for tests that need labels or several sources).
function(quorvane_test_folder)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  quorvane_add_children(${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(source ${tests})
    get_filename_component(name ${source} NAME_WE)
    quorvane_test(${name} SOURCES ${source} LIBS ${F_LIBS})
  endforeach()
endfunction()
