# The control file of orvelle_anneal for a set simulated by orvelle_simulate (tables intra.txt and
# sequential.txt, with carbonyl=1 also carbonyl_intra.txt and carbonyl_sequential.txt; CA and CB
# in columns 3 and 4 of the intra-residue table), written to standard output. Sourced by the
# benchmark scripts:
#
#   anneal_control TITLE [key=value ...]
#
# keys and defaults: seconds=0 sweeps=0 start=3.0 end=0.75 replicas=2 threads=2 final=1
# objective=likelihood initial=NULL carbonyl=0 confidence= (empty: no confidence-sweeps line).
anneal_control() {
  local title=$1
  shift
  local seconds=0 sweeps=0 start=3.0 end=0.75 replicas=2 threads=2 final=1 objective=likelihood
  local initial=NULL carbonyl=0 confidence=
  local setting
  for setting in "$@"; do
    case ${setting%%=*} in
      seconds | sweeps | start | end | replicas | threads | final | objective | initial | carbonyl | confidence)
        local "$setting" ;;
      *) echo "anneal_control: unknown setting $setting" >&2; return 2 ;;
    esac
  done
  local n_tables=2 carbonyl_files=""
  [ "$carbonyl" = 1 ] && n_tables=4 && carbonyl_files=$'carbonyl_intra.txt\ncarbonyl_sequential.txt\n'
  cat <<EOC
ORVELLE_ANNEAL   $title
input files
sequence.txt
$n_tables         number of tables
intra.txt
sequential.txt
${carbonyl_files}connections.txt
$initial
result_anneal.txt
table_anneal_
parameters
$seconds        run time in seconds
$sweeps         number of sweeps
$start       start temperature
$end       end temperature
$replicas         number of replicas
$threads         number of threads
$final         number of final assignments
$objective        objective
EOC
  if [ "$objective" = likelihood ]; then
    cat <<EOC
1.0       residue-type weight
3         CA column of the intra-residue table
4         CB column of the intra-residue table
0         the sequential table measures no CA of its own residue
0         nor a CB
EOC
    [ "$carbonyl" = 1 ] && printf '0\n0\n0\n0\n'
  fi
  [ -z "$confidence" ] || echo "$confidence         confidence sweeps"
}
