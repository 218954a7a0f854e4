# Not a timing benchmark: a count of Corvane's starts that crash or hang under load.
add_executable(corvane_start_loop ${CMAKE_CURRENT_LIST_DIR}/corvane_start_loop.cpp)
set_target_properties(corvane_start_loop PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(corvane_start_loop PRIVATE Qt5::Core Threads::Threads)
target_compile_definitions(corvane_start_loop PRIVATE TW_BIN_DIR="${TW_BIN_DIR}" TW_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(corvane_start_loop Corvane Notestore Notedeck Notelink Snapgrab Dockstrip Doclens Walkthru Prefpane)
