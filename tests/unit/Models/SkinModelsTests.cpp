#include "JsonHelpers.h"
#include "Models/SkinModels.h"
#include "Platform/DecodingError.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const char* row = R"({"id":"r1","name":"mint","display_name":"Mint","rarity":"uncommon","idle_url":"http://h/i.png",
    "tap_left_url":"http://h/l.png","tap_right_url":"http://h/r.png","tap_both_url":"http://h/b.png","is_active":true,
    "created_at":"2026-12-01T00:00:00Z"})";

QJsonObject rowWith(const char* member, const QJsonValue& value)
{
    QJsonObject json = JsonReader::parse(row).toObject();
    if (value.isUndefined())
        json.remove(QLatin1String(member));
    else
        json.insert(QLatin1String(member), value);
    return json;
}

// A skin folder holding the frames named, each a real 2x2 PNG unless listed as broken.
QString skinFolder(const QTemporaryDir& root, const QString& name, QList<SkinFrame> frames, QList<SkinFrame> broken = {})
{
    const QString folder = root.filePath(name);
    QDir().mkpath(folder);
    for (const SkinFrame frame : frames) {
        const QString path = folder + QLatin1Char('/') + frameFileName(frame);
        if (broken.contains(frame)) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write("not a png");
        } else {
            QImage image(2, 2, QImage::Format_ARGB32);
            image.fill(frame == SkinFrame::idle ? Qt::red : Qt::blue);
            image.save(path, "PNG");
        }
    }
    return folder;
}

}

TEST(CloudSkin, EligibilityDefaultsToTrueButOtherMembersAreRequired)
{
    EXPECT_TRUE(CloudSkin::fromJson(rowWith("lootbox_eligible", QJsonValue::Undefined)).lootboxEligible);
    EXPECT_TRUE(CloudSkin::fromJson(rowWith("lootbox_eligible", QJsonValue::Null)).lootboxEligible);
    EXPECT_FALSE(CloudSkin::fromJson(rowWith("lootbox_eligible", false)).lootboxEligible);
    for (const char* member : {"created_at", "id", "idle_url", "is_active"})
        EXPECT_THROW(CloudSkin::fromJson(rowWith(member, QJsonValue::Undefined)), DecodingError) << member;
    EXPECT_THROW(CloudSkin::fromJson(rowWith("display_name", QJsonValue::Null)), DecodingError);
    EXPECT_THROW(CloudSkin::fromJson(rowWith("is_active", "true")), DecodingError);

    const CloudSkin skin = CloudSkin::fromJson(JsonReader::parse(row));
    EXPECT_EQ(toJson(skin).toObject().size(), 11);
    EXPECT_EQ(CloudSkin::fromJson(toJson(skin)), skin);
    EXPECT_EQ(CloudSkin::fromJson(rowWith("rarity", "epic")).itemRarity(), ItemRarity::common);
    const Skin asSkin = skin.toSkin(QStringLiteral("/cache/r1"));
    EXPECT_EQ(asSkin.id, "r1");
    EXPECT_EQ(asSkin.name, "mint");
    EXPECT_EQ(asSkin.remoteURLs->tapRight, "http://h/r.png");
}

TEST(Skin, StoredFormLeavesOutWhatIsAbsentAndNeedsAllFourUrls)
{
    Skin plain;
    plain.id = plain.name = "bob";
    plain.displayName = "bob";
    EXPECT_EQ(toJson(plain).toObject().keys(), (QStringList{"displayName", "id", "isBuiltIn", "name"}));

    Skin full = plain;
    full.directoryPath = "/d";
    full.color = "green";
    full.remoteURLs = SkinRemoteURLs{"a", "b", "c", "d"};
    full.bundlePath = "/b";
    const Skin back = Skin::fromJson(toJson(full));
    EXPECT_EQ(back.remoteURLs, full.remoteURLs);
    EXPECT_EQ(back.color, full.color);
    EXPECT_EQ(back.bundlePath, full.bundlePath);

    QJsonObject missing = toJson(full).toObject();
    QJsonObject urls = missing.value("remoteURLs").toObject();
    urls.remove("tapBoth");
    missing.insert("remoteURLs", urls);
    EXPECT_THROW(Skin::fromJson(missing), DecodingError);
}

TEST(Skin, FramesComeFromTheBundleFirstThenTheDirectory)
{
    QTemporaryDir root;
    const QList<SkinFrame> all = allCases<SkinFrame>();
    Skin skin;
    skin.bundlePath = skinFolder(root, "bundle", {SkinFrame::idle, SkinFrame::tapLeft, SkinFrame::tapRight});
    skin.directoryPath = skinFolder(root, "dir", all);
    EXPECT_TRUE(skin.hasAllFrames()); // the directory decides when the bundle lacks a frame
    EXPECT_EQ(skin.getFrame(SkinFrame::tapBoth)->pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(skin.getFrame(SkinFrame::idle)->pixelColor(0, 0), QColor(Qt::red));

    Skin broken;
    broken.bundlePath = skinFolder(root, "broken", all, {SkinFrame::tapLeft});
    EXPECT_TRUE(broken.hasAllFrames()); // existence only
    EXPECT_FALSE(broken.getFrame(SkinFrame::tapLeft));
    broken.directoryPath = skin.directoryPath;
    EXPECT_TRUE(broken.getFrame(SkinFrame::tapLeft));

    EXPECT_FALSE(Skin().hasAllFrames());
    EXPECT_FALSE(Skin().getFrame(SkinFrame::idle));
}
