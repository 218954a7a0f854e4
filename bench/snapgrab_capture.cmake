# The screenshot tool: request to the first animation frame and OK to the stored sticker, against
# a bare grab and a JPEG save, at 1920x1080 and 3840x2160 (each on a virtual display).
if(TARGET tw_snapgrab AND TARGET notedeck_core)
  tw_add_benchmark(snapgrab_capture SOURCES ${CMAKE_CURRENT_LIST_DIR}/snapgrab_capture.cpp $<TARGET_OBJECTS:tw_snapgrab>
    LIBS tw_snapgrab notedeck_core tw_basemodule)
  if(TARGET snapgrab_capture)
    add_dependencies(snapgrab_capture Notestore tw_pictures)
  endif()
endif()
