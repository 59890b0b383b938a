#!/bin/sh
# Starts a GUI test on the X display CTest gave it: a test asks for one slot
# of the "displays" resource, and the slot's id is the display's number
# (scripts/sandbox.sh starts one server per slot). A slot named "default",
# or a run without resources, keeps DISPLAY as it is.
id=""
if [ -n "${CTEST_RESOURCE_GROUP_0_DISPLAYS-}" ]; then
  id=${CTEST_RESOURCE_GROUP_0_DISPLAYS#id:}
  id=${id%%,*}
fi
if [ -n "$id" ] && [ "$id" != "default" ]; then
  DISPLAY=":$id"
  export DISPLAY
fi
exec "$@"
