#!/bin/sh
# The whole cycle in one command: builds fsm2cpp into ./build, generates the door example's
# machine in build/demo, compiles it with the example's main.cpp and runs it. Each step's command
# is shown before it runs.
set -eu
cd "$(dirname "$0")/.."

step() {
    echo "+ $*"
    "$@"
}

scripts/install-build-deps.sh
step cmake -S . -B build
step cmake --build build -j4 --target fsm2cpp

rm -rf build/demo
mkdir -p build/demo
cd build/demo
echo "+ cd build/demo"
echo "+ ../bin/fsm2cpp < ../../examples/door/door.fsm"
../bin/fsm2cpp <../../examples/door/door.fsm
step ls
step "${CXX:-c++}" -std=c++17 -Wall -Wno-unused-variable \
    -I ../../examples/door -I . ../../examples/door/main.cpp door.cpp -o door
step ./door
