# One library per folder: every .cpp directly in the folder is a source. A folder with
# no sources yet is an interface library, so dependents can already name it.
#
#   dcs_library(<target> [DEPS <targets...>] [PUBLIC_LIBS <libs...>])
#   dcs_tests(<target> LABEL <label> [NO_THREADS] [DEPS <targets...>])
#
# One CTest label per test executable (the subsystem). A test that cannot run under a
# sanitizer skips itself (GTEST_SKIP under __SANITIZE_THREAD__ / __SANITIZE_ADDRESS__).
#
# Headers are included from the project root: #include "platform/base/SysUtils.h".
function(dcs_library target)
  cmake_parse_arguments(A "" "" "DEPS;PUBLIC_LIBS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY DCS_LIBRARIES ${target})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${A_DEPS} ${A_PUBLIC_LIBS} Threads::Threads)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${A_DEPS} ${A_PUBLIC_LIBS} Threads::Threads)
  endif()
endfunction()

# Test sources compile eight to a unit: each parses the same GoogleTest and project headers
# and instantiates the same templates, about three quarters of its compile on its own. The
# files of one test program therefore share a scope: a file names a helper in its anonymous
# namespace only where no other test file of the folder uses the name, and what several
# files need stands in a header of the folder's tests.
function(dcs_unity_tests target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
endfunction()

# Every tests/*.cpp of the folder goes into one GoogleTest executable <target>_tests.
# NO_THREADS: neither the folder's code nor its tests start a thread, so a race cannot
# happen there and the thread-sanitizer build leaves the program out.
function(dcs_tests target)
  cmake_parse_arguments(A "NO_THREADS" "LABEL" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT srcs OR (A_NO_THREADS AND DCS_SANITIZE STREQUAL "thread"))
    return()
  endif()
  add_executable(${target}_tests ${srcs})
  dcs_unity_tests(${target}_tests)
  target_link_libraries(${target}_tests PRIVATE ${target} ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${target}_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${A_LABEL})
endfunction()

# Adds every sub-folder that has a CMakeLists.txt, so a new facility or component family
# needs no edit of its parent.
function(dcs_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child IN LISTS children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Embeds text form files as resources of <target>: each <Class>.form is converted at
# build time into the binary component stream and registered under <Class>. A form's
# source calls dcs::forms::Link_<Class>() so that a static library keeps the resource.
# Each form file gets a test (FormText.<Class>) that it reads back from the binary stream
# as the same text.
#
#   dcs_form_resources(<target> <files...>)
function(dcs_form_resources target)
  foreach(form IN LISTS ARGN)
    get_filename_component(abs ${form} ABSOLUTE)
    get_filename_component(cls ${form} NAME_WE)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/forms/${cls}_form.cpp)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/forms
      COMMAND dcsform embed ${cls} ${abs} ${out}
      DEPENDS dcsform ${abs}
      COMMENT "Embedding form ${cls}")
    target_sources(${target} PRIVATE ${out})
    # The form file is what the binary stream carries, written as the converter writes it.
    add_test(NAME FormText.${cls} COMMAND dcsform check ${abs})
    set_tests_properties(FormText.${cls} PROPERTIES LABELS forms)
  endforeach()
endfunction()

# A test that needs an X server runs on a throw-away one of its own (run-under-xvfb.sh
# beside this file); without xvfb-run it runs as it is and skips itself. PROGRAM is a
# target, made here from SOURCES (with DEPS and GoogleTest) by the call that gives them,
# or a script; ARGS follow it. SCREEN gives the server's screen (default 1280x1024).
#
#   dcs_xvfb_test(<test> LABEL <label> PROGRAM <target or file> [SOURCES <files...>]
#                 [DEPS <targets...>] [ARGS <args...>] [SCREEN <W>x<H>] [TIMEOUT <s>]
#                 [PROPERTIES <test properties...>])
function(dcs_xvfb_test test)
  cmake_parse_arguments(PARSE_ARGV 1 A "" "LABEL;PROGRAM;SCREEN;TIMEOUT" "SOURCES;DEPS;ARGS;PROPERTIES")
  if(A_SOURCES)
    add_executable(${A_PROGRAM} ${A_SOURCES})
    dcs_unity_tests(${A_PROGRAM})
    target_link_libraries(${A_PROGRAM} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main)
  endif()
  set(program ${A_PROGRAM})
  if(TARGET ${A_PROGRAM})
    set(program $<TARGET_FILE:${A_PROGRAM}>)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  add_test(NAME ${test} COMMAND ${PROJECT_SOURCE_DIR}/cmake/run-under-xvfb.sh ${program} ${A_ARGS})
  set_tests_properties(${test} PROPERTIES LABELS ${A_LABEL} TIMEOUT ${A_TIMEOUT} ${A_PROPERTIES})
  if(A_SCREEN)
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "XVFB_SCREENS=-screen 0 ${A_SCREEN}x24")
  endif()
endfunction()
