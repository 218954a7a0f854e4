# "addSticker" event to file and row stored, against a bare QImage JPEG save; main-thread stall.
if(TARGET Notestore)
  tw_add_benchmark(notestore_add SOURCES ${CMAKE_CURRENT_LIST_DIR}/notestore_add.cpp
    LIBS tw_basemodule Qt5::Gui)
  if(TARGET notestore_add)
    add_dependencies(notestore_add Notestore)
  endif()
endif()
