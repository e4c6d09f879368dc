#pragma once

#include "data/client/http/http_response.h"
#include "data/client/http/request_options.h"

#include <QCoroTask>

class QNetworkAccessManager;

namespace orlix {

class Scheduler;

// Sends one request as it stands and answers the reply, whatever its status.
// Failures without a reply (time-outs, cancellation, connection and TLS
// errors, undecodable replies) are thrown as HttpRequestError. The time-outs
// run on `scheduler`: connect until the request is out, send while the body is
// being written, receive as the longest silence before and between reply bytes,
// and the reply deadline for the whole reply once it comes in more than one
// chunk. A reply over `maxResponseBytes` is refused with no more than that
// (and a Qt read chunk) in memory.
QCoro::Task<HttpResponse> performRequest(QNetworkAccessManager &network, Scheduler &scheduler, RequestOptions options);

} // namespace orlix
