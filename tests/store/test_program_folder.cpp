#include "TestSupport.h"
#include "store/Paths.h"
#include "store/XmlDocument.h"

#include <gtest/gtest.h>

using store::XmlDocument;
using testing_support::TempProgramFolder;

TEST(ProgramFolder, PathsAreTheFolderJoinedWithFixedNames) {
    TempProgramFolder folder;
    EXPECT_EQ(store::iniFilePath(), folder.path() + QStringLiteral("/init.ini"));
    EXPECT_EQ(store::dataFilePath(), folder.path() + QStringLiteral("/Data.xml"));
    EXPECT_EQ(store::templatePath(), folder.path() + QStringLiteral("/templet/Datatemplet.xml"));
    EXPECT_EQ(store::attachFolder(), folder.path() + QStringLiteral("/attach"));
}

TEST(ProgramFolder, DeliveredTemplateIsAnEmptyReport) {
    TempProgramFolder folder;
    XmlDocument doc;
    doc.load(store::templatePath());
    ASSERT_FALSE(doc.isEmpty());
    EXPECT_TRUE(doc.hasDeclaration());
    EXPECT_EQ(XmlDocument::name(doc.documentElement()), QStringLiteral("Data"));
    EXPECT_FALSE(doc.documentElement().first_child());
}

// Every drop-down cascade of the code tables leads somewhere.
TEST(ProgramFolder, CodeTablesCascadeEverywhere) {
    TempProgramFolder folder;
    XmlDocument ini;
    ini.load(store::iniFilePath());
    ASSERT_FALSE(ini.isEmpty());
    auto twoDigits = [](const QString& pos) {
        return QStringLiteral("%1").arg(pos.toInt(), 2, 10, QLatin1Char('0'));
    };
    const auto systems = ini.selectNodes(QStringLiteral("//JHTX"));
    ASSERT_EQ(systems.count(), 2);
    bool innovationFund = false;
    for (int s = 0; s < systems.count(); ++s) {
        const QString code =
            twoDigits(XmlDocument::attribute(systems.item(s), QStringLiteral("pos")));
        const auto categories = ini.selectNodes(QStringLiteral("//JHLB[@parent='%1']").arg(code));
        EXPECT_GT(categories.count(), 0) << code.toStdString();
        for (int c = 0; c < categories.count(); ++c) {
            innovationFund |= XmlDocument::text(categories.item(c)) == u"科技创新专项资金";
            const QString catCode =
                XmlDocument::attribute(categories.item(c), QStringLiteral("code"));
            const auto kinds = ini.selectNodes(QStringLiteral("//XMLB[@parent='%1']").arg(catCode));
            EXPECT_GT(kinds.count(), 0) << catCode.toStdString();
            for (int k = 0; k < kinds.count(); ++k) {
                const QString kindCode =
                    twoDigits(XmlDocument::attribute(kinds.item(k), QStringLiteral("pos")));
                EXPECT_GT(
                    ini.selectNodes(QStringLiteral("//LYMC[@parent='%1']").arg(kindCode)).count(),
                    0)
                    << kindCode.toStdString();
            }
        }
    }
    EXPECT_TRUE(innovationFund);
    for (const char* tag : {"JTFS", "JSLY", "LEIBIE", "XUEWEI", "DENGJI", "ZHICHENG"})
        EXPECT_GT(ini.selectNodes(QStringLiteral("//") + QString::fromLatin1(tag)).count(), 0)
            << tag;
}
