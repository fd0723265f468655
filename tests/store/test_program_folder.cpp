/*
 * Checks how the store builds file paths from a program folder and a separate work folder, how it
 * picks the work folder, and what the template and code table files in the program folder contain.
 * Each path function joins the current folder with a fixed name. setFolders and setProgramFolder
 * change the folders, and path calls made after them use the new ones. The last two tests load the
 * program folder's XML files through XmlDocument and walk them with XPath queries.
 */
#include "TestSupport.h"
#include "store/Paths.h"
#include "store/XmlDocument.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using store::XmlDocument;
using testing_support::TempProgramFolder;

TEST(ProgramFolder, PathsAreTheFolderJoinedWithFixedNames) {
    TempProgramFolder folder;
    // With a TempProgramFolder, resources and working files all resolve under the same folder.
    EXPECT_EQ(store::iniFilePath(), folder.path() + QStringLiteral("/init.ini"));
    EXPECT_EQ(store::dataFilePath(), folder.path() + QStringLiteral("/Data.xml"));
    EXPECT_EQ(store::templatePath(), folder.path() + QStringLiteral("/templet/Datatemplet.xml"));
    EXPECT_EQ(store::attachFolder(), folder.path() + QStringLiteral("/attach"));
}

// Read-only resources come from the program folder, working files go to the work folder.
TEST(ProgramFolder, ResourcesAndWorkingFilesHaveTheirOwnFolders) {
    // The first folder serves resources (init.ini, the template, resourcePath). The second is the
    // work folder used by dataFilePath, attachFolder and workPath.
    store::setFolders(QStringLiteral("/opt/jxbg"), QStringLiteral("/home/u/.local/share/jxbg"));
    EXPECT_EQ(store::iniFilePath(), QStringLiteral("/opt/jxbg/init.ini"));
    EXPECT_EQ(store::templatePath(), QStringLiteral("/opt/jxbg/templet/Datatemplet.xml"));
    EXPECT_EQ(store::resourcePath(QStringLiteral("help/index.html")),
              QStringLiteral("/opt/jxbg/help/index.html"));
    EXPECT_EQ(store::dataFilePath(), QStringLiteral("/home/u/.local/share/jxbg/Data.xml"));
    EXPECT_EQ(store::attachFolder(), QStringLiteral("/home/u/.local/share/jxbg/attach"));
    EXPECT_EQ(store::workPath(QStringLiteral("error.log")),
              QStringLiteral("/home/u/.local/share/jxbg/error.log"));
    // Submission files are proposed where the user looks for documents, not in a hidden folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(documents.startsWith(QDir::homePath()));
    // Without a documents folder, packageFolder falls back to the home folder. Once the documents
    // folder is created, it is proposed instead.
    QDir(documents).removeRecursively();
    EXPECT_EQ(store::packageFolder(), QDir::homePath());
    ASSERT_TRUE(QDir().mkpath(documents));
    EXPECT_EQ(store::packageFolder(), documents);
    // After setProgramFolder, packageFolder proposes the program folder rather than the documents
    // folder.
    store::setProgramFolder(QStringLiteral("/media/stick/jxbg"));
    EXPECT_EQ(store::packageFolder(), QStringLiteral("/media/stick/jxbg"));
}

// A program folder the user may write to keeps the work; an installed one, which nobody
// writes to (here /proc, closed even to root), sends it to the user's data folder.
TEST(ProgramFolder, WorkStaysInTheProgramFolderOnlyWhenItIsWritable) {
    QTemporaryDir writable;
    QTemporaryDir home;
    ASSERT_TRUE(writable.isValid() && home.isValid());
    const QString userFolder = home.filePath(QStringLiteral("data/jxbg"));
    struct Case {
        QString programFolder;
        QString expected;
    };
    // "/." must resolve to the same writable folder. /proc cannot be written, so the user folder
    // is chosen instead.
    const Case cases[] = {
        {writable.path(), writable.path()},
        {writable.path() + QStringLiteral("/."), writable.path()},
        {QStringLiteral("/proc"), userFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.programFolder.toStdString());
        EXPECT_EQ(store::chooseWorkFolder(c.programFolder, userFolder), c.expected);
        // The user folder exists only in the case where it was chosen, so chooseWorkFolder creates
        // it only then.
        EXPECT_EQ(QDir(userFolder).exists(), c.expected == userFolder);
        // The test leaves nothing behind in the program folder.
        EXPECT_EQ(
            QDir(writable.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }
}

TEST(ProgramFolder, DeliveredTemplateIsAnEmptyReport) {
    TempProgramFolder folder;
    XmlDocument doc;
    doc.load(store::templatePath());
    ASSERT_FALSE(doc.isEmpty());
    EXPECT_TRUE(doc.hasDeclaration());
    EXPECT_EQ(XmlDocument::name(doc.documentElement()), QStringLiteral("Data"));
    // The template's Data root has no child at all, not even whitespace or a comment, so a new
    // report starts empty.
    EXPECT_FALSE(doc.documentElement().first_child());
}

// Every drop-down cascade of the code tables leads somewhere.
TEST(ProgramFolder, CodeTablesCascadeEverywhere) {
    TempProgramFolder folder;
    XmlDocument ini;
    ini.load(store::iniFilePath());
    ASSERT_FALSE(ini.isEmpty());
    // pos attributes are padded to two digits ("3" becomes "03") to match the parent attribute of
    // the next level down. Categories pass on their code attribute as it stands.
    auto twoDigits = [](const QString& pos) {
        return QStringLiteral("%1").arg(pos.toInt(), 2, 10, QLatin1Char('0'));
    };
    // Each of the two JHTX systems must lead to JHLB categories through parent, each category to
    // XMLB kinds, and each kind to at least one LYMC entry.
    const auto systems = ini.selectNodes(QStringLiteral("//JHTX"));
    ASSERT_EQ(systems.count(), 2);
    bool innovationFund = false;
    for (int s = 0; s < systems.count(); ++s) {
        const QString code =
            twoDigits(XmlDocument::attribute(systems.item(s), QStringLiteral("pos")));
        const auto categories = ini.selectNodes(QStringLiteral("//JHLB[@parent='%1']").arg(code));
        EXPECT_GT(categories.count(), 0) << code.toStdString();
        for (int c = 0; c < categories.count(); ++c) {
            // At least one category anywhere in the cascade must carry exactly this text.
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
    // These tables have no cascade, so each needs only one entry.
    for (const char* tag : {"JTFS", "JSLY", "LEIBIE", "XUEWEI", "DENGJI", "ZHICHENG"})
        EXPECT_GT(ini.selectNodes(QStringLiteral("//") + QString::fromLatin1(tag)).count(), 0)
            << tag;
}
