/*
 * Fills in what a mapped exception lacks before it is thrown: a server error and the stack traces.
 * transportFacts rethrows the failure to read the reply status and stack from a transport error,
 * and completeRemoteException combines these with the message text and the caller's own trace.
 */
#include "data/client/errors/remote_exception_completion.h"

#include "data/client/http/http_request_error.h"

namespace orlix {

namespace {

struct TransportFacts {
    int status = 0;
    std::optional<StackTrace> stack;
};

// Empty for a null failure or one that is no transport error; a transport error without a reply,
// such as a time-out, still gives facts, with status 0.
std::optional<TransportFacts> transportFacts(std::exception_ptr failure)
{
    if (!failure)
        return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const HttpRequestError &transport) {
        return TransportFacts{transport.response() ? transport.response()->statusCode : 0, transport.stackTrace()};
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

RemoteException completeRemoteException(const RemoteException &mapped, std::exception_ptr failure,
                                        const QString &messageText, std::optional<StackTrace> caughtStack)
{
    const std::optional<TransportFacts> transport = transportFacts(failure);
    const int status = transport ? transport->status : 0;

    ServerError serverError;
    // A text taken from the body wins over the mapped error: "email is required" on a 422 reply
    // gives that message with status 422. A mapped error that is kept brings its own status along.
    if (!messageText.isEmpty())
        serverError = ServerError::withMessage(status, messageText);
    else if (mapped.serverError())
        serverError = *mapped.serverError();
    else
        serverError = ServerError::withMessage(status, QString());

    // Kept as raw traces: most failures are never reported, and turning a
    // trace into text is most of the cost of a failed request.
    std::vector<StackTrace> traces;
    // The transport error's trace goes first and the catching side's second; either may be
    // missing, so the list holds zero to two traces.
    if (transport && transport->stack)
        traces.push_back(*transport->stack);
    if (caughtStack)
        traces.push_back(*caughtStack);

    return mapped.copyWithTraces(std::move(serverError), std::move(traces));
}

} // namespace orlix
