// The catalogue as the backend serves it, against the least a server can do: a minimal Node HTTP
// server answering with the same bytes (bench/peer/static-server.mjs). One epoll load client,
// 16 keep-alive connections, the same request to both; reported as requests a second and their
// ratio beside the goal.
#include "BackendLauncher.h"
#include "HttpLoadClient.h"
#include "PeerLauncher.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace {

constexpr int connections = 16;
constexpr int seconds = 5;

void BM_CatalogueRequests(benchmark::State& state)
{
    BackendLauncher backend;
    const QByteArray request = "GET /rest/v1/skins?is_active=eq.true&select=* HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + backend.key
        + "\r\nAuthorization: Bearer " + backend.key + "\r\n\r\n";
    const auto ourPort = uint16_t(QUrl(backend.url).port());
    const QByteArray catalogue = HttpLoadClient::fetch(ourPort, request);
    if (catalogue.isEmpty()) {
        state.SkipWithError("the backend gave no catalogue");
        return;
    }
    QTemporaryDir dir;
    QFile bytes(dir.filePath(QStringLiteral("catalogue.json")));
    bytes.open(QIODevice::WriteOnly);
    bytes.write(catalogue);
    bytes.close();
    const PeerLauncher peer = PeerLauncher::node(QStringLiteral("static-server.mjs"), {bytes.fileName()});
    if (peer.port == 0) {
        state.SkipWithError("the Node server did not start (run npm ci in bench/peer)");
        return;
    }
    for (auto _ : state) {
        const HttpLoadClient::Result ours = HttpLoadClient::run(ourPort, request, connections, seconds);
        const HttpLoadClient::Result node = HttpLoadClient::run(uint16_t(peer.port), request, connections, seconds);
        state.counters["body_bytes"] = double(catalogue.size());
        state.counters["ours_req_per_s"] = ours.requestsPerSecond;
        state.counters["node_req_per_s"] = node.requestsPerSecond;
        state.counters["failures"] = double(ours.failures + node.failures);
        state.counters["ratio"] = ours.requestsPerSecond / std::max(1.0, node.requestsPerSecond);
        state.counters["ratio_goal"] = 1;
    }
}
BENCHMARK(BM_CatalogueRequests)->Iterations(1)->Unit(benchmark::kSecond);

}
