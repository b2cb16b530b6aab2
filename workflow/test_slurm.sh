#!/usr/bin/env bash
# The workflow as Slurm jobs on a one-node Slurm started on this machine: munge, MariaDB and
# slurmdbd for the job accounting Snakemake's Slurm executor needs, slurmctld and slurmd on
# localhost, all under one scratch folder. Runs the test sets of workflow/test_local.sh through
# Slurm, checks every output, and stops every daemon it started. Needs root.
#   workflow/test_slurm.sh [BUILD_FOLDER]    (default build/default, holding the programs)
set -euo pipefail
project="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(cd "${1:-$project/build/default}" && pwd)"
source "$project/workflow/test/sets.sh"
[ "$(id -u)" -eq 0 ] || { echo "test_slurm.sh starts daemons as root: run it as root" >&2; exit 1; }
"$project/scripts/setup.sh" snakemake slurm-wlm slurmdbd munge mariadb-server

scratch="$(mktemp -d "${TMPDIR:-/tmp}/orvelle-slurm.XXXXXX")"
chmod 755 "$scratch"
# Ports of this test's daemons, away from the usual 6817-6819 and 3306.
db_port=33917 dbd_port=16819 ctld_port=16817 slurmd_port=16818
cluster=orvtest account=assignment partition=main
host="$(hostname -s)"
export SLURM_CONF="$scratch/etc/slurm.conf" USER=root

stop_daemons() {
  local name pid_file
  for name in slurmd slurmctld slurmdbd mariadbd munged; do
    pid_file="$scratch/run/$name.pid"
    [ -s "$pid_file" ] || continue
    pid="$(cat "$pid_file")"
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
    kill -9 "$pid" 2>/dev/null || true
  done
  rm -rf "$scratch"
}
trap stop_daemons EXIT

wait_for() {  # seconds, description, command...
  local deadline=$(( $(date +%s) + $1 )) what=$2
  shift 2
  until "$@" > /dev/null 2>&1; do
    if [ "$(date +%s)" -ge "$deadline" ]; then
      echo "timed out waiting for $what; the daemons' logs in $scratch/log:" >&2
      tail -n 20 "$scratch"/log/* >&2 || true
      return 1
    fi
    sleep 0.5
  done
}

mkdir -p "$scratch"/{etc,run,log,spool/ctld,spool/d,munge,mysql-run}
chmod 1777 "$scratch/log"  # munged and mariadbd write their logs there as their own users
started=$(date +%s)

echo "== munge"
chown munge:munge /etc/munge/munge.key "$scratch/munge"
chmod 400 /etc/munge/munge.key
mkdir -p /run/munge && chown munge:munge /run/munge
munge_socket="$scratch/munge/munge.socket"
runuser -u munge -- /usr/sbin/munged --socket="$munge_socket" --pid-file="$scratch/munge/munged.pid" \
  --log-file="$scratch/log/munged.log" --seed-file="$scratch/munge/munged.seed"
wait_for 10 munged test -s "$scratch/munge/munged.pid"
cp "$scratch/munge/munged.pid" "$scratch/run/munged.pid"
munge -n -S "$munge_socket" | unmunge -S "$munge_socket" > /dev/null

echo "== MariaDB for the job accounting"
chown mysql:mysql "$scratch/mysql-run"
mariadb-install-db --user=mysql --datadir="$scratch/mysql-data" --auth-root-authentication-method=socket \
  > "$scratch/log/mariadb-install.log" 2>&1
runuser -u mysql -- /usr/sbin/mariadbd --no-defaults --datadir="$scratch/mysql-data" \
  --socket="$scratch/mysql-run/mysqld.sock" --pid-file="$scratch/mysql-run/mariadbd.pid" \
  --bind-address=127.0.0.1 --port=$db_port --log-error="$scratch/log/mariadbd.log" &
wait_for 60 mariadbd timeout 10 mariadb --socket="$scratch/mysql-run/mysqld.sock" -u root -e "select 1"
cp "$scratch/mysql-run/mariadbd.pid" "$scratch/run/mariadbd.pid"
db_password="orvelle-$RANDOM$RANDOM"
mariadb --socket="$scratch/mysql-run/mysqld.sock" -u root -e "
  CREATE USER 'slurm'@'127.0.0.1' IDENTIFIED BY '$db_password';
  CREATE USER 'slurm'@'localhost' IDENTIFIED BY '$db_password';
  GRANT ALL ON slurm_acct_db.* TO 'slurm'@'127.0.0.1';
  GRANT ALL ON slurm_acct_db.* TO 'slurm'@'localhost';"

echo "== slurmdbd"
cat > "$scratch/etc/slurmdbd.conf" <<CONF
AuthType=auth/munge
AuthInfo=socket=$munge_socket
DbdHost=localhost
DbdPort=$dbd_port
SlurmUser=root
PidFile=$scratch/run/slurmdbd.pid
LogFile=$scratch/log/slurmdbd.log
StorageType=accounting_storage/mysql
StorageHost=127.0.0.1
StoragePort=$db_port
StorageUser=slurm
StoragePass=$db_password
StorageLoc=slurm_acct_db
CONF
chmod 600 "$scratch/etc/slurmdbd.conf"
cpus="$(nproc)"
memory_mb=$(( $(awk '/MemTotal/ {print $2}' /proc/meminfo) / 1024 - 2048 ))
cat > "$scratch/etc/slurm.conf" <<CONF
ClusterName=$cluster
SlurmctldHost=$host
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/munge
AuthInfo=socket=$munge_socket
SlurmUser=root
MpiDefault=none
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core_Memory
ReturnToService=2
SlurmctldPidFile=$scratch/run/slurmctld.pid
SlurmdPidFile=$scratch/run/slurmd.pid
SlurmctldLogFile=$scratch/log/slurmctld.log
SlurmdLogFile=$scratch/log/slurmd.log
StateSaveLocation=$scratch/spool/ctld
SlurmdSpoolDir=$scratch/spool/d
AccountingStorageType=accounting_storage/slurmdbd
AccountingStorageHost=localhost
AccountingStoragePort=$dbd_port
AccountingStoragePass=$munge_socket
JobAcctGatherType=jobacct_gather/linux
NodeName=$host CPUs=$cpus RealMemory=$memory_mb State=UNKNOWN
PartitionName=$partition Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
slurmdbd
wait_for 60 slurmdbd timeout 10 sacctmgr -n list cluster
sacctmgr -i add cluster "$cluster" > /dev/null
sacctmgr -i add account "$account" Cluster="$cluster" > /dev/null
sacctmgr -i add user root Account="$account" > /dev/null

echo "== slurmctld and slurmd on $host ($cpus CPUs, $memory_mb MB)"
slurmctld -f "$SLURM_CONF"
wait_for 30 slurmctld timeout 10 scontrol ping
slurmd -f "$SLURM_CONF"
node_idle() { [ "$(sinfo -h -n "$host" -o %t)" = idle ]; }
wait_for 60 "the node to be idle" node_idle || { sinfo -N -l >&2; scontrol show node >&2; exit 1; }
echo "cluster ready after $(( $(date +%s) - started )) s"

echo "== the workflow through Slurm"
make_test_sets "$scratch" "$bin"
profile="$scratch/profile"
mkdir -p "$profile"
sed -e "s/slurm_partition=.*/slurm_partition=$partition/" -e "s/slurm_account=.*/slurm_account=$account/" \
  -e "s/^jobs: .*/jobs: 8/" "$project/workflow/profiles/slurm/config.yaml" > "$profile/config.yaml"
# A one-node test cluster can be asked for job states every second (the executor's default on a
# cluster is every 30 seconds).
echo "max-status-checks-per-second: 1" >> "$profile/config.yaml"
workflow_started=$(date +%s)
(cd "$scratch" && snakemake -s "$project/workflow/Snakefile" --configfile config.yaml --profile "$profile" \
   > snakemake.txt 2>&1) || { cat "$scratch/snakemake.txt" >&2; echo "the workflow failed under Slurm" >&2; exit 1; }
check_workflow_outputs "$scratch/results"
# Every step but the summary went out as a job and ended well in the accounting.
jobs_done=$(sacct -n -X -P -o JobName,State | grep -c COMPLETED || true)
jobs_expected=15  # 4 prepare + 5 anneal + 2 refine + 4 export
[ "$jobs_done" -ge "$jobs_expected" ] || {
  sacct -X -o JobID,JobName%40,State >&2
  echo "only $jobs_done Slurm jobs completed, expected $jobs_expected" >&2
  exit 1
}
echo "workflow (Slurm, $jobs_done jobs): passed in $(( $(date +%s) - workflow_started )) s;" \
  "whole test $(( $(date +%s) - started )) s"
