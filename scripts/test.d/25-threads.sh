#!/usr/bin/env bash
# Work off the window's thread goes through platform/Executor.h (its header says which type
# serves what): only its implementation starts threads. Tests may start a plain thread to race
# the code they check; nothing at all uses Qt's global pool.
set -euo pipefail
cd "$(dirname "$0")/../.."

owner=platform/Executor.cpp
program=(platform document setops access imaging printing views dialogs app tools bench)
starts='QThreadPool|QtConcurrent|QThread::create|std::j?thread([^:]|$)|std::async|pthread_create'

faults=$(git ls-files -- "${program[@]/%//*.cpp}" "${program[@]/%//*.h}" |
  grep -vxF "$owner" | xargs -r grep -nHE "$starts" || true)
global=$(git ls-files -- '*.cpp' '*.h' | xargs -r grep -nHE 'globalInstance|QtConcurrent' |
  grep -v "^$owner:" || true)
if [ -n "$faults$global" ]; then
  echo "threads: start work through an Executor (platform/Executor.h), never a thread or pool of your own:"
  [ -z "$faults" ] || echo "$faults"
  [ -z "$global" ] || echo "$global"
  exit 1
fi
echo "threads: only $owner starts threads; nothing uses Qt's global pool"
