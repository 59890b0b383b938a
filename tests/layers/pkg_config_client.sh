#!/bin/sh
# Installs the build into a fresh prefix, then builds and runs a C client
# with only the flags pkg-config gives for quelvo (and for qaux beside it).
# usage: pkg_config_client.sh <build dir> <client source> <scratch dir>
set -eu
build=$1 client=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
pcdir=$(dirname "$(find "$prefix" -name quelvo.pc | head -n 1)")
# The prefix moves after the install: the .pc files must not name it.
mv "$prefix" "$scratch/moved"
pcdir="$scratch/moved${pcdir#"$prefix"}"
export PKG_CONFIG_PATH="$pcdir"
pkg-config --exists qaux
cc -o "$scratch/client" "$client" $(pkg-config --cflags --libs quelvo)
LD_LIBRARY_PATH="$(pkg-config --variable=libdir quelvo)" "$scratch/client"
