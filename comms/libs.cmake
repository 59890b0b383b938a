# System libraries of the packaging layer: the picture decoders.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
target_link_libraries(quelvo_core PRIVATE PNG::PNG JPEG::JPEG GIF::GIF)
set(QUELVO_EXTRA_LIBS PNG::PNG JPEG::JPEG GIF::GIF CACHE INTERNAL "")
