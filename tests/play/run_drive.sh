#!/usr/bin/env bash
# run_drive.sh GAME DATA_DIR SCRIPT OUT_DIR [CONTENT_DIR]: one headless playthrough with a fresh
# save folder. A line "#! args: ..." in the script gives the game extra flags; a line
# "#! save: EXPR..." checks the save the run leaves (tests/play/lib/savetool.py check, so the
# key is read from CONTENT_DIR's boot scene), e.g. "#! save: playingStage=2 unlockStage=3".
set -euo pipefail
game=$1 data=$2 script=$3 out=$4 content=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$script" .drive)
args=$(sed -n 's/^#! *args: *//p' "$script" | head -n 1)
checks=$(sed -n 's/^#! *save: *//p' "$script" | head -n 1)
save=$(mktemp -d)
trap 'rm -rf "$save"' EXIT
mkdir -p "$out/$name"
cd "$out/$name"
# shellcheck disable=SC2086
"$game" --headless --data-dir "$data" --save-dir "$save" --drive "$script" $args
[ -n "$checks" ] || exit 0
[ -n "$content" ] || { echo "run_drive: $name checks its save but no content folder was given" >&2; exit 1; }
saves=("$save"/*.data)
[ -s "${saves[0]}" ] || { echo "run_drive: $name left no save to check" >&2; exit 1; }
cp "${saves[0]}" final_save.data
# shellcheck disable=SC2086
python3 "$here/lib/savetool.py" check "$content" "${saves[0]}" $checks
