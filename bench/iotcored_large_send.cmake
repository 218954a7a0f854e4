tw_add_benchmark(iotcored_large_send SOURCES ${CMAKE_CURRENT_LIST_DIR}/iotcored_large_send.cpp LIBS tw_iotcore Qt5::Core)
if(TARGET iotcored_large_send)
  add_dependencies(iotcored_large_send iotcored)
endif()
