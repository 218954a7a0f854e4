# Uploads per second of a 1920x1080 JPEG to the loopback storage peer through the model's
# object-storage call, against a plain libcurl PUT of the same bytes in the same run.
if(TARGET tw_notestore_core)
  tw_add_benchmark(oss_upload SOURCES ${CMAKE_CURRENT_LIST_DIR}/oss_upload.cpp
    LIBS tw_notestore_core tw_peers_client tw_oss CURL::libcurl Qt5::Gui)
endif()
