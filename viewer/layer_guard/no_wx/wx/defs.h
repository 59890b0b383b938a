// This layer knows no window toolkit.
#error "wxWidgets included in a layer without it"
