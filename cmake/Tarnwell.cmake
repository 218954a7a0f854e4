# Build helpers shared by every folder.

set(TW_SOURCE_ROOT ${CMAKE_SOURCE_DIR})
set(TW_TEST_ENV ${CMAKE_SOURCE_DIR}/scripts/lib/testenv)
set(TW_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/tests)

# Adds every direct sub-folder of <dir> that holds a CMakeLists.txt, in name order.
function(tw_add_children dir)
  set(base ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  if(EXISTS ${base}/CMakeLists.txt)
    add_subdirectory(${base})
    return()
  endif()
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${base} ${base}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${base}/${child} AND EXISTS ${base}/${child}/CMakeLists.txt)
      add_subdirectory(${base}/${child})
    endif()
  endforeach()
endfunction()

# tw_add_qtest(<name> SOURCES ... [LIBS ...] [GUI] [LABELS ...] [TIMEOUT s])
# Builds a QtTest program and registers it with CTest. It runs through scripts/lib/testenv,
# which gives it its own XDG folders, registry root, IoT socket and dry-run mode, and with
# GUI a 1920x1080 virtual display of its own (offscreen otherwise), below the build's
# tw-subreaper, which ends whatever the program leaves running.
function(tw_add_qtest name)
  cmake_parse_arguments(T "GUI" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON
    RUNTIME_OUTPUT_DIRECTORY ${TW_TEST_BIN_DIR})
  target_link_libraries(${name} PRIVATE Qt5::Test ${T_LIBS})
  # The kit's waits (testkit/Waits.h) need Qt Test only, so every test has them.
  target_include_directories(${name} PRIVATE ${TW_SOURCE_ROOT}/tools/testkit/include)
  target_compile_definitions(${name} PRIVATE
    TW_BIN_DIR="${TW_BIN_DIR}" TW_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TW_TEST_BIN_DIR="${TW_TEST_BIN_DIR}")
  set(mode plain)
  if(T_GUI)
    set(mode gui)
  endif()
  add_test(NAME ${name} COMMAND ${TW_TEST_ENV} ${mode} $<TARGET_FILE:${name}>)
  add_dependencies(${name} tw-subreaper)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  math(EXPR T_TIMEOUT "${T_TIMEOUT} * ${TW_TEST_TIMEOUT_SCALE}")
  # Qt 5's watchdog for one test function can miss the end of a function when the next begins
  # at once (a busy machine wakes it late), and its limit then runs on over the functions that
  # follow. With the program's own limit as that limit it can never end a program early.
  math(EXPR T_FUNCTION_MS "${T_TIMEOUT} * 1000")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QTEST_FUNCTION_TIMEOUT=${T_FUNCTION_MS}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# tw_add_benchmark(<name> SOURCES ... [LIBS ...]): a Google Benchmark program in build/bench.
function(tw_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT benchmark_FOUND)
    message(STATUS "Google Benchmark not found: ${name} is not built")
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${B_LIBS})
  target_compile_definitions(${name} PRIVATE TW_BIN_DIR="${TW_BIN_DIR}" TW_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()

# Compiles the product version into a target so the version layer can read it back:
# TW_VERSION_TEXT for the target's own code, and a marked text in the file itself that
# tw::fileVersion() finds (the stand-in for a file's version resource).
# tw_embed_version(<target> [<version>]) — the version defaults to the project's.
function(tw_embed_version target)
  set(version ${PROJECT_VERSION})
  if(ARGC GREATER 1)
    set(version ${ARGV1})
  endif()
  target_compile_definitions(${target} PRIVATE TW_VERSION_TEXT="${version}")
  set(src ${CMAKE_CURRENT_BINARY_DIR}/${target}_file_version.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT
    "// Generated: the file version read back by tw::fileVersion().\n__attribute__((used)) static const char tw_file_version[] = \"\\001TW-FILE-VERSION:@version@\";\n"
    @ONLY)
  target_sources(${target} PRIVATE ${src})
endfunction()
