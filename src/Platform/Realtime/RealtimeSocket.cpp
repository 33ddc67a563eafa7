/*
 * Picks the socket by scheme: wss gets the TLS socket, and every other scheme gets the plain one.
 */
#include "Platform/Realtime/RealtimeSocket.h"

#include "Platform/Realtime/PlainWebSocket.h"
#include "Platform/Realtime/TlsWebSocket.h"

std::unique_ptr<RealtimeSocket> RealtimeSocket::forUrl(const QUrl& url)
{
    if (url.scheme() == QLatin1String("wss"))
        return std::make_unique<TlsWebSocket>();
    return std::make_unique<PlainWebSocket>();
}
