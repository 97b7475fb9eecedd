#!/usr/bin/env bash
# The archive script on a real Slurm cluster: starts a cluster of one node on
# this machine (munged, slurmctld and slurmd as root, each with its own
# configuration, socket, ports and state in a scratch folder, so that it
# meets no other Slurm on the machine), runs quelmar-check-archive --slurm --wait
# --plots on generated products, and checks that the job array and the
# gathering job made the same table and page as a run with GNU parallel on the
# same products, with the trends, and the pictures that --plots asks for. The
# cluster's arrays hold at most 2 tasks, so that one task checks several
# products, and its scheduler looks at pending jobs every second (the
# default is every minute), so that the gathering job, which waits for the
# array, starts as soon as the array has ended. Exits with 77 (skipped)
# where the cluster cannot start: not root, Slurm or MUNGE not installed, or
# the daemons do not come up.
#   bash check_archive_slurm_test.sh QUELMAR SAMPLEGEN
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: check_archive_slurm_test.sh QUELMAR SAMPLEGEN" >&2; exit 2; }
QUELMAR=$(realpath "$1")
export QUELMAR
generator=$(realpath "$2")
script=$(cd "$(dirname "$0")/../../scripts" && pwd)/quelmar-check-archive

SKIPPED=77
skip() {
  echo "SKIPPED: $* (the test needs a one-node Slurm cluster: root, Debian slurm-wlm and munge)"
  exit $SKIPPED
}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || skip "not running as root"
for daemon in /usr/sbin/munged /usr/sbin/slurmctld /usr/sbin/slurmd; do
  [ -x "$daemon" ] || skip "$daemon is not installed"
done
for tool in sbatch scontrol sinfo python3; do
  command -v "$tool" > /dev/null || skip "$tool is not installed"
done

work=$(mktemp -d)
cluster=$work/cluster
stop_cluster() {
  local pidfile pid
  for pidfile in "$cluster/slurmd.pid" "$cluster/slurmctld.pid" "$cluster/munge/munged.pid"; do
    [ -s "$pidfile" ] || continue
    pid=$(cat "$pidfile")
    kill "$pid" 2> /dev/null || continue
    for _ in $(seq 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  done
  rm -rf "$work"
}
trap stop_cluster EXIT
chmod 755 "$work"
mkdir -p "$cluster/munge" "$cluster/state" "$cluster/spool"
chmod 700 "$cluster/munge"

# MUNGE, the authentication Slurm uses, with a fresh key and its own socket.
head -c 1024 /dev/urandom > "$cluster/munge/munge.key"
chmod 400 "$cluster/munge/munge.key"
/usr/sbin/munged --force --key-file="$cluster/munge/munge.key" --socket="$cluster/munge/socket" \
  --pid-file="$cluster/munge/munged.pid" --log-file="$cluster/munge/munged.log" \
  --seed-file="$cluster/munge/seed" 2> "$cluster/munged.err" || skip "munged does not start: $(cat "$cluster/munged.err")"

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
host=$(hostname -s)
export SLURM_CONF=$cluster/slurm.conf
cat > "$SLURM_CONF" <<EOF
ClusterName=quelmar-test
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
AuthType=auth/munge
AuthInfo=socket=$cluster/munge/socket
CredType=cred/munge
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$cluster/state
SlurmdSpoolDir=$cluster/spool
SlurmctldPidFile=$cluster/slurmctld.pid
SlurmdPidFile=$cluster/slurmd.pid
SlurmctldLogFile=$cluster/slurmctld.log
SlurmdLogFile=$cluster/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
MailProg=/bin/true
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
MaxArraySize=3
SchedulerParameters=sched_interval=1
NodeName=$host NodeAddr=127.0.0.1 CPUs=2 State=UNKNOWN
PartitionName=test Nodes=$host Default=YES MaxTime=INFINITE State=UP
EOF
/usr/sbin/slurmctld -c -f "$SLURM_CONF" 2> "$cluster/slurmctld.err" || skip "slurmctld does not start: $(cat "$cluster/slurmctld.err")"
/usr/sbin/slurmd -f "$SLURM_CONF" 2> "$cluster/slurmd.err" || skip "slurmd does not start: $(cat "$cluster/slurmd.err")"
state=''
for _ in $(seq 60); do
  state=$(sinfo -h -o %T 2> /dev/null || true)
  [ "$state" = idle ] && break
  sleep 0.5
done
[ "$state" = idle ] || skip "the node is not idle after 30 s (state: ${state:-none}); slurmd log: $(tail -n 3 "$cluster/slurmd.log" 2> /dev/null)"

# Four products: three of them checked, one without its orbit.
cd "$work"
products="in products"
orbits="orbit files"
mkdir -p "$products" "$orbits"
generate() {  # date, orbit path, product path, generator options...
  local date=$1 orbit=$2 product=$3
  shift 3
  "$generator" --date "$date" --orbit-duration 7200 --orbit "$orbit" --product "$product" "$@" > /dev/null
}
generate 2024-03-01 "$orbits/2024-03-01.pos" "$products/ALT_2024-03-01_A.nc" --product-start 600 --product-duration 60
generate 2024-03-01 scratch.pos "$products/ALT_2024-03-01_B.nc" --product-start 3600 --product-duration 60 --outside 2
generate 2024-03-02 "$orbits/2024-03-02.pos" "$products/ALT_2024-03-02_A.nc" --product-start 600 --product-duration 60 \
  --bias 0.01
generate 2024-03-04 scratch.pos "$products/ALT_2024-03-04_A.nc" --product-duration 60  # its orbit is missing

status=0
"$script" --plots --slurm "$products" "$orbits" "on slurm" --wait --time=5 > slurm.out 2> slurm.err || status=$?
[ "$status" -eq 1 ] || fail "--slurm --wait: exit status $status, expected 1 (a product failed)
$(cat slurm.out slurm.err)"
[ "$(sed 's/[0-9]\+/N/' slurm.out)" = "Submitted job array N: 4 products in 2 tasks
Submitted gathering job N: the table will be $work/on slurm/summary.tsv" ] || fail "--slurm says: $(cat slurm.out slurm.err)"
[ ! -s slurm.err ] || fail "--slurm wrote to standard error: $(cat slurm.err)"
tasks=$(cd "on slurm" && ls slurm-*_0.out slurm-*_1.out slurm-gather-*.out | wc -l)
[ "$tasks" -eq 3 ] || fail "$tasks job outputs, expected two tasks and the gathering: $(ls "on slurm")"

status=0
"$script" "$products" "$orbits" "on parallel" > parallel.out 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "parallel: exit status $status: $(cat parallel.out)"
cmp -s "on slurm/summary.tsv" "on parallel/summary.tsv" || fail "the tables differ:
$(diff "on slurm/summary.tsv" "on parallel/summary.tsv")"
[ "$(cut -f 1,3,4 "on slurm/summary.tsv" | tail -n +2)" = "ALT_2024-03-01_A.nc	0	ok
ALT_2024-03-01_B.nc	0	ok
ALT_2024-03-02_A.nc	0	ok
ALT_2024-03-04_A.nc	1	failed" ] || fail "table: $(cat "on slurm/summary.tsv")"

# The gathering job's page: the same rows and outcomes as GNU parallel's, the
# trends beside it, and a picture of each product checked (--plots only).
page_rows() { grep -o 'data-product="[^"]*" data-outcome="[^"]*"' "$1/index.html"; }
[ "$(page_rows "on slurm")" = "$(page_rows "on parallel")" ] &&
  [ "$(page_rows "on slurm" | grep -c 'data-outcome="checked"')" -eq 3 ] ||
  fail "the pages' rows differ: $(page_rows "on slurm") / $(page_rows "on parallel")"
for folder in "on slurm" "on parallel"; do
  [ -s "$folder/trend-rms.png" ] || fail "no trend plot in $folder"
done
[ "$(cd "on slurm" && ls -- *.plot.png)" = "ALT_2024-03-01_A.plot.png
ALT_2024-03-01_B.plot.png
ALT_2024-03-02_A.plot.png" ] || fail "pictures on Slurm: $(cd "on slurm" && ls)"
[ -z "$(cd "on parallel" && ls -- *.plot.png 2> /dev/null)" ] || fail "pictures without --plots"
echo "check-archive on Slurm: all checks passed"
