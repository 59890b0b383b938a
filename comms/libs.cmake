# System libraries of the packaging layer: the picture decoders. The layer
# compiles against them; both forms of the library link them.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
set(QUELVO_PICTURE_LIBS PNG::PNG JPEG::JPEG GIF::GIF)
target_link_libraries(quelvo_pack_layer PRIVATE ${QUELVO_PICTURE_LIBS})
