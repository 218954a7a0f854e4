# Devices flooding the model through iotcored: stickers per second and Corvane's peak memory;
# clients killed while holding names: iotcored's peak and end memory.
tw_add_benchmark(notestore_flood SOURCES ${CMAKE_CURRENT_LIST_DIR}/notestore_flood.cpp LIBS Beaconlink tw_iotcore Qt5::Gui)
if(TARGET notestore_flood)
  add_dependencies(notestore_flood Corvane Notestore Notelink iotcored iotcore-names)
endif()
