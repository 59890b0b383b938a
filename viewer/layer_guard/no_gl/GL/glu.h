// This layer draws nothing: OpenGL is the painter's.
#error "OpenGL included in a layer without it"
