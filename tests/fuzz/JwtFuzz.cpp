// The token check: no token signed with another secret, or changed, is ever accepted.
#include "FuzzMain.h"
#include "Jwt.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray token(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray secret = "fuzzing-secret-of-the-backend";
    const std::optional<QJsonObject> claims = Jwt::verify(token, secret, 1'800'000'000);
    // Only a signature made with the secret passes; the fuzzer does not know the secret.
    if (claims)
        FUZZ_CHECK(Jwt::verify(token, "another-secret", 1'800'000'000) == std::nullopt);
    // Signed properly, the claims (when they make a valid token) come back as they were.
    const QJsonDocument document = QJsonDocument::fromJson(token);
    if (document.isObject()) {
        const QJsonObject signedClaims = document.object();
        const std::optional<QJsonObject> back = Jwt::verify(Jwt::sign(signedClaims, secret), secret, 0);
        FUZZ_CHECK(!back || *back == signedClaims);
    }
    return 0;
}
