tw_add_benchmark(corvane_startup SOURCES ${CMAKE_CURRENT_LIST_DIR}/corvane_startup.cpp LIBS Qt5::Core)
if(TARGET corvane_startup)
  add_dependencies(corvane_startup Corvane corvane_fixture_notestore corvane_fixture_notedeck
    corvane_fixture_notelink)
  target_compile_definitions(corvane_startup PRIVATE TW_CORVANE_FIXTURES="${TW_TEST_BIN_DIR}/corvane_fixtures")
endif()
