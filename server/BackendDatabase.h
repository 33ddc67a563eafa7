#pragma once

#include <QJsonArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

// Another process (an admin command) holds the database longer than the busy timeout.
class DatabaseBusy : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The backend's own SQLite file: the table `skins` and the bonk codes.
class BackendDatabase {
public:
    struct Column {
        const char* name;
        enum class Type { text, boolean } type;
    };
    // The columns of `skins`, in the order rows are written.
    static const QList<Column>& skinColumns();

    struct SkinRow {
        QString id, name, displayName, rarity;
        QString idleUrl, tapLeftUrl, tapRightUrl, tapBothUrl;
        bool isActive = true;
        std::optional<bool> lootboxEligible;
        QString createdAt;
    };

    struct Code {
        QString code;
        int tier = 0;
        QString createdAt;
        QString redeemedAt; // empty while unused
    };

    enum class Redemption { redeemed, notFound, alreadyRedeemed };

    // Opens or creates the file (0600); throws std::runtime_error with the reason when it cannot.
    // A statement that waits longer than busyTimeoutMs for a lock throws DatabaseBusy: the server
    // waits briefly and answers 503 rather than stall every client.
    explicit BackendDatabase(const QString& path, int busyTimeoutMs = 5000);
    ~BackendDatabase();
    BackendDatabase(const BackendDatabase&) = delete;
    BackendDatabase& operator=(const BackendDatabase&) = delete;

    bool isEmpty() const;
    // Changes whenever the catalogue may have: a commit by another connection (an admin command)
    // or a row written here. An answer built from the catalogue holds while this stays the same.
    qint64 catalogueVersion() const;

    // Rows of `skins` whose columns equal the given values (AND); values are bound as parameters.
    // Columns must come from skinColumns(); boolean values are "true" or "false".
    // URL columns that hold a path starting with "/" are returned below publicBase.
    QJsonArray selectSkins(const QList<QPair<QString, QString>>& equalities, const QString& publicBase) const;
    void insertSkin(const SkinRow& row);
    QList<SkinRow> allSkins() const;

    void insertCode(const QString& code, int tier);
    QList<Code> allCodes() const;
    // Marks an unused code as redeemed in one statement, so a code can only ever succeed once.
    Redemption redeem(const QString& code, int* tier);

private:
    void exec(const char* sql) const;

    sqlite3* m_db = nullptr;
    qint64 m_skinWrites = 0;
    sqlite3_stmt* m_dataVersion = nullptr;
};
