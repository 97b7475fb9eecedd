// The number of processors this process may run on.
#pragma once

// The processors in the process's CPU affinity mask (sched_getaffinity),
// further limited by the CPU bandwidth quota of its cgroup (cgroup v2
// "cpu.max" of the process's cgroup and of each cgroup above it, rounded up
// to whole processors): what a container or a batch job grants, rather than
// the machine's count. At least 1; 1 when nothing can be learnt.
int available_cpus();
