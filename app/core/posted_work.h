#pragma once

// Delivering what was posted to this thread and not yet delivered, when its event loop will
// not turn again. Flows wait on the UI thread's queue: a closed dialog resumes its caller with
// a queued call, a finished future wakes its awaiter with a queued signal. When the screens go
// at shutdown (or at the end of a test) those wake-ups are posted but the loop has already
// returned; dropped with the queue, they would leave every waiting coroutine suspended for good
// and its frame never freed. Delivering them lets each flow see that its screen is gone and end.

namespace mirun {

// Sends the posted events and the deferred deletions of the calling thread, a few rounds deep
// (a flow that ends may post once more, a deleted screen may complete another dialog).
void finishPostedWork();

} // namespace mirun
