#!/usr/bin/env bash
# The service as deployed: scripts/service-cluster (PostgreSQL, 3 instances, nginx), then
#   1. rate limits across instances: a second SMS code for one phone within 60 s is refused,
#      whichever instance nginx gives it to;
#   2. failover: 8 clients submit 40 plans each through nginx while one instance is killed (SIGKILL);
#      every submission a client saw acknowledged is in the database exactly once, none is there
#      twice, and the requests were spread over all the instances;
#   3. with APP=path/to/furnish: the app itself against nginx (sign in, browse, download, save and
#      list plans: tests/server/cluster-app.txt), its requests spread over the instances.
# Usage: tests/server/cluster.sh BUILD_DIR [rates|failover|app|all]
# Prints "PostgreSQL is not installed" / "nginx is not installed" and exits 0 when they are missing.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:?usage: cluster.sh BUILD_DIR [rates|failover|app|all]}
build=$(cd "$build" && pwd)
what=${2:-all}

if ! ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1; then
    echo "PostgreSQL is not installed: the cluster tests are skipped (scripts/install-deps installs it)"
    exit 0
fi
if ! command -v nginx >/dev/null && [[ ! -x /usr/sbin/nginx ]]; then
    echo "nginx is not installed: the cluster tests are skipped (scripts/install-deps installs it)"
    exit 0
fi

folder=$(mktemp -d /tmp/furnish-cluster-test-XXXXXX)
chmod 755 "$folder"  # PostgreSQL runs as nobody under it when this runs as root
# A port for nginx with three free ones after it.
port=
for _ in $(seq 50); do
    candidate=$((10000 + RANDOM % 20000))  # below the ephemeral ports
    busy=0
    for p in $candidate $((candidate + 1)) $((candidate + 2)) $((candidate + 3)); do
        (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null && busy=1
    done
    ((busy)) || { port=$candidate; break; }
done
[[ -n "$port" ]] || { echo "no free port" >&2; exit 1; }

cluster_pid=
cleanup() {
    [[ -n "$cluster_pid" ]] && kill "$cluster_pid" 2>/dev/null && wait "$cluster_pid" 2>/dev/null || true
    rm -rf "$folder"
}
trap cleanup EXIT
# The cluster script builds nothing here: the test runs against the build under test.
FURNISH_SERVICE="$build/server/furnish-service" bash "$root/scripts/service-cluster" --no-build --instances 3 --port "$port" --folder "$folder/cluster" --keep \
    -- --password-iterations 1000 --log-requests >"$folder/cluster.out" 2>&1 &
cluster_pid=$!
for _ in $(seq 300); do
    [[ -f "$folder/cluster/ready" ]] && break
    kill -0 "$cluster_pid" 2>/dev/null || { cat "$folder/cluster.out" >&2; exit 1; }
    sleep 0.2
done
[[ -f "$folder/cluster/ready" ]] || { cat "$folder/cluster.out" >&2; exit 1; }
c="$folder/cluster"
origin="https://127.0.0.1:$port"
ca="$c/service/tls/ca.pem"
psql=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)/psql
sql() { "$psql" -h "$c/postgres" -U furnish -d furnish -tA -c "$1"; }
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# Which instance answered each request, from nginx's log: "upstream=127.0.0.1:PORT".
spread() { grep -o 'upstream=[0-9.:]*' "$c/nginx/access.log" | sort | uniq -c; }

rates() {
    local phone=13912345678 first second k
    first=$(curl -s --cacert "$ca" "$origin/ar/api/BaseData/GetSmsCode?phoneNo=$phone")
    [[ "$first" == *'"ReturnCode":0'* ]] || fail "first code refused: $first"
    # Round robin: the next three go to three different instances.
    for k in 1 2 3; do
        second=$(curl -s --cacert "$ca" "$origin/ar/api/BaseData/GetSmsCode?phoneNo=$phone")
        [[ "$second" == *'验证码发送过于频繁'* ]] || fail "second code within 60 s not refused: $second"
    done
    local instances
    instances=$(tail -4 "$c/nginx/access.log" | grep -o 'upstream=[0-9.:]*' | sort -u | wc -l)
    ((instances == 3)) || fail "the four code requests went to $instances instances, not 3"
    echo "rates: one code sent, three refused by $instances different instances"
}

failover() {
    local login token
    login=$(curl -s --cacert "$ca" -H 'Content-Type: application/json;charset=UTF-8' \
        -d "{\"UserAccount\":\"13800138000\",\"Password\":\"$(demo_digest)\"}" "$origin/user/Api/ApiUser/Login")
    token=$(sed -n 's/.*"Token":"\([^"]*\)".*/\1/p' <<<"$login")
    [[ -n "$token" ]] || { fail "demo sign-in: $login"; return; }
    local before
    before=$(wc -l <"$c/nginx/access.log")
    local w
    for w in $(seq 8); do
        (
            for i in $(seq 40); do
                name="failover-$w-$i"
                reply=$(curl -s --max-time 20 --cacert "$ca" -H 'Content-Type: application/json;charset=UTF-8' \
                    -d "{\"ProgramName\":\"$name\",\"Id\":\"0\",\"listModel\":\"\"}" \
                    "$origin/ar/Api/ApiProgram/SubmitProgram?Token=$(urlencode "$token")" || true)
                if [[ "$reply" == *'"ReturnCode":0'* ]]; then echo "$name" >>"$folder/acked"; else echo "$name $reply" >>"$folder/unacked"; fi
            done
        ) &
    done
    # Killed once the load is well under way, so that submissions are in flight on it.
    touch "$folder/acked"
    for _ in $(seq 300); do
        (($(wc -l <"$folder/acked") >= 60)) && break
        sleep 0.1
    done
    local victim
    victim=$(cat "$c/instance-2.pid")
    kill -9 "$victim"
    echo "failover: instance 2 (pid $victim) killed with SIGKILL"
    wait $(jobs -p | grep -v "^$cluster_pid$") 2>/dev/null || true
    touch "$folder/acked" "$folder/unacked"
    local acked unacked stored twice missing
    acked=$(wc -l <"$folder/acked")
    unacked=$(wc -l <"$folder/unacked")
    sql "SELECT name FROM programs WHERE name LIKE 'failover-%'" | sort >"$folder/stored"
    stored=$(wc -l <"$folder/stored")
    twice=$(uniq -d "$folder/stored" | wc -l)
    missing=$(sort "$folder/acked" | comm -23 - "$folder/stored" | wc -l)
    echo "failover: 320 submitted, $acked acknowledged, $unacked not, $stored stored, $twice stored twice, $missing acknowledged but missing"
    ((missing == 0)) || fail "$missing acknowledged submissions are not in the database"
    ((twice == 0)) || fail "$twice submissions are stored twice"
    ((acked > 200)) || fail "only $acked of 320 submissions were acknowledged"
    echo "failover: requests per instance:"
    tail -n +"$((before + 1))" "$c/nginx/access.log" | grep -o 'upstream=[0-9.:, ]*' | sort | uniq -c
    local after
    # The instance that answered is the last one named; after the kill it answers nothing.
    after=$(tail -n 100 "$c/nginx/access.log" | grep -c "upstream=127.0.0.1:$((port + 2)) time=" || true)
    ((after == 0)) || fail "the killed instance still answered requests at the end"
}

demo_digest() {
    # The app's password digest: HMAC-SHA1 keyed with the SHA-1 of the key text (docs/server.md).
    python3 -c 'import hashlib, hmac
print(hmac.new(hashlib.sha1(b"Fn-Demo-Key-2026").digest(), b"demo1234", hashlib.sha1).hexdigest())'
}
urlencode() { python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "$1"; }

app() {
    local furnish=${APP:-$build/desktop/furnish}
    [[ -x "$furnish" ]] || { echo "app: $furnish is not built, skipped"; return; }
    local before
    before=$(wc -l <"$c/nginx/access.log")
    if ! "$furnish" --headless --data "$folder/app" --service-endpoints "$c/service/endpoints.json" \
        --script "$root/tests/server/cluster-app.txt" >"$folder/app.out" 2>&1; then
        fail "the app's run against nginx failed:"
        tail -30 "$folder/app.out" >&2
    fi
    echo "app: its requests per instance (nginx's log):"
    tail -n +"$((before + 1))" "$c/nginx/access.log" | grep -o 'upstream=[0-9.:]*' | sort | uniq -c
    local spreadto
    spreadto=$(tail -n +"$((before + 1))" "$c/nginx/access.log" | grep -o 'upstream=[0-9.:]*' | sort -u | wc -l)
    ((spreadto == 3)) || fail "the app's requests went to $spreadto instances"
    for k in 1 2 3; do
        echo "app: instance $k logged $(grep -c ' 200$' "$c/instance-$k.log" || true) answers, for instance:"
        # Round robin may have given an instance none of these: that is no failure.
        { grep -E 'ApiProgram|Models/Android|Login' "$c/instance-$k.log" || true; } | tail -2 | sed 's/^/    /'
    done
    local plans
    plans=$(sql "SELECT COUNT(*) FROM programs p JOIN users u ON u.id = p.user_id WHERE u.phone = '13800138000' AND p.name NOT LIKE 'failover-%'")
    ((plans >= 1)) || fail "the app's plan is not in the database"
}

case "$what" in
    rates) rates ;;
    failover) failover ;;
    app) app ;;
    all) rates; app; failover ;;
    *) echo "unknown part $what" >&2; exit 2 ;;
esac
((failures == 0)) || exit 1
echo "cluster: all passed"
