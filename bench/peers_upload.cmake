# Upload of a large body to the loopback storage peer: the peer's reading must stay linear in
# the body's size.
if(TARGET tw_peers_client)
  tw_add_benchmark(peers_upload SOURCES ${CMAKE_CURRENT_LIST_DIR}/peers_upload.cpp
    LIBS tw_peers_client CURL::libcurl)
endif()
