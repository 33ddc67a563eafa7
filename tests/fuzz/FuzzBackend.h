#pragma once

// The whole backend in a fuzz target's process, on a loopback port of its own over a real SQLite
// catalogue, with the bounds per client address lifted: every connection comes from one address.
#include "BackendDatabase.h"
#include "BackendServer.h"
#include "CatalogueSeeder.h"
#include "DataDirectory.h"

#include <QTemporaryDir>
#include <cstdio>
#include <functional>

struct FuzzBackend {
    explicit FuzzBackend(const std::function<void(BackendServer::Options&)>& adjust = {})
        : data(folder.path())
        , database(data.databaseFile(), 200)
    {
        std::freopen("/dev/null", "w", stdout); // a line per request and per connection
        CatalogueSeeder::seed(database, data.storageFolder());
        BackendServer::Options options;
        options.port = 0;
        options.realtimeJoinsPerSecond = 1'000'000;
        options.realtimeNewRoomsPerSecond = 1'000'000;
        options.redeemFailureLimit = 1'000'000;
        options.limits.maxConnectionsPerAddress = 4096;
        if (adjust)
            adjust(options);
        server = new BackendServer(data, database, options);
        port = server->listen();
    }

    QTemporaryDir folder;
    DataDirectory data;
    BackendDatabase database;
    BackendServer* server = nullptr; // lives as long as the process
    quint16 port = 0;
};
