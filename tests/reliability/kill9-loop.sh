#!/bin/bash
# Kills the app with SIGKILL at a random moment of a sign-in, a model download, placing it and
# saving the room as a plan, again and again on one data folder (the embedded service's database
# included), and checks after each kill that every file still parses (the preferences file, the
# local model index and every model it lists, the service's database) and that every plan the
# app was told was saved ("添加方案：成功" in its log) is in the database. Prints the figures.
#
#   tests/reliability/kill9-loop.sh [RUNS] [DATA]      (defaults: 100, a new folder in /tmp)
#
# A model file that the index does not list (killed between the rename and the index line) is
# tolerated and counted; a partial download's temporary file likewise.
set -u
runs=${1:-100}
data=${2:-$(mktemp -d /tmp/furnish-kill9-XXXXXX)}
root=$(cd "$(dirname "$0")/../.." && pwd)
app=$root/build/release/desktop/furnish
bundle=$root/build/release/tools/furnish-bundle
scripts=$(mktemp -d /tmp/furnish-kill9-scripts-XXXXXX)
models=(sofa-nordic-3 sofa-leather-3 armchair-wing armchair-lounge sofa-compact-2 sofa-velvet-2)

cat > "$scripts/form.txt" <<'SCRIPT'
frames 3
toggle ProtocolToggle on
type UsernameInput 13800138000
type PasswordInput demo1234
tap LoginBt
SCRIPT
cat > "$scripts/rest.txt" <<'SCRIPT'
until visible ScanPanel 30
camera pose 0.3 1.45 -1.6 0 10
camera look 0.3 0 0.4
until visible ScanPanel/TouchLogo 10
touch down 0 360 640
touch up 0
until visible GamePanel 5
tap MainWindow/EquListShowBt
until visible ARObjItem_MODEL 20
tap ARObjItem_MODEL
wait 2
tap ARObjItem_MODEL
wait 1.5
tap PlanBt
wait 0.5
tap Sheet/SaveBt
until log 添加方案：成功 20
wait 1
SCRIPT

broken=0; unlisted=0; temporaries=0; completed=0; dbBroken=0; acknowledged=0; lost=0
for ((run = 1; run <= runs; ++run)); do
    model=${models[$((RANDOM % ${#models[@]}))]}
    # Once every model is on the device, the cache is cleared (as the personal centre does), so
    # that the runs keep downloading.
    if (($(ls "$data/files" 2>/dev/null | grep -c '\.bundle$') >= ${#models[@]})); then rm -rf "$data/files"; fi
    script=$scripts/run.txt
    # A stored token signs in by itself and skips the form.
    if grep -q '"Token"' "$data/prefs.json" 2>/dev/null; then : > "$script"; else cp "$scripts/form.txt" "$script"; fi
    sed "s/MODEL/$model/g" "$scripts/rest.txt" >> "$script"
    "$app" --no-gpu --data "$data" --script "$script" > "$scripts/log.txt" 2>&1 &
    pid=$!
    sleep "$(awk -v r=$RANDOM 'BEGIN { printf "%.2f", 0.1 + (r % 700) / 100.0 }')"
    if kill -0 $pid 2>/dev/null; then kill -9 $pid; else completed=$((completed + 1)); fi
    wait $pid 2>/dev/null
    acknowledged=$((acknowledged + $(grep -c '添加方案：成功' "$scripts/log.txt")))

    report=$(python3 - "$data" "$bundle" "$acknowledged" <<'CHECK'
import json, os, subprocess, sqlite3, sys
data, bundle, acknowledged = sys.argv[1], sys.argv[2], int(sys.argv[3])
broken = unlisted = temporaries = db = lost = 0
prefs = os.path.join(data, "prefs.json")
if os.path.exists(prefs):
    try:
        assert isinstance(json.load(open(prefs, encoding="utf-8")), dict)
    except Exception:
        broken += 1
folder = os.path.join(data, "files")
listed = set()
index = os.path.join(folder, "LocalModelInfo.txt")
if os.path.exists(index):
    for line in open(index, encoding="utf-8", errors="strict"):
        if not line.strip():
            continue
        try:
            entry = json.loads(line)
            path = entry["LocalModelPath"]
            listed.add(os.path.basename(path))
            if subprocess.run([bundle, "list", path], capture_output=True).returncode != 0:
                broken += 1
        except Exception:
            broken += 1
if os.path.isdir(folder):
    for name in os.listdir(folder):
        if name.endswith(".bundle") and name not in listed:
            unlisted += 1
        elif not name.endswith(".bundle") and name not in ("LocalModelInfo.txt", "onMobileSavedScreen.png"):
            temporaries += 1
database = os.path.join(data, "service", "furnish.db")
if os.path.exists(database):
    try:
        connection = sqlite3.connect(database)
        if connection.execute("PRAGMA integrity_check").fetchone()[0] != "ok":
            db += 1
        # Every plan the app heard was saved is there (one run saves at most one).
        stored = connection.execute("SELECT COUNT(*) FROM programs").fetchone()[0]
        if stored < acknowledged:
            lost = acknowledged - stored
    except Exception:
        db += 1
print(broken, unlisted, temporaries, db, lost)
CHECK
)
    read -r b u t d l <<< "$report"
    broken=$((broken + b)); dbBroken=$((dbBroken + d)); lost=$l
    # Counted after every kill (they stay until the cache is cleared).
    if ((u > 0)); then unlisted=$((unlisted + 1)); fi
    if ((t > 0)); then temporaries=$((temporaries + 1)); fi
    if ((b + d > 0)); then echo "run $run: unreadable files after the kill (see $data)"; fi
done
echo "kill -9 runs: $runs (of which $completed finished before the kill); unreadable files: $broken;" \
     "damaged databases: $dbBroken; kills after which a model file was not in the index: $unlisted," \
     "after which a download's temporary file was there: $temporaries; plans acknowledged: $acknowledged," \
     "acknowledged plans missing from the database: $lost"
rm -rf "$scripts"
((broken + dbBroken + lost == 0))
