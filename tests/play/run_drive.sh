#!/usr/bin/env bash
# run_drive.sh GAME DATA_DIR SCRIPT OUT_DIR: one headless playthrough with a fresh save folder.
set -euo pipefail
game=$1 data=$2 script=$3 out=$4
name=$(basename "$script" .drive)
args=$(sed -n 's/^#! *args: *//p' "$script" | head -n 1)
save=$(mktemp -d)
trap 'rm -rf "$save"' EXIT
mkdir -p "$out/$name"
cd "$out/$name"
# shellcheck disable=SC2086
exec "$game" --headless --data-dir "$data" --save-dir "$save" --drive "$script" $args
