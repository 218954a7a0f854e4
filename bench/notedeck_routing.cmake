tw_add_benchmark(notedeck_routing SOURCES ${CMAKE_CURRENT_LIST_DIR}/notedeck_routing.cpp LIBS notedeck_core)
