/*
 * Sets done_ before emitting finished(), so connected slots already read it as true.
 */
#include "shared/async/pending_work.h"

namespace orlix {

void PendingWork::finish()
{
    if (done_)
        return;
    done_ = true;
    Q_EMIT finished();
    deleteLater();
}

} // namespace orlix
