#!/bin/sh
# make run: the tide series of a sample station for a sample day.
set -eu
build=${1:-build}
"$build/tools/orvadel" --version
