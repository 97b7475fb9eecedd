// Items of work through three stages on several threads: made one after
// another, worked on side by side, and taken in the order they were made.
#pragma once

#include <cstddef>
#include <functional>

// Called with the place of an item: an index in 0 ... places - 1 that the
// caller keeps the item's data at, held by one item from its making until
// it is taken.
using PipelineStage = std::function<void(std::size_t place)>;
// The first stage: makes the next item at `place`, or returns false when
// there is none (the place is then left as it was).
using PipelineSource = std::function<bool(std::size_t place)>;

// Runs every item `make` makes through `work`, `take` and `then` (oneTBB's
// parallel_pipeline, whose serial stages keep the order of the first):
//   make, serial: one call at a time, in item order;
//   work, parallel: on up to `threads` threads (>= 1) at once;
//   take, serial: one call at a time, in the order of `make`;
//   then, serial: the same, each item after its `take`, while `take` goes
//     on to the next item (none when empty): two serial stages that do not
//     wait for each other.
// At most `places` items (>= 1) are in flight; every place is passed to
// the stages of one item at a time. Whatever a stage writes at a place, the
// next stage of that item reads; whatever `make` or `take` keep of their
// own, the next call of the same stage reads (the order is stated in this
// code as well, for ThreadSanitizer, which does not see into the library).
// With one thread the stages run as a loop, item after item, on this thread,
// without the scheduler (its start costs a short run more than it gains).
// Returns once every item is taken and the worker threads have ended: the
// process may end right after, with no thread but this one. A stage that
// throws ends the run, the exception passed on.
void run_ordered_pipeline(std::size_t threads, std::size_t places, const PipelineSource& make,
                          const PipelineStage& work, const PipelineStage& take, const PipelineStage& then = {});
