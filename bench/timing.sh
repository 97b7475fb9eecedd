# The timing of whole runs that the benchmark scripts share (sourced, with
# $data set to the folder for its scratch file).
# Each run's wall time, processor time (user + system) and peak resident
# memory, standard output to /dev/null: the runs are compared on their own
# work, not on the page cache's copying of 280 MB of report. Processor time
# is the fairer figure on a machine shared with other work; wall time is
# what a user waits.
declare -A wall cpu peak
time_once() {  # key, command...
  local key=$1
  shift
  /usr/bin/time -o "$data/time.txt" -f "%e %U %S %M" "$@" > /dev/null
  read -r e u s m < "$data/time.txt"
  wall[$key]+="$e "
  cpu[$key]+="$(awk -v u="$u" -v s="$s" 'BEGIN {print u + s}') "
  peak[$key]=$m
}
# The hour runs take some 20 ms, too little for time's 10 ms resolution:
# each measurement times a batch of them, with the shell's own timer (to the
# millisecond), and records the time of one.
hour_batch=20
time_batch() {  # key, command...
  local key=$1 TIMEFORMAT='%3R %3U %3S' e u s
  shift
  # The batch's timing goes through the pipe; the runs' own standard error
  # to the script's (descriptor 3).
  read -r e u s < <({ time for ((i = 0; i < hour_batch; ++i)); do "$@" > /dev/null 2>&3; done; } 3>&2 2>&1)
  wall[$key]+="$(awk -v e="$e" -v n="$hour_batch" 'BEGIN {print e / n}') "
  cpu[$key]+="$(awk -v u="$u" -v s="$s" -v n="$hour_batch" 'BEGIN {print (u + s) / n}') "
}
median() {  # list of numbers -> their median
  printf '%s\n' $1 | sort -g | awk '{v[NR]=$1} END {m = (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2; printf "%.4f", m}'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }
