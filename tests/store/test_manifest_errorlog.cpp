#include "TestSupport.h"
#include "store/Codec.h"
#include "store/ErrorLog.h"
#include "store/Manifest.h"

#include <QDir>

#include <gtest/gtest.h>

using testing_support::TempProgramFolder;

TEST(Manifest, WritesExactlyOneFileLineWithCrLf) {
    TempProgramFolder folder;
    store::writeManifest(QStringLiteral("1"), QStringLiteral(".doc"), QStringLiteral("1.doc"), 99);
    store::writeManifest(QStringLiteral("3"), QStringLiteral(".doc"), QStringLiteral("gzbg.doc"), 1234);
    EXPECT_EQ(folder.read(QStringLiteral("sctg.xml")),
              QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n"
                                "<Data>\r\n"
                                " <Form Name=\"sctg\">\r\n"
                                "   <File Name=\"gzbg.doc\"  Type=\"doc\" Size=\"1234\">3.doc</File>\r\n"
                                " </Form>\r\n"
                                "</Data>\r\n"));
}

TEST(Manifest, FailureIsReportedUnderItsModuleAndIgnored) {
    TempProgramFolder folder;
    QDir().mkpath(folder.file(QStringLiteral("sctg.xml")));
    std::vector<QStringList> reported;
    store::setErrorReporter([&](const QString& m, const QString& p, const QString& d, int) {
        reported.push_back({m, p, d});
    });
    store::writeManifest(QStringLiteral("1"), QStringLiteral(".doc"), QStringLiteral("1.doc"), 1);
    store::setErrorReporter(nullptr);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0][0], QStringLiteral("Data_MOD"));
    EXPECT_EQ(reported[0][1], QStringLiteral("setTextBox"));
    EXPECT_FALSE(reported[0][2].isEmpty());
}

TEST(ErrorLog, LineIsTabSeparatedWithLocalDateAndCrLf) {
    const QDateTime when(QDate(2009, 6, 30), QTime(8, 5, 7));
    EXPECT_EQ(store::errorLogLine(QStringLiteral("文件未找到"), 53, QStringLiteral("Main_Form"),
                                  QStringLiteral("ClearData"), when),
              QStringLiteral("文件未找到\t53\tMain_Form\tClearData\t2009/6/30 8:05:07\r\n"));
}

TEST(ErrorLog, AppendsInCodePage936AndGivesUpSilently) {
    TempProgramFolder folder;
    store::appendErrorLog(QStringLiteral("文件未找到"), 53, QStringLiteral("Main_Form"),
                          QStringLiteral("ClearData"));
    store::appendErrorLog(QStringLiteral("第二条"), 5, QStringLiteral("Data_MOD"),
                          QStringLiteral("VerifyXML"));
    const QStringList lines =
        store::codec::fromCp936(folder.read(QStringLiteral("error.log"))).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("文件未找到\t53\tMain_Form\tClearData\t")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("第二条\t5\tData_MOD\tVerifyXML\t")));
    EXPECT_EQ(lines[2], QString());

    QFile::remove(folder.file(QStringLiteral("error.log")));
    QDir().mkpath(folder.file(QStringLiteral("error.log")));
    store::appendErrorLog(QStringLiteral("x"), 1, QStringLiteral("m"), QStringLiteral("p"));
}
